// FiltreTemporel's states and rounding, and the luma smoothing that OvClahe uses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "tests/enhance/temporal/frame.h"
#include "enhance/ovdll.h"
#include "enhance/temporal/temporal_filter.h"
#include "enhance/temporal/temporal_state.h"

namespace {

using ovtest::AllBytes;
using ovtest::Frame;

class FiltreTemporelTest : public ::testing::Test {
protected:
    // The accumulator is module state: every test starts without one.
    void SetUp() override { Release(); }
    void TearDown() override { Release(); }
    // Release passes state 0 with a real 1 x 1 frame because a call with a null frame leaves the
    // state and the accumulator as they are, so the release would not happen.
    static void Release() {
        int state = 0;
        Frame f(1, 1);
        FiltreTemporel(&state, f.data(), 1, 1, 0.2f);
    }
};

// Each row sets the state, fills every pixel byte with the sample, then checks the bytes and the
// state. State 1 seeds and becomes 2. State 2 moves the average a fifth of the way: 100 → 120 →
// 136 → 148.8, which is stored as 149. After the release in the sixth row, state 2 finds no
// accumulator and leaves 77 as it is.
TEST_F(FiltreTemporelTest, StatesWithTheViewersWeight) {
    struct Step {
        int stateIn;
        int sample;
        int expected;
        int stateOut;
    };
    const Step steps[] = {
        {1, 100, 100, 2},  // restart: seeds, frame unchanged
        {2, 100, 100, 2},  // a steady sample stays
        {2, 200, 120, 2},  // 100 + 0.2 x 100
        {2, 200, 136, 2},  // 120 + 0.2 x 80
        {2, 200, 149, 2},  // 148.8 rounded
        {0, 50, 50, 0},    // release: frame unchanged
        {2, 77, 77, 2},    // no accumulator: nothing to average
        {3, 10, 10, 3},    // unknown state: nothing
        {-1, 10, 10, -1},
        {1, 30, 30, 2},    // a new start forgets the old average
        {2, 40, 32, 2},    // 30 + 0.2 x 10
    };
    Frame f(5, 3);  // 15 bytes a row, step 16: one filler byte
    int state = 0;
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(i++);
        // The state comes from the table rather than from the previous call, so each row checks
        // one transition on its own; the accumulator, not the state variable, carries over.
        state = s.stateIn;
        f.Fill(static_cast<unsigned char>(s.sample));
        FiltreTemporel(&state, f.data(), f.width, f.height, 0.2f);
        EXPECT_TRUE(AllBytes(f, s.expected));
        EXPECT_EQ(state, s.stateOut);
    }
}

// With weight 0.5 the second call lands exactly halfway between the seed and the sample. Ties go
// to the even byte: 100.5 gives 100 and 101.5 gives 102.
TEST_F(FiltreTemporelTest, HalfwayValuesRoundToEven) {
    struct Case {
        int accumulated;
        int sample;
        int expected;
    };
    const Case cases[] = {
        {100, 101, 100},  // 100.5
        {102, 103, 102},  // 102.5
        {101, 102, 102},  // 101.5
        {103, 104, 104},  // 103.5
        {0, 255, 128},    // 127.5
        {255, 254, 254},  // 254.5
        {7, 7, 7},
    };
    Frame f(3, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.accumulated);
        // Each case restarts with state 1, so the previous case's average is replaced by a fresh
        // seed.
        int state = 1;
        f.Fill(static_cast<unsigned char>(c.accumulated));
        FiltreTemporel(&state, f.data(), f.width, f.height, 0.5f);
        f.Fill(static_cast<unsigned char>(c.sample));
        FiltreTemporel(&state, f.data(), f.width, f.height, 0.5f);
        EXPECT_TRUE(AllBytes(f, c.expected));
    }
}

TEST_F(FiltreTemporelTest, EveryByteOfEveryRowIsFilteredInPlace) {
    // Odd widths leave 1 to 3 filler bytes; each byte keeps its own average.
    for (int width : {1, 2, 3, 7, 33}) {
        SCOPED_TRACE(width);
        Frame seed(width, 4);
        seed.FillPattern(static_cast<uint32_t>(width));
        // Capping pattern bytes at 253 keeps seed + 2 within a byte. The padding marker is spared
        // so that PaddingUntouched can still find it.
        for (auto& b : seed.bytes)
            if (b > 253 && b != ovtest::kPadMarker) b = 253;
        Frame f = seed;
        int state = 1;
        FiltreTemporel(&state, f.data(), width, 4, 0.5f);
        for (int y = 0; y < 4; ++y)
            for (int i = 0; i < 3 * width; ++i) f.Row(y)[i] = static_cast<unsigned char>(seed.Row(y)[i] + 2);
        FiltreTemporel(&state, f.data(), width, 4, 0.5f);
        for (int y = 0; y < 4; ++y)
            for (int i = 0; i < 3 * width; ++i) ASSERT_EQ(f.Row(y)[i], seed.Row(y)[i] + 1) << i << "," << y;
        EXPECT_TRUE(ovtest::PaddingUntouched(f));
    }
}

