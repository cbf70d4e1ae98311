#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/enhance/tone/test_image.h"
#include "enhance/text/text.h"

namespace {

using ovtest::ExpectPixel;
using ovtest::Grey;
using ovtest::TestImage;


// Level 50: gain 0.125. Row 0 gives a = m = (b1 + b2) >> 1 = 100, 130, 60. Row 1 backward:
//   x2 grey 180:    e 0 + trunc(22.5) = 22,   shift 180 - 22 - 60 + 128 = 226: 255;
//   x1 grey 80:     e 22 + trunc(7.25) = 29,  shift 80 - 29 - 130 + 128 = 49: 129;
//   x0 (10,200,40): m 120, e 29 + trunc(11.375) = 40, shift 120 - 40 - 100 + 128 = 108.
// Row 2 forward, e running on, a = row 1's estimates 40, 29, 22:
//   x0 grey 100:    e 40 + trunc(7.5) = 47,   shift 100 - 47 - 40 + 128 = 141: 241;
//   x1 (50,60,70):  m 65, e 47 + trunc(2.25) = 49, shift 65 - 49 - 29 + 128 = 115;
//   x2 grey 250:    e 49 + trunc(25.125) = 74, shift 250 - 74 - 22 + 128 = 282: 255.
TEST(EnhanceRelief, FixtureWorkedByHand) {
    TestImage img(3, 3, 3);
    Grey(img, 0, 0, 100);
    img.Set(1, 0, {100, 120, 140});
    Grey(img, 2, 0, 60);
    img.Set(0, 1, {10, 200, 40});
    Grey(img, 1, 1, 80);
    Grey(img, 2, 1, 180);
    Grey(img, 0, 2, 100);
    img.Set(1, 2, {50, 60, 70});
    Grey(img, 2, 2, 250);
    ASSERT_EQ(ov::EnhanceRelief(img.data(), img.step, 3, 3, 50), 0);
    ExpectPixel(img, 1, 0, 100, 120, 140);
    ExpectPixel(img, 2, 1, 255, 255, 255);
    ExpectPixel(img, 1, 1, 129, 129, 129);
    ExpectPixel(img, 0, 1, 118, 255, 148);
    ExpectPixel(img, 0, 2, 241, 241, 241);
    ExpectPixel(img, 1, 2, 165, 175, 185);
    ExpectPixel(img, 2, 2, 255, 255, 255);
}

TEST(EnhanceRelief, LevelZeroAddsMPlus128FromRowTwoOn) {
    // Gain 0: e stays 0; row 1 pairs with row 0's m (10, 200), later rows with 0.
    TestImage img(2, 3, 3);
    Grey(img, 0, 0, 10);
    Grey(img, 1, 0, 200);
    Grey(img, 0, 1, 60);           // 60 + 60 - 10 + 128 = 238
    img.Set(1, 1, {20, 30, 50});   // m 40: shift 40 - 200 + 128 = -32
    Grey(img, 0, 2, 1);            // 1 + 1 + 128 = 130
    Grey(img, 1, 2, 200);          // far above 255
    ASSERT_EQ(ov::EnhanceRelief(img.data(), img.step, 2, 3, 0), 0);
    ExpectPixel(img, 0, 1, 238, 238, 238);
    ExpectPixel(img, 1, 1, 0, 0, 18);
    ExpectPixel(img, 0, 2, 130, 130, 130);
    ExpectPixel(img, 1, 2, 255, 255, 255);
}

TEST(EnhanceRelief, GainInDoublePrecision) {
    // Level 10: gain 0.025 and 0.025 x 40 = 1 exactly; a float gain falls short and gives 0.
    // e = 1, shift 40 - 1 - 0 + 128 = 167.
    TestImage img(1, 2, 3);
    Grey(img, 0, 1, 40);
    ASSERT_EQ(ov::EnhanceRelief(img.data(), img.step, 1, 2, 10), 0);
    ExpectPixel(img, 0, 1, 207, 207, 207);
}

TEST(EnhanceRelief, LevelsBeyondTheRangeActAsItsEnds) {
    TestImage base(17, 9, 3, 64);
    base.FillPattern(5);
    const struct {
        int level;
        int sameAs;
    } rows[] = {{401, 400}, {100000, 400}, {-1, 0}, {-100000, 0}};
    for (const auto& r : rows) {
        TestImage a = base;
        TestImage b = base;
        ASSERT_EQ(ov::EnhanceRelief(a.data(), a.step, 17, 9, r.level), 0);
        ASSERT_EQ(ov::EnhanceRelief(b.data(), b.step, 17, 9, r.sameAs), 0);
        EXPECT_EQ(a.bytes, b.bytes) << "level " << r.level;
    }
}

TEST(EnhanceRelief, SingleRowIsUnchanged) {
    TestImage row(5, 1, 3);
    row.FillPattern(2);
    const TestImage before = row;
    EXPECT_EQ(ov::EnhanceRelief(row.data(), row.step, 5, 1, 50), 0);
    EXPECT_EQ(row.bytes, before.bytes);
}

// The relief walk written plainly from its definition, for comparison on many frames.
void ReferenceRelief(TestImage& img, int level) {
    const int w = img.width;
    const double gain = level * 0.125 * 0.02;
    const auto m = [](const unsigned char* p) { return (p[1] + p[2]) >> 1; };
    std::vector<int> above(static_cast<std::size_t>(w)), current(static_cast<std::size_t>(w));
    for (int x = 0; x < w; ++x) above[static_cast<std::size_t>(x)] = m(img.At(x, 0));
    int e = 0;
    for (int y = 1; y < img.height; ++y) {
        for (int n = 0; n < w; ++n) {
            const int x = (y % 2 == 1) ? w - 1 - n : n;
            unsigned char* p = img.At(x, y);
            const int mm = m(p);
            e = e + static_cast<int>(gain * (mm - e));
            const int k = 2 * mm - e - above[static_cast<std::size_t>(x)];
            current[static_cast<std::size_t>(x)] = e;
            for (int c = 0; c < 3; ++c) p[c] = static_cast<unsigned char>(std::clamp(p[c] - mm + k + 128, 0, 255));
        }
        above = current;
    }
}

TEST(EnhanceRelief, AgreesWithThePlainWalkOnManyFrames) {
    unsigned seed = 100;
    for (int w = 1; w <= 17; w += 4)
        for (int h = 1; h <= 9; h += 2)
            for (int level : {0, 1, 10, 37, 50, 80, 100}) {
                TestImage img(w, h, 3, 3 * w + 2);
                img.FillPattern(seed++);
                TestImage expected = img;
                ReferenceRelief(expected, level);
                ASSERT_EQ(ov::EnhanceRelief(img.data(), img.step, w, h, level), 0);
                ASSERT_EQ(img.bytes, expected.bytes) << w << "x" << h << " level " << level;
            }
}

}  // namespace
