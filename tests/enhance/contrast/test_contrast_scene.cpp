// OvScContrasteLumiere: parameters from the level and every processing option.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "enhance/contrast/contrast.h"
#include "tests/enhance/temporal/frame.h"
#include "enhance/interface/border.h"
#include "enhance/ovdll.h"
#include "enhance/primitives/primitives.h"
#include "enhance/temporal/temporal_state.h"
#include "enhance/text/text.h"

namespace {

using ovtest::AllBytes;
using ovtest::Frame;

// The clip factor follows level squared times 0.00002: 50 gives 0.05 and 100 gives 0.2. Coring
// stays 0 up to level 20.
TEST(ContrastParametersTest, CoringAndClipFactorFromTheLevel) {
    struct Row {
        int level;
        int coring;
        double clip;
    };
    const Row rows[] = {
        {0, 0, 0.0},     {10, 0, 0.002},  {20, 0, 0.008},  {30, 2, 0.018},  {40, 4, 0.032},  {50, 7, 0.05},
        {60, 11, 0.072}, {70, 16, 0.098}, {80, 23, 0.128}, {90, 30, 0.162}, {100, 40, 0.2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.level);
        EXPECT_EQ(ov::HomoCoring(r.level), r.coring);
        EXPECT_NEAR(ov::ContrastClipFactor(r.level), r.clip, 1e-15);
    }
    // Levels beyond the user's range keep the dead zone inside 0 ... 255.
    EXPECT_EQ(ov::HomoCoring(1000), 255);
    // The largest int is held to 255 like any level beyond the range.
    EXPECT_EQ(ov::HomoCoring(INT_MAX), 255);
    EXPECT_EQ(ov::HomoCoring(-150), 0);
}

class ContrastSceneTest : public ::testing::Test {
protected:
    // Option 2 carries its luma smoothing from call to call, so each test starts from state 0.
    void SetUp() override {
        ov::SetLuminanceSmoothingState(0);
        scene.FillScene();
    }
    void TearDown() override { ov::SetLuminanceSmoothingState(0); }

    int Run(const Frame& src, Frame& dst, int option, int level) {
        return OvScContrasteLumiere(src.data(), src.step, dst.data(), dst.step, src.width, src.height, option, level);
    }