// The accumulator is seeded for 4 x 3 first. Every later check shows whether a call reseeded (the
// frame is left unchanged) or averaged.
TEST_F(FiltreTemporelTest, AFrameOfAnotherSizeStartsAfresh) {
    int state = 1;
    Frame small(4, 3);
    small.Fill(100);
    FiltreTemporel(&state, small.data(), 4, 3, 0.2f);

    // Larger than the accumulator: it is seeded anew, the frame left as it is.
    Frame large(64, 48);
    large.Fill(200);
    FiltreTemporel(&state, large.data(), 64, 48, 0.2f);
    EXPECT_EQ(state, 2);
    EXPECT_TRUE(AllBytes(large, 200));

    large.Fill(100);
    FiltreTemporel(&state, large.data(), 64, 48, 0.2f);
    // Reseeded at 200, then 200 + 0.2 x (100 − 200) = 180.
    EXPECT_TRUE(AllBytes(large, 180));

    // Same byte count a row, another width and height.
    Frame other(48, 64);
    other.Fill(10);
    FiltreTemporel(&state, other.data(), 48, 64, 0.2f);
    // The accumulator holds 180. Averaging would give 180 + 0.2 x (10 − 180) = 146, so 10 shows a
    // reseed even though the pixel count matches 64 x 48.
    EXPECT_TRUE(AllBytes(other, 10));
}

TEST_F(FiltreTemporelTest, NullStateOrFrameDoesNothing) {
    Frame f(4, 4);
    f.Fill(90);
    // A null state pointer leaves the frame as it is.
    FiltreTemporel(nullptr, f.data(), 4, 4, 0.2f);
    EXPECT_TRUE(AllBytes(f, 90));

    int state = 1;
    FiltreTemporel(&state, nullptr, 4, 4, 0.2f);
    EXPECT_EQ(state, 1);

    // The start above did not happen: the next running call has nothing to average.
    state = 2;
    FiltreTemporel(&state, f.data(), 4, 4, 0.2f);
    EXPECT_TRUE(AllBytes(f, 90));
}

TEST_F(FiltreTemporelTest, ABadSizeLeavesNoAccumulator) {
    Frame f(4, 4);
    f.Fill(60);
    // Zero, negative and far too large widths seed nothing, yet the state still moves to 2. The
    // next matching 4 x 4 call at state 2 then finds no accumulator and leaves the bytes at 60.
    for (int width : {0, -3, 200000000}) {
        SCOPED_TRACE(width);
        int state = 1;
        FiltreTemporel(&state, f.data(), width, 4, 0.2f);
        EXPECT_EQ(state, 2);
        FiltreTemporel(&state, f.data(), 4, 4, 0.2f);  // nothing to average
        EXPECT_TRUE(AllBytes(f, 60));
    }
}

class LuminanceFilterTest : public ::testing::Test {
protected:
    // The luma filter keeps its accumulator in ModuleTemporalState().luminance, so it is released
    // around each test just like the colour filter's.
    void SetUp() override { ov::ReleaseAccumulator(ov::ModuleTemporalState().luminance); }
    void TearDown() override { ov::ReleaseAccumulator(ov::ModuleTemporalState().luminance); }
};

