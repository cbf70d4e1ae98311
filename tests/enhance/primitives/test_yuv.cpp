// Colour-plane split and merge: hand values and the round trip.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "tests/enhance/primitives/image_fixture.h"
#include "enhance/primitives/primitives.h"

namespace {

using ovtest::Buffer;

// Each plane is built with planeStep as its width, so it has room for rows planeStep bytes apart.
struct Planes {
    Planes(int height, int step) : y(step, height, 1, 0), u(step, height, 1, 0), v(step, height, 1, 0) {}
    Buffer y, u, v;
};

// Byte 0 is read as red, byte 2 as blue.
TEST(SplitYuv, HandValues) {
    struct Row {
        unsigned char p0, p1, p2, y, u, v;
    };
    // The luma column agrees with the fixed-point weights used later. For example, (255, 0, 0)
    // gives 19595 x 255 >> 16 = 76.24, so 76, and (0, 255, 0) gives 38470 x 255 >> 16 = 149.7, so
    // 149.
    const Row rows[] = {
        {0, 0, 0, 0, 128, 128},        {255, 255, 255, 255, 128, 128}, {255, 0, 0, 76, 91, 255 /* clamped */},
        {0, 255, 0, 149, 55, 0 /* clamped */}, {0, 0, 255, 29, 239, 103}, {100, 150, 200, 140, 158, 93},
    };
    for (const Row& r : rows) {
        const unsigned char pixel[3] = {r.p0, r.p1, r.p2};
        // The outputs start at 1, so a call that leaves them unwritten fails every row except
        // those expecting 1.
        unsigned char y = 1, u = 1, v = 1;
        // A single pixel with step 3 and plane step 1.
        ASSERT_EQ(ov::SplitYuvPlanes(pixel, 3, &y, &u, &v, 1, 1, 1), ov::kOk);
        EXPECT_EQ(y, r.y) << int(r.p0) << " " << int(r.p1) << " " << int(r.p2);
        EXPECT_EQ(u, r.u) << int(r.p0) << " " << int(r.p1) << " " << int(r.p2);
        EXPECT_EQ(v, r.v) << int(r.p0) << " " << int(r.p1) << " " << int(r.p2);
    }
}

TEST(MergeYuv, HandValuesClamp) {
    struct Row {
        unsigned char y, u, v, p0, p1, p2;
    };
    const Row rows[] = {
        {100, 128, 128, 100, 100, 100},
        {100, 138, 128, 100, 96, 120},  // 2.032 x 10 = 20.32; 0.394 x 10 = 3.94
        {100, 128, 148, 123, 88, 100},  // 1.140 x 20 = 22.8; 0.581 x 20 = 11.62
        {250, 255, 255, 255, 126, 255}, {5, 0, 0, 0, 130, 0},
    };
    for (const Row& r : rows) {
        unsigned char pixel[4] = {1, 1, 1, ovtest::kMarker};
        ASSERT_EQ(ov::MergeYuvPlanes(&r.y, &r.u, &r.v, 1, pixel, 3, 1, 1), ov::kOk);
        EXPECT_EQ(pixel[0], r.p0);
        EXPECT_EQ(pixel[1], r.p1);
        EXPECT_EQ(pixel[2], r.p2);
        EXPECT_EQ(pixel[3], ovtest::kMarker);
    }
}

// The plane rows are three bytes wider than the image, so the split and merge must honour
// planeStep. An ASSERT failing here returns only from this helper, and the calling test goes on.
void SplitMerge(Buffer& src, Buffer& back, int width, int height) {
    const int planeStep = width + 3;
    Planes planes(height, planeStep);
    ASSERT_EQ(ov::SplitYuvPlanes(src.at(0, 0), src.step, planes.y.at(0, 0), planes.u.at(0, 0), planes.v.at(0, 0),
                                 planeStep, width, height),
              ov::kOk);
    ASSERT_EQ(ov::MergeYuvPlanes(planes.y.at(0, 0), planes.u.at(0, 0), planes.v.at(0, 0), planeStep, back.at(0, 0),
                                 back.step, width, height),
              ov::kOk);
}

TEST(YuvRoundTrip, GreysComeBackExactly) {
    Buffer src(256, 1, 3, 2);
    for (int p = 0; p < 256; ++p) src.at(p, 0)[0] = src.at(p, 0)[1] = src.at(p, 0)[2] = static_cast<unsigned char>(p);
    Buffer back(256, 1, 3, 2);
    SplitMerge(src, back, 256, 1);
    // Every byte is compared, including row padding, so the grey round trip must be exact.
    EXPECT_EQ(back.bytes, src.bytes);
}

// The formulas do not give every colour back: V clips for strong red (byte 0), and green can
// come back two levels off. Colours whose V stays inside 0 ... 255 come back within 2 levels on
// byte 1 and 1 level on bytes 0 and 2.
TEST(YuvRoundTrip, UnclippedColoursComeBackWithinTwoLevelsOnGreen) {
    const int width = 4096, height = 64;
    Buffer src(width, height, 3, 1);
    src.randomise(5);
    Buffer back(width, height, 3, 1);
    SplitMerge(src, back, width, height);
    int checked = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned char* s = src.at(x, y);
            // The weights add up to 65536 (19595 + 38470 + 7471), so the shift by 16 is a
            // truncated weighted mean.
            const int luma = (19595 * s[0] + 38470 * s[1] + 7471 * s[2]) >> 16;
            // This predicts the unclipped V. For (255, 0, 0), luma 76 gives 0.877 x 179 + 128 =
            // 284.98, which is above 255, so that pixel is skipped, in line with the clamped 255
            // in the hand table.
            const double v = 0.877 * (s[0] - luma) + 128.0;
            if (v < 0.0 || v > 255.0) continue;
            ++checked;
            const unsigned char* b = back.at(x, y);
            ASSERT_LE(std::abs(b[0] - s[0]), 1) << x << "," << y;
            ASSERT_LE(std::abs(b[1] - s[1]), 2) << x << "," << y;
            ASSERT_LE(std::abs(b[2] - s[2]), 1) << x << "," << y;
        }
    }
    // More than 131,072 of the 262,144 pixels must be checked, so the skip rule cannot quietly
    // pass the test by excluding nearly everything.
    EXPECT_GT(checked, width * height / 2);
    // This reads the first byte after each row's last pixel. It must still hold the marker, so the
    // merge wrote no further than width pixels.
    for (int y = 0; y < height; ++y) EXPECT_EQ(back.at(width, y)[0], ovtest::kMarker);
}

}  // namespace
