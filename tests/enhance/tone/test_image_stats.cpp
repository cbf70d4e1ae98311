/*
 * Checks the tone statistics functions against values worked out by hand. ComputeImageStats gets
 * images built by Uniform, Ringed and Plane100, and must return the low and high points, the mean,
 * the dark-background flag and a 256-level histogram of shares. RegionHistogram must count only
 * the bytes inside a given rectangle. The expected totals fit a margin of width / 20 and height /
 * 20 samples left out on each side; for 640 x 480 colour that is 576 x 432 x 3 = 746496.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "tests/enhance/tone/test_image.h"
#include "enhance/tone/tone.h"

namespace {

using ovtest::TestImage;

// Tight rows (step 0) with every byte at `level`, so the counted region holds a single level.
TestImage Uniform(int w, int h, int channels, int level) {
    return TestImage(w, h, channels, 0, static_cast<unsigned char>(level));
}

// A plane of `level` with a ring of `ring` samples at 0 around it.
TestImage Ringed(int size, int ring, int level) {
    // Zero-filled first, so only the inner square from `ring` to size - ring - 1 gets `level`;
    // Ringed(19, 1, 200) leaves 361 - 17 x 17 = 72 zeros.
    TestImage img(size, size, 1, 0, 0);
    for (int y = ring; y < size - ring; ++y)
        for (int x = ring; x < size - ring; ++x) *img.At(x, y) = static_cast<unsigned char>(level);
    return img;
}

// 100 samples, no margin: `counts` of each level, row by row, the rest 128.
TestImage Plane100(std::map<int, int> counts) {
    // Filled with 128 first; std::map gives the levels in ascending order, so the lowest level
    // takes the first samples of row 0.
    TestImage img(10, 10, 1, 0, 128);
    int i = 0;
    for (const auto& [level, n] : counts)
        for (int k = 0; k < n; ++k, ++i) img.data()[i] = static_cast<unsigned char>(level);
    return img;
}

// One table row: the builder, the expected outputs, and the histogram as raw counts that the loop
// turns into shares by dividing by total.
struct StatsCase {
    std::string name;
    std::function<TestImage()> make;
    int low;
    int high;
    double mean;
    int dark;
    std::map<int, long> histogram;  // level -> count over the counted bytes
    long total;
};

TEST(ComputeImageStats, TableOfCases) {
    const std::vector<StatsCase> cases = {
        // 20 x 20 has margins of 1: 18 x 18 pixels of 3 bytes are counted.
        {"uniform 100 raises the high point", [] { return Uniform(20, 20, 3, 100); }, 100, 110, 100.0, 1,
         {{100, 972}}, 972},
        {"uniform 250 lowers the low point", [] { return Uniform(20, 20, 3, 250); }, 240, 250, 250.0, 0,
         {{250, 972}}, 972},
        {"uniform 0", [] { return Uniform(20, 20, 3, 0); }, 0, 10, 0.0, 1, {{0, 972}}, 972},
        // 2 samples of 100 are exactly 2 %, which is not past the point; the third sample is.
        {"2 % points", [] { return Plane100({{10, 2}, {20, 1}, {240, 1}, {250, 2}}); }, 20, 240, 12812.0 / 100, 1,
         {{10, 2}, {20, 1}, {128, 94}, {240, 1}, {250, 2}}, 100},
        {"exactly 2 % does not pass", [] { return Plane100({{10, 2}}); }, 128, 138, 12564.0 / 100, 1,
         {{10, 2}, {128, 98}}, 100},
        // 40 x 40 has margins of 2: the ring of 0 lies outside, 36 x 36 = 1296 samples count.
        {"outlier below 2 % inside the margins",
         [] {
             TestImage img = Ringed(40, 2, 100);
             *img.At(20, 20) = 255;
             return img;
         },
         100, 110, (1295.0 * 100 + 255) / 1296, 1, {{100, 1295}, {255, 1}}, 1296},
        {"outliers above 2 % inside the margins",
         [] {
             TestImage img = Ringed(40, 2, 100);
             for (int x = 2; x < 32; ++x) *img.At(x, 2) = 255;
             return img;
         },
         100, 255, 134250.0 / 1296, 1, {{100, 1266}, {255, 30}}, 1296},
        {"19 x 19 has no margin", [] { return Ringed(19, 1, 200); }, 0, 200, 57800.0 / 361, 0,
         {{0, 72}, {200, 289}}, 361},
        {"20 x 20 leaves a ring of 1 out", [] { return Ringed(20, 1, 200); }, 200, 210, 200.0, 1, {{200, 324}},
         324},
        // Sizes at which a reciprocal 1 / total does not multiply back to 1.
        {"640 x 480 colour", [] { return Uniform(640, 480, 3, 100); }, 100, 110, 100.0, 1, {{100, 746496}},
         746496},
        {"1920 x 1080 colour", [] { return Uniform(1920, 1080, 3, 100); }, 100, 110, 100.0, 1,
         {{100, 5038848}}, 5038848},
        {"720 x 576 plane", [] { return Uniform(720, 576, 1, 100); }, 100, 110, 100.0, 1, {{100, 336960}},
         336960},
    };
    for (const StatsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TestImage img = c.make();
        ov::ImageStats s{};
        ov::ComputeImageStats(img.data(), img.step, img.width, img.height, &s, img.channels);
        EXPECT_EQ(s.lowPoint, c.low);
        EXPECT_EQ(s.highPoint, c.high);
        EXPECT_DOUBLE_EQ(s.mean, c.mean);
        EXPECT_EQ(s.darkBackground, c.dark);
        double sum = 0;
        for (int v = 0; v < 256; ++v) {
            const auto it = c.histogram.find(v);
            const double expected = it == c.histogram.end() ? 0.0 : static_cast<double>(it->second) / static_cast<double>(c.total);
            // The check is exact, with no tolerance, so each share must come out as count / total
            // bit for bit; at the large sizes a product count x (1 / total) can differ in the last
            // bit.
            EXPECT_EQ(s.histogram[v], expected) << "level " << v;
            sum += s.histogram[v];
        }
        // The 256 additions round, so the sum only has to be 1 within a few ulps.
        EXPECT_DOUBLE_EQ(sum, 1.0);
    }
}

// Widths 1 and 7 and heights 1 and 3 leave no margin, so every byte counts; the share must still
// be exactly 1.0 and the mean exactly 77.0.
TEST(ComputeImageStats, UniformFramesHaveExactMean) {
    // Whatever the size, a uniform frame's share is 1 and its mean its level.
    for (int w : {1, 7, 640, 720, 1920})
        for (int h : {1, 3, 480, 576}) {
            const TestImage img = Uniform(w, h, 3, 77);
            ov::ImageStats s{};
            ov::ComputeImageStats(img.data(), img.step, w, h, &s, 3);
            EXPECT_EQ(s.histogram[77], 1.0) << w << "x" << h;
            EXPECT_EQ(s.mean, 77.0) << w << "x" << h;
        }
}

// The region at (1, 1), 2 x 2 pixels, covers 12 bytes, and the three channels of a pixel share one
// histogram; level 10 appears once in (1, 1), three times in (2, 1) and once in (2, 2), which
// gives 5 / 12.
TEST(RegionHistogram, CountsAllBytesOfTheRegionAlike) {
    TestImage img(4, 3, 3, 16, 9);  // filler bytes 9 must not count
    img.FillPixels(0);
    img.Set(1, 1, {10, 20, 30});
    img.Set(2, 1, {10, 10, 10});
    img.Set(1, 2, {30, 30, 200});
    img.Set(2, 2, {200, 10, 0});
    double h[256];
    ov::RegionHistogram(img.data(), img.step, 1, 1, 2, 2, h, 3);
    EXPECT_DOUBLE_EQ(h[10], 5.0 / 12);
    EXPECT_DOUBLE_EQ(h[20], 1.0 / 12);
    EXPECT_DOUBLE_EQ(h[30], 3.0 / 12);
    EXPECT_DOUBLE_EQ(h[200], 2.0 / 12);
    EXPECT_DOUBLE_EQ(h[0], 1.0 / 12);
    EXPECT_EQ(h[9], 0.0);
}

// Starting at column 1 and three wide over both rows, the region holds 6 samples: five of 50 and
// the 60 at (3, 0); the 250 at (4, 1) and the filler 7 must both stay at 0.
TEST(RegionHistogram, PlaneRegionInsideAWiderPlane) {
    TestImage img(6, 2, 1, 8, 7);
    img.FillPixels(50);
    *img.At(3, 0) = 60;
    *img.At(4, 1) = 250;  // outside the region
    double h[256];
    ov::RegionHistogram(img.data(), img.step, 1, 0, 3, 2, h, 1);
    EXPECT_DOUBLE_EQ(h[50], 5.0 / 6);
    EXPECT_DOUBLE_EQ(h[60], 1.0 / 6);
    EXPECT_EQ(h[250], 0.0);
    EXPECT_EQ(h[7], 0.0);
}

}  // namespace
