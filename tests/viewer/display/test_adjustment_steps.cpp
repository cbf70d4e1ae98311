#include <gtest/gtest.h>

#include "viewer/display/adjustment_steps.h"

#include <vector>

using namespace ovdisplay;

namespace {

// Each value to the five decimals it is known by.
void ExpectSequence(const std::vector<float>& reached, const std::vector<double>& expected) {
    ASSERT_EQ(reached.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "step " << i + 1);
        EXPECT_NEAR(static_cast<double>(reached[i]), expected[i], 0.6e-5);
    }
}

}  // namespace

TEST(AdjustmentSteps, ZoomUpFromOneReachesEightInThirteenSteps) {
    std::vector<float> reached;
    for (float z = 1.0f; z < kZoomMax;) reached.push_back(z = zoomUp(z));
    ExpectSequence(reached, {1.18911, 1.41398, 1.68138, 1.99935, 2.37744, 2.82704, 3.36166, 3.99739, 4.75333, 5.65224,
                             6.72113, 7.99216, 8.0});
    EXPECT_EQ(reached.back(), 8.0f);
    EXPECT_EQ(zoomUp(8.0f), 8.0f);
}

TEST(AdjustmentSteps, ZoomDownFromEightEndsExactlyAtOne) {
    std::vector<float> reached;
    for (float z = 8.0f; z > kZoomMin;) reached.push_back(z = zoomDown(z));
    EXPECT_NEAR(static_cast<double>(reached[0]), 6.72772, 0.6e-5);
    EXPECT_NEAR(static_cast<double>(reached[1]), 5.65778, 0.6e-5);
    ASSERT_GE(reached.size(), 2u);
    EXPECT_NEAR(static_cast<double>(reached[reached.size() - 2]), 1.19028, 0.6e-5);
    EXPECT_EQ(reached.back(), 1.0f);
    // One step up and one down: 1.18911 x 0.84096509 is about 1.00098, below 1.15, so exactly 1.
    EXPECT_EQ(zoomDown(zoomUp(1.0f)), 1.0f);
    EXPECT_EQ(zoomDown(1.0f), 1.0f);
    // Just above the snap the step keeps its value.
    EXPECT_NEAR(static_cast<double>(zoomDown(1.41398f)), 1.18911, 1e-5);
}

TEST(AdjustmentSteps, ContrastSequenceToTenAndTheFloorAtOneTenth) {
    std::vector<float> reached;
    for (float c = 1.0f; c < kContrastMax;) reached.push_back(c = contrastUp(c, 1.1f));
    ASSERT_EQ(reached.size(), 25u);
    EXPECT_NEAR(static_cast<double>(reached[0]), 1.1, 1e-6);
    EXPECT_NEAR(static_cast<double>(reached[1]), 1.21, 1e-6);
    EXPECT_NEAR(static_cast<double>(reached[2]), 1.331, 1e-6);
    EXPECT_NEAR(static_cast<double>(reached[23]), 9.8497, 1e-4);
    EXPECT_EQ(reached[24], 10.0f);
    EXPECT_EQ(contrastUp(10.0f, 1.1f), 10.0f);

    EXPECT_EQ(contrastDown(0.1f, 1.1f), 0.1f);
    EXPECT_EQ(contrastDown(0.105f, 1.1f), 0.1f);
    EXPECT_NEAR(static_cast<double>(contrastDown(1.21f, 1.1f)), 1.1, 1e-6);
    // A factor of zero leaves the contrast as it is instead of dividing by zero.
    EXPECT_EQ(contrastDown(2.0f, 0.0f), 2.0f);
}

TEST(AdjustmentSteps, BrightnessAndLevelStopAtTheirLimits) {
    EXPECT_EQ(brightnessUp(120, 10), 127);
    EXPECT_EQ(brightnessDown(127, 10), 117);
    EXPECT_EQ(brightnessDown(-120, 10), -127);
    EXPECT_EQ(brightnessUp(0, 10), 10);
    EXPECT_EQ(levelUp(98, 5), 100);
    EXPECT_EQ(levelDown(3, 5), 0);
    EXPECT_EQ(levelDown(50, 5), 45);
    // A step from an edited state does not overflow before it is clamped.
    EXPECT_EQ(brightnessUp(INT32_MAX, 10), 127);
    EXPECT_EQ(levelDown(INT32_MIN, 5), 0);
}

TEST(AdjustmentSteps, MultiplierAndPanning) {
    EXPECT_EQ(stepMultiplier(false, false, false), 1);
    EXPECT_EQ(stepMultiplier(true, false, false), 4);
    EXPECT_EQ(stepMultiplier(true, true, false), 16);
    EXPECT_EQ(stepMultiplier(true, true, true), 64);
    EXPECT_EQ(stepMultiplier(false, false, true), 64);

    // Zoom 2: Shift moves 4 x 100 / 2 = 200 pixels, Ctrl 3200, held at the limits.
    EXPECT_EQ(panCentre(720, +1, 4, 100, 2.0f, 360, 1080), 920);
    EXPECT_EQ(panCentre(720, +1, 64, 100, 2.0f, 360, 1080), 1080);
    EXPECT_EQ(panCentre(720, -1, 64, 100, 2.0f, 360, 1080), 360);
    // Truncated toward zero: 100 / 1.18911 = 84.09...
    EXPECT_EQ(panCentre(0, +1, 1, 100, 1.18911f, -1000, 1000), 84);
    EXPECT_EQ(panCentre(0, -1, 1, 100, 1.18911f, -1000, 1000), -84);
}
