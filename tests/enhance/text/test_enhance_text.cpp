#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/enhance/tone/test_image.h"
#include "enhance/text/text.h"

namespace {

using ovtest::ExpectPixel;
using ovtest::Grey;
using ovtest::TestImage;


TEST(TextThreshold, FollowsItsFormula) {
    // trunc(0.005 x level^2 x (0.01 x level + 1))
    const struct {
        int level;
        int threshold;
    } rows[] = {{0, 0},   {10, 0},  {13, 0},  {14, 1},  {20, 2},  {30, 5},  {40, 11},
                {50, 18}, {60, 28}, {70, 41}, {80, 57}, {90, 76}, {100, 100}};
    for (const auto& r : rows) EXPECT_EQ(ov::TextThreshold(r.level), r.threshold) << "level " << r.level;
}

// Light page, threshold 18. Row 0 holds the estimates above (L = 227, 233, 235, then 200).
// Row 1 is walked from column 13 down to 0; eleven white pixels lift e from 0 to 126:
//   x2 (90,100,110): L 100, e 125, f (125 + 235) >> 1 = 180, d -80: 80 taken from each byte;
//   x1 grey 170:     L 170, e 127, f (127 + 233) >> 1 = 180, d -10: white;
//   x0 (150,160,170): L 160, e 129, f (129 + 227) >> 1 = 178, d -18: not above -18, so added.
// Row end: e = 178 - 2 x 18 = 142. Row 2 walks forward and pairs column 0 with row 1's estimate 129:
//   x0 grey 100: e 142 + trunc(-42 / 16) = 140, f (140 + 129) >> 1 = 134, d -34.
TEST(EnhanceText, LightPageFixtureWorkedByHand) {
    TestImage img(14, 3, 3, 0, 255);
    for (int x = 3; x < 14; ++x) Grey(img, x, 0, 200);
    Grey(img, 0, 0, 227);
    Grey(img, 1, 0, 233);
    Grey(img, 2, 0, 235);
    img.Set(0, 1, {150, 160, 170});
    Grey(img, 1, 1, 170);
    img.Set(2, 1, {90, 100, 110});
    Grey(img, 0, 2, 100);
    const TestImage before = img;
    ASSERT_EQ(ov::EnhanceText(img.data(), img.step, 14, 3, 0, 18), 0);

    for (int x = 0; x < 14; ++x)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(img.At(x, 0)[c], before.At(x, 0)[c]) << "row 0 is never changed";
    ExpectPixel(img, 2, 1, 10, 20, 30);
    ExpectPixel(img, 1, 1, 255, 255, 255);
    ExpectPixel(img, 0, 1, 132, 142, 152);
    ExpectPixel(img, 0, 2, 66, 66, 66);
    for (int x = 3; x < 14; ++x) ExpectPixel(img, x, 1, 255, 255, 255);
    for (int x = 1; x < 14; ++x) ExpectPixel(img, x, 2, 255, 255, 255);
}

// Dark board, threshold 18. Row 1 walked from column 4: two black pixels keep e at 0, then
//   x2 (90,100,110): L 100, e 6,  f (6 + 114) >> 1 = 60, d 40: 40 added to each byte;
//   x1 grey 77:      L 77,  e 10, f (10 + 110) >> 1 = 60, d 17: black;
//   x0 (70,80,90):   L 80,  e 14, f (14 + 110) >> 1 = 62, d 18: not below 18, so added.
// Row end: e = 62 + 36 = 98. Row 2, forward: x0 grey 40: e 95, f (95 + 14) >> 1 = 54, d -14: black.
TEST(EnhanceText, DarkBoardFixtureWorkedByHand) {
    TestImage img(5, 3, 3, 0, 0);
    Grey(img, 0, 0, 110);
    Grey(img, 1, 0, 110);
    Grey(img, 2, 0, 114);
    img.Set(0, 1, {70, 80, 90});
    Grey(img, 1, 1, 77);
    img.Set(2, 1, {90, 100, 110});
    Grey(img, 0, 2, 40);
    ASSERT_EQ(ov::EnhanceText(img.data(), img.step, 5, 3, 1, 18), 0);
    ExpectPixel(img, 2, 0, 114, 114, 114);
    ExpectPixel(img, 2, 1, 130, 140, 150);
    ExpectPixel(img, 1, 1, 0, 0, 0);
    ExpectPixel(img, 0, 1, 88, 98, 108);
    ExpectPixel(img, 0, 2, 0, 0, 0);
}

TEST(EnhanceText, UniformLightFrameTurnsWhiteBelowRowZero) {
    // d = 200 - f is never negative: every row but row 0 becomes white.
    TestImage img(9, 6, 3, 32, 200);
    img.FillPixels(200);
    ASSERT_EQ(ov::EnhanceText(img.data(), img.step, 9, 6, 0, 18), 0);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 9; ++x) {
            const int v = y == 0 ? 200 : 255;
            ExpectPixel(img, x, y, v, v, v);
        }
    for (int y = 0; y < 6; ++y)
        for (int i = 27; i < 32; ++i) EXPECT_EQ(img.At(0, y)[i], 200) << "filler";
}

