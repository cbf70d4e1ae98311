// OvClahe: argument checks, clip limits, the luma smoothing across frames and sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "tests/enhance/temporal/frame.h"
#include "enhance/ovdll.h"
#include "enhance/primitives/primitives.h"
#include "enhance/temporal/clahe.h"
#include "enhance/temporal/temporal_state.h"

namespace {

using ovtest::AllBytes;
using ovtest::Frame;

class OvClaheTest : public ::testing::Test {
protected:
    // The luma smoothing is module state: state 0 makes the next call a fresh start.
    void SetUp() override { ov::SetLuminanceSmoothingState(0); }
    void TearDown() override { ov::SetLuminanceSmoothingState(0); }

    static int Run(const Frame& src, Frame& dst, double clip) {
        return OvClahe(src.data(), src.step, dst.data(), dst.step, src.width, src.height, clip);
    }
    // A grey frame through OvClahe; returns the result and checks the frame stays grey.
    static int Grey(int width, int height, unsigned char level, double clip, Frame* out) {
        Frame src(width, height);
        src.Fill(level);
        *out = Frame(width, height);
        return Run(src, *out, clip);
    }
};

TEST_F(OvClaheTest, ChecksItsArgumentsBeforeAnyWork) {
    Frame src(8, 4), dst(8, 4);
    src.Fill(50);
    struct Case {
        bool nullSrc, nullDst;
        int srcStep, dstStep, width, height;
        int expected;
    };
    const Case cases[] = {
        {true, false, 24, 24, 8, 4, ov::kErrNull},
        {false, true, 24, 24, 8, 4, ov::kErrNull},
        {true, false, 24, 24, 0, 4, ov::kErrNull},  // null before size
        {false, false, 24, 24, 0, 4, ov::kErrSize},
        {false, false, 24, 24, 8, -1, ov::kErrSize},
        {false, false, 0, 24, 8, 4, ov::kErrStep},
        {false, false, 24, 23, 8, 4, ov::kErrStep},
        {false, false, -24, 24, 8, 4, ov::kErrStep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.srcStep << " " << c.dstStep << " " << c.width << "x" << c.height);
        EXPECT_EQ(OvClahe(c.nullSrc ? nullptr : src.data(), c.srcStep, c.nullDst ? nullptr : dst.data(), c.dstStep,
                          c.width, c.height, 0.05),
                  c.expected);
        EXPECT_TRUE(AllBytes(dst, ovtest::kPadMarker));
    }
    // A refused call leaves the smoothing as it was: the next call still starts afresh.
    Frame out(1, 1);
    EXPECT_EQ(Grey(8, 4, 100, 0.0, &out), 0);
    EXPECT_TRUE(AllBytes(out, 100));
}

TEST_F(OvClaheTest, ClipLimitsOfTheCameraSizes) {
    Frame out(1, 1);
    // 640 x 480: regions 40 x 30, N 1200, M 10: trunc(10 + 0.05 x 1190) = 69; flat 128 maps to 137.
    EXPECT_EQ(Grey(640, 480, 128, 0.05, &out), 69);
    EXPECT_TRUE(AllBytes(out, 137));
    // 720 x 576: planes 736 x 576, regions 46 x 36, N 1656, M 13: trunc(13 + 0.05 x 1643) = 95.
    EXPECT_EQ(Grey(720, 576, 128, 0.05, &out), 95);
}

TEST_F(OvClaheTest, FlatFramesOfAnySizeStayFlat) {
    // The fill samples beyond the frame replicate its edge, so every region of a flat frame
    // is flat too and all map the level alike.
    for (const auto& size : {std::pair{50, 37}, std::pair{33, 33}, std::pair{97, 61}, std::pair{1, 1}}) {
        SCOPED_TRACE(testing::Message() << size.first << "x" << size.second);
        ov::SetLuminanceSmoothingState(0);
        Frame src(size.first, size.second);
        src.Fill(90);
        Frame out(size.first, size.second);
        EXPECT_GT(Run(src, out, 0.05), 0);
        const int v = out.Row(0)[0];
        EXPECT_NE(v, 90);
        EXPECT_TRUE(AllBytes(out, v));
    }
}

TEST_F(OvClaheTest, ClipFactorZeroStillSmooths) {
    // No equalisation: the first frame comes back as a split and merge give it; later frames
    // are averaged with weight 0.25.
    Frame scene(64, 48);
    scene.FillScene();
    Frame expected(64, 48);
    {
        const int planeStep = 64;
        std::vector<unsigned char> planes(3 * planeStep * 48);
        unsigned char* y = planes.data();
        ASSERT_EQ(ov::SplitYuvPlanes(scene.data(), scene.step, y, y + planeStep * 48, y + 2 * planeStep * 48,
                                     planeStep, 64, 48),
                  0);
        ASSERT_EQ(ov::MergeYuvPlanes(y, y + planeStep * 48, y + 2 * planeStep * 48, planeStep, expected.data(),
                                     expected.step, 64, 48),
                  0);
    }
    Frame out(64, 48);
    EXPECT_EQ(Run(scene, out, 0.0), 0);
    EXPECT_TRUE(ovtest::SamePixels(out, expected));
    EXPECT_TRUE(ovtest::PaddingUntouched(out));

    Frame grey(64, 48);
    ov::SetLuminanceSmoothingState(0);
    grey.Fill(100);
    EXPECT_EQ(Run(grey, out, 0.0), 0);
    EXPECT_TRUE(AllBytes(out, 100));
    grey.Fill(200);
    EXPECT_EQ(Run(grey, out, 0.0), 0);
    EXPECT_TRUE(AllBytes(out, 125));  // 100 + 0.25 x 100
}

TEST_F(OvClaheTest, FilteredAcrossFramesAndRestartedBySizeChange) {
    // Equalised flat levels at 640 x 480 and 480 x 640 (N 1200 both): 128 -> 137, 0 -> 14.
    struct Step {
        int width, height, level, expected;
    };
    const Step steps[] = {
        {640, 480, 128, 137},  // first call seeds
        {640, 480, 0, 106},    // 137 + 0.25 x (14 - 137) = 106.25
        {640, 480, 0, 83},     // 106.25 - 23.0625 = 83.19
        {480, 640, 0, 14},     // another size: a fresh start
        {480, 640, 128, 45},   // 14 + 0.25 x 123 = 44.75
    };
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(i++);
        Frame out(1, 1);
        EXPECT_EQ(Grey(s.width, s.height, static_cast<unsigned char>(s.level), 0.05, &out), 69);
        EXPECT_TRUE(AllBytes(out, s.expected));
    }
    EXPECT_EQ(ov::ModuleTemporalState().lastLuminanceWidth, 480);
    EXPECT_EQ(ov::ModuleTemporalState().lastLuminanceHeight, 640);
}