    Frame scene{64, 40};
};

// Every option outside 0, 1, 2 and 10 copies the frame and returns 0, the extremes of int
// included.
TEST_F(ContrastSceneTest, OtherOptionsCopy) {
    for (int option : {3, 4, 5, 6, 7, 8, 9, 11, 12, 100, -1, -10, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(option);
        Frame dst(64, 40);
        EXPECT_EQ(Run(scene, dst, option, 50), 0);
        EXPECT_TRUE(ovtest::SamePixels(dst, scene));
        EXPECT_TRUE(ovtest::PaddingUntouched(dst));
    }
}

TEST_F(ContrastSceneTest, HomomorphicFilter) {
    for (int level : {0, 50, 100}) {
        SCOPED_TRACE(level);
        Frame expected(64, 40);
        // Option 0 equals OvHomo over the whole frame with low gain 0.25, detail gain 1 and offset
        // 64, followed by ReplicateBorder2.
        ASSERT_EQ(OvHomo(scene.data(), scene.step, expected.data(), expected.step, 64, 40, 64, 40,
                         ov::HomoCoring(level), 0.25f, 1.0f, 64),
                  0);
        ov::ReplicateBorder2(expected.data(), expected.step, 64, 40);
        Frame dst(64, 40);
        EXPECT_EQ(Run(scene, dst, 0, level), 0);
        EXPECT_TRUE(ovtest::SamePixels(dst, expected));
        EXPECT_TRUE(ovtest::PaddingUntouched(dst));
    }
    // A uniform frame loses everything: black.
    Frame grey(32, 32), dst(32, 32);
    grey.Fill(150);
    EXPECT_EQ(Run(grey, dst, 0, 50), 0);
    EXPECT_TRUE(AllBytes(dst, 0));
}

TEST_F(ContrastSceneTest, Relief) {
    Frame expected = scene;
    // EnhanceRelief works in place, so it runs on a copy of the scene.
    ASSERT_EQ(ov::EnhanceRelief(expected.data(), expected.step, 64, 40, 50), 0);
    Frame dst(64, 40);
    EXPECT_EQ(Run(scene, dst, 1, 50), 0);
    EXPECT_TRUE(ovtest::SamePixels(dst, expected));
    EXPECT_TRUE(ovtest::PaddingUntouched(dst));
    // The source is not touched.
    Frame fresh(64, 40);
    fresh.FillScene();
    EXPECT_TRUE(ovtest::SamePixels(scene, fresh));
}

TEST_F(ContrastSceneTest, FilteredClahe) {
    // Level 50: clip factor 0.05, limit 69 at 640 x 480; grey 128 equalises to 137, 0 to 14.
    Frame grey(640, 480), dst(640, 480);
    grey.Fill(128);
    // The return value 69 is the clip limit for this size and level, not an error code.
    EXPECT_EQ(Run(grey, dst, 2, 50), 69);
    EXPECT_TRUE(AllBytes(dst, 137));
    grey.Fill(0);
    EXPECT_EQ(Run(grey, dst, 2, 50), 69);
    // The previous output 137 moves a quarter of the way to the new 14: 106.25, rounded to 106.
    EXPECT_TRUE(AllBytes(dst, 106));  // smoothed: 137 + 0.25 x (14 - 137)
}

TEST_F(ContrastSceneTest, FilteredClaheAtLevelZeroOnlySmooths) {
    Frame grey(64, 40), dst(64, 40);
    grey.Fill(100);
    // After a reset the first frame seeds the smoothing and comes out unchanged. The next moves a
    // quarter of the way: 100 + 0.25 × 100 = 125.
    EXPECT_EQ(Run(grey, dst, 2, 0), 0);
    EXPECT_TRUE(AllBytes(dst, 100));
    grey.Fill(200);
    EXPECT_EQ(Run(grey, dst, 2, 0), 0);
    EXPECT_TRUE(AllBytes(dst, 125));
}

TEST_F(ContrastSceneTest, RestartedClaheKeepsNoTrace) {
    Frame grey(640, 480), dst(640, 480);
    grey.Fill(128);
    // Option 10 restarts the smoothing on every frame, so 0 comes out as its plain equalised 14
    // with no trace of 137.
    EXPECT_EQ(Run(grey, dst, 10, 50), 69);
    EXPECT_TRUE(AllBytes(dst, 137));
    grey.Fill(0);
    EXPECT_EQ(Run(grey, dst, 10, 50), 69);
    EXPECT_TRUE(AllBytes(dst, 14));
    // Option 2 runs on from the last option-10 frame: 14 + 0.25 x (137 - 14) = 44.75.
    grey.Fill(128);
    EXPECT_EQ(Run(grey, dst, 2, 50), 69);
    EXPECT_TRUE(AllBytes(dst, 45));
}

TEST_F(ContrastSceneTest, InPlaceEqualsOutOfPlace) {
    for (int option : {0, 1, 2, 5, 10, -1}) {
        SCOPED_TRACE(option);
        // Both runs must begin from the same smoothing state, otherwise option 2 would differ
        // between them.
        ov::SetLuminanceSmoothingState(0);
        Frame out(64, 40);
        const int expected = Run(scene, out, option, 70);
        ov::SetLuminanceSmoothingState(0);
        Frame inPlace = scene;
        // Source and destination are the same buffer here.
        EXPECT_EQ(OvScContrasteLumiere(inPlace.data(), inPlace.step, inPlace.data(), inPlace.step, 64, 40, option, 70),
                  expected);
        EXPECT_TRUE(ovtest::SamePixels(inPlace, out));
        EXPECT_TRUE(ovtest::PaddingUntouched(inPlace));
    }
}

TEST_F(ContrastSceneTest, ChecksItsArgumentsForEveryOption) {
    for (int option : {0, 1, 2, 5, 10}) {
        SCOPED_TRACE(option);
        Frame dst(64, 40);
        EXPECT_EQ(OvScContrasteLumiere(nullptr, scene.step, dst.data(), dst.step, 64, 40, option, 50), ov::kErrNull);
        EXPECT_EQ(OvScContrasteLumiere(scene.data(), scene.step, nullptr, dst.step, 64, 40, option, 50), ov::kErrNull);
        // A height of 0 is rejected as a size error.
        EXPECT_EQ(OvScContrasteLumiere(scene.data(), scene.step, dst.data(), dst.step, 64, 0, option, 50), ov::kErrSize);
        // A step of 191 is one byte short of the 192 that three bytes per pixel × 64 need.
        EXPECT_EQ(OvScContrasteLumiere(scene.data(), 191, dst.data(), dst.step, 64, 40, option, 50), ov::kErrStep);
        // None of the rejected calls wrote to the destination, so it still holds only the padding
        // marker.
        EXPECT_TRUE(AllBytes(dst, ovtest::kPadMarker));
    }
}

}  // namespace