TEST(EnhanceText, PixelOnTheBackgroundKeepsItsBytesAtThresholdZero) {
    // L = (1 + 0 + 2) >> 2 = 0 everywhere, so e, a and f stay 0 and d is 0.
    const struct {
        unsigned char polarity;
        int threshold;
        int b0, b1, b2;
    } rows[] = {
        {0, 0, 1, 0, 2},      // d = 0 is not above 0: 0 added
        {1, 0, 1, 0, 2},      // d = 0 is not below 0: 0 added
        {0, 1, 255, 255, 255},  // d = 0 > -1: white
        {1, 1, 0, 0, 0},      // d = 0 < 1: black
    };
    for (const auto& r : rows) {
        TestImage img(4, 4, 3, 0, 0);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) img.Set(x, y, {1, 0, 2});
        ASSERT_EQ(ov::EnhanceText(img.data(), img.step, 4, 4, r.polarity, r.threshold), 0);
        for (int y = 1; y < 4; ++y)
            for (int x = 0; x < 4; ++x) ExpectPixel(img, x, y, r.b0, r.b1, r.b2);
    }
}

TEST(EnhanceText, SingleRowIsUnchangedAndSingleColumnIsWalked) {
    TestImage row(6, 1, 3);
    row.FillPattern(1);
    const TestImage rowBefore = row;
    EXPECT_EQ(ov::EnhanceText(row.data(), row.step, 6, 1, 0, 18), 0);
    EXPECT_EQ(row.bytes, rowBefore.bytes);

    // Width 1, light page, threshold 0: row 0 L 200. Row 1 grey 100: e 6, f (6 + 200) >> 1 = 103,
    // d -3: added, 97. Row end e = 103. Row 2 grey 100: e 103 + trunc(-3 / 16) = 103,
    // f (103 + 6) >> 1 = 54, d 46: white.
    TestImage column(1, 3, 3, 0, 100);
    Grey(column, 0, 0, 200);
    EXPECT_EQ(ov::EnhanceText(column.data(), column.step, 1, 3, 0, 0), 0);
    ExpectPixel(column, 0, 0, 200, 200, 200);
    ExpectPixel(column, 0, 1, 97, 97, 97);
    ExpectPixel(column, 0, 2, 255, 255, 255);
}

TEST(EnhanceText, IntoASeparateImageEqualsInPlace) {
    for (int h : {1, 2, 9}) {
        TestImage src(13, h, 3, 48);
        src.FillPattern(static_cast<unsigned>(h));
        const TestImage original = src;
        for (const unsigned char polarity : {static_cast<unsigned char>(0), static_cast<unsigned char>(1)}) {
            TestImage inPlace = src;
            ASSERT_EQ(ov::EnhanceText(inPlace.data(), inPlace.step, 13, h, polarity, 11), 0);
            TestImage apart(13, h, 3, 40, 3);
            ASSERT_EQ(ov::EnhanceTextInto(src.data(), src.step, apart.data(), apart.step, 13, h, polarity, 11), 0);
            EXPECT_EQ(src.bytes, original.bytes);
            for (int y = 0; y < h; ++y) {
                for (int i = 0; i < 39; ++i) ASSERT_EQ(apart.At(0, y)[i], inPlace.At(0, y)[i]) << y << "," << i;
                EXPECT_EQ(apart.At(0, y)[39], 3) << "filler";
            }
        }
    }
}

// The walk written plainly from its definition, one pixel at a time, for comparison on many frames.
void ReferenceWalk(TestImage& img, int polarity, int threshold) {
    const int w = img.width;
    const auto lum = [](const unsigned char* p) { return (p[0] + 2 * p[1] + p[2]) >> 2; };
    std::vector<int> above(static_cast<std::size_t>(w)), current(static_cast<std::size_t>(w));
    for (int x = 0; x < w; ++x) above[static_cast<std::size_t>(x)] = lum(img.At(x, 0));
    int e = 0;
    for (int y = 1; y < img.height; ++y) {
        int f = 0;
        for (int n = 0; n < w; ++n) {
            const int x = (y % 2 == 1) ? w - 1 - n : n;
            unsigned char* p = img.At(x, y);
            const int l = lum(p);
            e = e + (l - e) / 16;
            f = (e + above[static_cast<std::size_t>(x)]) >> 1;
            current[static_cast<std::size_t>(x)] = e;
            const int d = l - f;
            const bool flat = polarity == 0 ? d > -threshold : d < threshold;
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<unsigned char>(flat ? (polarity == 0 ? 255 : 0) : std::clamp(p[c] + d, 0, 255));
        }
        e = std::clamp(f + (polarity == 0 ? -2 * threshold : 2 * threshold), 0, 255);
        above = current;
    }
}

TEST(EnhanceText, AgreesWithThePlainWalkOnManyFrames) {
    unsigned seed = 1;
    for (int w = 1; w <= 17; w += 4)
        for (int h = 1; h <= 9; h += 2)
            for (int polarity : {0, 1})
                for (int threshold : {0, 5, 18, 100}) {
                    TestImage img(w, h, 3, 3 * w + 5);
                    img.FillPattern(seed++);
                    TestImage expected = img;
                    ReferenceWalk(expected, polarity, threshold);
                    ASSERT_EQ(ov::EnhanceText(img.data(), img.step, w, h, static_cast<unsigned char>(polarity),
                                              threshold),
                              0);
                    ASSERT_EQ(img.bytes, expected.bytes)
                        << w << "x" << h << " polarity " << polarity << " threshold " << threshold;
                }
}

}  // namespace