TEST_F(OvClaheTest, FirstFrameIsTheEqualisedLumaOnPaddedPlanes) {
    // The seeding call gives the CLAHE of the luma on planes rounded up to multiples of 32, the
    // fill replicating the nearest frame sample, with 16 x 16 regions and 128 bins.
    for (const auto& size : {std::pair{64, 48}, std::pair{75, 50}, std::pair{33, 97}}) {
        const int w = size.first, h = size.second;
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        Frame scene(w, h);
        scene.FillScene();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                unsigned char& green = scene.Row(y)[3 * x + 1];
                green = static_cast<unsigned char>(green + (x * y) % 29);
            }
        const int w32 = (w + 31) / 32 * 32, h32 = (h + 31) / 32 * 32;
        const std::size_t n = static_cast<std::size_t>(w32) * h32;
        std::vector<unsigned char> planes(3 * n);
        unsigned char* luma = planes.data();
        ASSERT_EQ(ov::SplitYuvPlanes(scene.data(), scene.step, luma, luma + n, luma + 2 * n, w32, w, h), 0);
        for (int y = 0; y < h32; ++y)
            for (int x = 0; x < w32; ++x)
                luma[static_cast<std::size_t>(y) * w32 + x] =
                    luma[static_cast<std::size_t>(std::min(y, h - 1)) * w32 + std::min(x, w - 1)];
        const int limit = ov::Clahe(luma, w32, h32, 0, 255, 16, 16, 128, 0.08);
        ASSERT_GT(limit, 0);
        Frame expected(w, h);
        ASSERT_EQ(ov::MergeYuvPlanes(luma, luma + n, luma + 2 * n, w32, expected.data(), expected.step, w, h), 0);

        ov::SetLuminanceSmoothingState(0);
        Frame out(w, h);
        EXPECT_EQ(Run(scene, out, 0.08), limit);
        EXPECT_TRUE(ovtest::SamePixels(out, expected));
        EXPECT_FALSE(ovtest::SamePixels(out, scene));
    }
}

TEST_F(OvClaheTest, InPlaceEqualsOutOfPlace) {
    Frame scene(123, 77);
    scene.FillScene();
    Frame out(123, 77);
    ASSERT_GT(Run(scene, out, 0.05), 0);
    ov::SetLuminanceSmoothingState(0);
    Frame inPlace = scene;
    ASSERT_GT(OvClahe(inPlace.data(), inPlace.step, inPlace.data(), inPlace.step, 123, 77, 0.05), 0);
    EXPECT_TRUE(ovtest::SamePixels(inPlace, out));
    EXPECT_TRUE(ovtest::PaddingUntouched(inPlace));
    EXPECT_TRUE(ovtest::PaddingUntouched(out));
}

TEST_F(OvClaheTest, WiderRowStepsAreHonoured) {
    Frame wide(40, 30, 12), wideOut(40, 30, 20);
    Frame tight(40, 30), tightOut(40, 30);
    wide.FillScene();
    tight.FillScene();
    const int limit = Run(wide, wideOut, 0.1);
    ov::SetLuminanceSmoothingState(0);
    EXPECT_EQ(Run(tight, tightOut, 0.1), limit);
    EXPECT_TRUE(ovtest::SamePixels(wideOut, tightOut));
    EXPECT_TRUE(ovtest::PaddingUntouched(wideOut));
}

}  // namespace
