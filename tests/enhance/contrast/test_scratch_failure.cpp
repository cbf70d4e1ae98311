// Scenes and filters whose scratch images cannot be had: they return -9 and leave the
// destination as it was. The program is linked with --wrap=aligned_alloc, so that the
// library's aligned blocks pass through the hook below and one of them can be refused.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "tests/enhance/temporal/frame.h"
#include "enhance/ovdll.h"
#include "enhance/primitives/status.h"
#include "enhance/temporal/temporal_state.h"

namespace {
// Aligned allocations to let through before one is refused; -1: none is refused.
int gRefuseAfter = -1;
}  // namespace

extern "C" void* __real_aligned_alloc(std::size_t alignment, std::size_t size);
extern "C" void* __wrap_aligned_alloc(std::size_t alignment, std::size_t size) {
    if (gRefuseAfter == 0) {
        gRefuseAfter = -1;
        return nullptr;
    }
    if (gRefuseAfter > 0) --gRefuseAfter;
    return __real_aligned_alloc(alignment, size);
}

namespace {

using ovtest::AllBytes;
using ovtest::Frame;

class ScratchFailureTest : public ::testing::Test {
protected:
    void SetUp() override {
        gRefuseAfter = -1;
        ov::SetLuminanceSmoothingState(0);
        scene.FillScene();
    }
    void TearDown() override {
        gRefuseAfter = -1;
        ov::SetLuminanceSmoothingState(0);
        int state = 0;
        FiltreTemporel(&state, scene.data(), scene.width, scene.height, 0.2f);
    }
    Frame scene{48, 36};
};

TEST_F(ScratchFailureTest, ScenesLeaveTheDestinationUntouched) {
    using Call = std::function<int(const Frame&, Frame&)>;
    auto sceneCall = [](int (*fn)(const unsigned char*, int, unsigned char*, int, int, int, int, int), int option) {
        return Call([=](const Frame& s, Frame& d) {
            return fn(s.data(), s.step, d.data(), d.step, s.width, s.height, option, 50);
        });
    };
    struct Row {
        std::string name;
        Call call;
        int scratchImages;  // aligned blocks taken before the destination is written
    };
    const Row rows[] = {
        {"OvScNormal luma", sceneCall(OvScNormal, 0), 2},
        {"OvScSombre luma", sceneCall(OvScSombre, 2), 2},
        {"OvScTexteManuel", sceneCall(OvScTexteManuel, 0), 1},
        {"OvScContrasteLumiere homomorphic", sceneCall(OvScContrasteLumiere, 0), 2},
        {"OvScContrasteLumiere relief", sceneCall(OvScContrasteLumiere, 1), 1},
        {"OvScContrasteLumiere filtered CLAHE", sceneCall(OvScContrasteLumiere, 2), 1},
        {"OvScContrasteLumiere copy", sceneCall(OvScContrasteLumiere, 5), 1},
        {"OvScContrasteLumiere restarted CLAHE", sceneCall(OvScContrasteLumiere, 10), 1},
        {"OvHomo",
         [](const Frame& s, Frame& d) {
             return OvHomo(s.data(), s.step, d.data(), d.step, s.width, s.height, 0, s.height, 7, 0.25f, 1.0f, 64);
         },
         2},
        {"OvClahe",
         [](const Frame& s, Frame& d) {
             return OvClahe(s.data(), s.step, d.data(), d.step, s.width, s.height, 0.05);
         },
         1},
    };
    for (const Row& r : rows)
        for (int refused = 0; refused < r.scratchImages; ++refused) {
            SCOPED_TRACE(r.name + ", scratch image " + std::to_string(refused) + " refused");
            // A destination that still holds a picture, borders included.
            Frame dst(scene.width, scene.height);
            dst.FillPattern(static_cast<uint32_t>(refused + 1));
            const Frame before = dst;
            gRefuseAfter = refused;
            EXPECT_EQ(r.call(scene, dst), ov::kErrMemory);
            EXPECT_EQ(gRefuseAfter, -1) << "no allocation was refused";
            EXPECT_EQ(dst.bytes, before.bytes);
            // With memory again the same call works.
            EXPECT_NE(r.call(scene, dst), ov::kErrMemory);
            EXPECT_NE(dst.bytes, before.bytes);
        }
}

TEST_F(ScratchFailureTest, TemporalFilterWithoutAccumulator) {
    // The restart's accumulator is refused: the state still becomes 2 and running calls leave
    // the frames as they are until the next restart.
    Frame f(8, 6);
    f.Fill(100);
    int state = 1;
    gRefuseAfter = 0;
    FiltreTemporel(&state, f.data(), 8, 6, 0.2f);
    EXPECT_EQ(gRefuseAfter, -1);
    EXPECT_EQ(state, 2);
    f.Fill(200);
    FiltreTemporel(&state, f.data(), 8, 6, 0.2f);
    EXPECT_TRUE(AllBytes(f, 200));

    state = 1;
    f.Fill(100);
    FiltreTemporel(&state, f.data(), 8, 6, 0.2f);
    f.Fill(200);
    FiltreTemporel(&state, f.data(), 8, 6, 0.2f);
    EXPECT_TRUE(AllBytes(f, 120));
}

TEST_F(ScratchFailureTest, LumaSmoothingWithoutAccumulator) {
    // OvClahe's second block is the luma accumulator. Refused, the luma is equalised but not
    // smoothed until the smoothing restarts. Flat 128 equalises to 143 and 0 to 15 at 64 x 64
    // (regions of 4 x 4, limit 1).
    Frame grey(64, 64), out(64, 64);
    grey.Fill(128);
    gRefuseAfter = 1;
    EXPECT_EQ(OvClahe(grey.data(), grey.step, out.data(), out.step, 64, 64, 0.05), 1);
    EXPECT_EQ(gRefuseAfter, -1);
    EXPECT_TRUE(AllBytes(out, 143));
    grey.Fill(0);
    EXPECT_EQ(OvClahe(grey.data(), grey.step, out.data(), out.step, 64, 64, 0.05), 1);
    EXPECT_TRUE(AllBytes(out, 15));

    ov::SetLuminanceSmoothingState(1);
    grey.Fill(128);
    EXPECT_EQ(OvClahe(grey.data(), grey.step, out.data(), out.step, 64, 64, 0.05), 1);
    EXPECT_TRUE(AllBytes(out, 143));
    grey.Fill(0);
    EXPECT_EQ(OvClahe(grey.data(), grey.step, out.data(), out.step, 64, 64, 0.05), 1);
    EXPECT_TRUE(AllBytes(out, 111));  // 143 + 0.25 x (15 - 143)
}

}  // namespace