TEST_F(LuminanceFilterTest, SmoothsWidthSamplesOfEachRowOnly) {
    // Step 8 leaves three bytes past the 5 samples of each row. They are preset to 0xEE, and
    // expect checks that they survive every call.
    const int width = 5, height = 3, step = 8;
    std::vector<unsigned char> plane(step * height, 0xEE);
    auto fill = [&](unsigned char v) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) plane[y * step + x] = v;
    };
    auto expect = [&](int v) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) ASSERT_EQ(plane[y * step + x], v);
            for (int x = width; x < step; ++x) ASSERT_EQ(plane[y * step + x], 0xEE);
        }
    };
    int state = 1;
    fill(100);
    ov::LuminanceTemporalFilter(&state, plane.data(), step, width, height, 0.25f);
    EXPECT_EQ(state, 2);
    expect(100);
    fill(200);
    ov::LuminanceTemporalFilter(&state, plane.data(), step, width, height, 0.25f);
    // The seed is 100, so 100 + 0.25 x (200 − 100) = 125.
    expect(125);
    fill(200);
    ov::LuminanceTemporalFilter(&state, plane.data(), step, width, height, 0.25f);
    expect(144);  // 125 + 18.75 = 143.75
    // Another size: a fresh seed, not a read past the accumulator.
    fill(10);
    // Width 7 still fits in step 8. Column 0 turning to 10 shows a reseed, not an average against
    // the 5-wide accumulator. Columns 5 and 6 held 0xEE and were never filled, so only column 0 is
    // checked.
    ov::LuminanceTemporalFilter(&state, plane.data(), step, width + 2, height, 0.25f);
    for (int y = 0; y < height; ++y) EXPECT_EQ(plane[y * step], 10);
    state = 0;
    // State 0 releases the accumulator, leaving its data pointer null.
    ov::LuminanceTemporalFilter(&state, plane.data(), step, width, height, 0.25f);
    EXPECT_EQ(ov::ModuleTemporalState().luminance.data, nullptr);
}

// The AVX2 row of the running average against the reference (AccumulateWeighted, then
// FloatToPlane) bit for bit: bytes and accumulator floats, over several frames, at lengths
// around the vector step, with accumulators on halves, at and beyond the clamps, and NaN.
TEST(AverageRowVariants, Avx2MatchesTheReferenceBitForBit) {
    if (!ov::AverageRowAvx2Available()) GTEST_SKIP() << "no AVX2 on this processor";
    const int lengths[] = {1, 7, 31, 32, 33, 64, 95, 1923, 5763};
    const float weights[] = {0.2f, 0.25f, 0.5f, 0.7f, 1.0f, 0.0f};
    const float special[] = {100.5f,
                             101.5f,
                             254.5f,
                             254.49998f,
                             255.0f,
                             255.4f,
                             300.0f,
                             3.0e9f,
                             -0.3f,
                             -7.0f,
                             0.5f,
                             0.49999997f,
                             std::numeric_limits<float>::quiet_NaN()};
    constexpr int kSpecial = static_cast<int>(sizeof special / sizeof special[0]);
    // A fixed seed makes every run draw the same accumulators and samples, so a failure can be
    // reproduced.
    std::mt19937 rng(29);
    for (int n : lengths) {
        for (float weight : weights) {
            std::vector<float> acc(n);
            std::uniform_real_distribution<float> level(-2.0f, 258.0f);
            // Every fifth accumulator takes the next special value in turn. The rest are drawn
            // from −2 to 258, slightly past the byte range on both sides.
            for (int i = 0; i < n; ++i) acc[i] = i % 5 == 0 ? special[(i / 5) % kSpecial] : level(rng);
            // Both variants start from the same accumulator and sample values and run over three
            // frames. Any drift in the stored floats would surface in later frames.
            std::vector<float> accRef = acc;
            for (int frame = 0; frame < 3; ++frame) {
                std::vector<unsigned char> samples(n);
                for (auto& v : samples) v = static_cast<unsigned char>(rng() & 0xFF);
                std::vector<unsigned char> samplesRef = samples;
                ov::AverageRow(samplesRef.data(), accRef.data(), n, weight);
                ov::AverageRowAvx2(samples.data(), acc.data(), n, weight);
                ASSERT_EQ(samples, samplesRef) << "length " << n << " weight " << weight << " frame " << frame;
                for (int i = 0; i < n; ++i) {
                    // A NaN only has to stay NaN; its bits are not compared. Every other value is
                    // compared by bit pattern through memcpy, which also tells +0 from −0, a
                    // difference that == would miss.
                    if (std::isnan(accRef[i])) {
                        ASSERT_TRUE(std::isnan(acc[i])) << i;
                        continue;
                    }
                    std::uint32_t a = 0;
                    std::uint32_t b = 0;
                    std::memcpy(&a, &acc[i], sizeof a);
                    std::memcpy(&b, &accRef[i], sizeof b);
                    ASSERT_EQ(a, b) << "length " << n << " weight " << weight << " frame " << frame << " sample " << i;
                }
            }
        }
    }
}

}  // namespace
