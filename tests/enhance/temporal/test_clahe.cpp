// Clahe and its steps, on planes small enough to work by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "enhance/temporal/clahe.h"

namespace {

using Plane = std::vector<unsigned char>;

Plane Flat(int xres, int yres, unsigned char v) { return Plane(static_cast<size_t>(xres) * yres, v); }

TEST(ClaheTest, ErrorCodesLeaveThePlaneAlone) {
    struct Case {
        int xres, yres, min, max, nrX, nrY;
        double clip;
        int expected;
    };
    const Case cases[] = {
        {272, 256, 0, 255, 17, 16, 0.05, ov::kClaheTooManyX},
        {256, 272, 0, 255, 16, 17, 0.05, ov::kClaheTooManyY},
        {100, 256, 0, 255, 16, 16, 0.05, ov::kClaheXRes},
        {256, 100, 0, 255, 16, 16, 0.05, ov::kClaheYRes},
        {256, 256, 200, 100, 16, 16, 0.05, ov::kClaheLevels},
        {256, 256, 100, 100, 16, 16, 0.05, ov::kClaheLevels},
        {256, 256, 0, 255, 1, 16, 0.05, ov::kClaheTooFewRegions},
        {256, 256, 0, 255, 16, 1, 0.05, ov::kClaheTooFewRegions},
        // No region count of zero or below reaches a division.
        {256, 256, 0, 255, 0, 16, 0.05, ov::kClaheTooFewRegions},
        {256, 256, 0, 255, 16, -4, 0.05, ov::kClaheTooFewRegions},
        // The first failing test decides.
        {100, 100, 200, 100, 17, 17, 0.05, ov::kClaheTooManyX},
        {100, 100, 200, 100, 16, 16, 0.05, ov::kClaheXRes},
        // Clip factor 0: nothing to do.
        {256, 256, 0, 255, 16, 16, 0.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.xres << "x" << c.yres << " " << c.nrX << "x" << c.nrY);
        Plane plane(static_cast<size_t>(c.xres) * c.yres);
        for (size_t i = 0; i < plane.size(); ++i) plane[i] = static_cast<unsigned char>(i * 7);
        const Plane before = plane;
        EXPECT_EQ(ov::Clahe(plane.data(), c.xres, c.yres, static_cast<unsigned char>(c.min),
                            static_cast<unsigned char>(c.max), c.nrX, c.nrY, 128, c.clip),
                  c.expected);
        EXPECT_EQ(plane, before);
    }
}

TEST(ClaheTest, ClipLimit) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        int nrPixels;
        double clip;
        int expected;
    };
    const Case cases[] = {
        {1200, 0.05, 69},  // 640 x 480: M 10, 10 + 0.05 x 1190 = 69.5
        {1656, 0.05, 95},  // 720 x 576: M 13, 13 + 0.05 x 1643 = 95.15
        {1200, 1.0, 1200}, // no clipping
        {1200, 1e-9, 10},  // the flat histogram's height
        {4, 1.0, 4},
        {16, 0.05, 1},     // M 1, 1.75
        // Factors that could never be met or would overflow: the whole count.
        {1200, -0.5, 1200},
        {1200, -1e-12, 1200},
        {1200, nan, 1200},
        {1200, inf, 1200},
        {1200, -inf, 1200},
        {1200, 1e300, 1200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nrPixels << " " << c.clip);
        EXPECT_EQ(ov::ClaheClipLimit(c.nrPixels, 128, c.clip), c.expected);
    }
}

TEST(ClaheTest, MakeLut) {
    unsigned char lut[256];
    ov::ClaheMakeLut(lut, 0, 255, 128);  // bin size 2
    for (int i = 0; i < 256; ++i) ASSERT_EQ(lut[i], i / 2);

    ov::ClaheMakeLut(lut, 10, 20, 4);  // bin size 10 / 4 + 1 = 3
    const int expected[][2] = {{0, 0}, {9, 0}, {10, 0}, {12, 0}, {13, 1}, {15, 1}, {16, 2}, {18, 2}, {19, 3}, {20, 3}, {255, 3}};
    for (const auto& e : expected) EXPECT_EQ(lut[e[0]], e[1]) << "level " << e[0];
}

TEST(ClaheTest, ClipHistogram) {
    struct Case {
        std::vector<uint32_t> counts;
        uint32_t limit;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        // excess 6, increment 1; the sweep then places 3 from bin 0 with step 1.
        {{10, 0, 1, 1}, 4, {4, 2, 3, 3}},
        {{0, 0, 0, 8}, 2, {2, 2, 2, 2}},
        // increment 0: step 2 from bin 0 (bins 0, 2), then step 4 from bin 1.
        {{5, 2, 0, 1}, 3, {3, 3, 1, 1}},
        // increment 2, upper 3: bin 1 (4) is only topped up to the limit.
        {{15, 4, 1, 0}, 5, {5, 5, 5, 5}},
        // Nothing above the limit.
        {{1, 2, 3, 4}, 4, {1, 2, 3, 4}},
        // No room for the excess: stops with every bin at the limit.
        {{8, 0, 0, 0}, 1, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> h = c.counts;
        ov::ClaheClipHistogram(h.data(), static_cast<int>(h.size()), c.limit);
        EXPECT_EQ(h, c.expected);
    }
}

TEST(ClaheTest, MapHistogram) {
    std::vector<uint32_t> h = {1, 1, 1, 1};
    ov::ClaheMapHistogram(h.data(), 0, 255, 4, 4);  // scale 63.75
    EXPECT_EQ(h, (std::vector<uint32_t>{63, 127, 191, 255}));
    h = {1, 1, 1, 1};
    ov::ClaheMapHistogram(h.data(), 10, 20, 4, 4);  // 10 + s x 2.5
    EXPECT_EQ(h, (std::vector<uint32_t>{12, 15, 17, 20}));
    h = {0, 3, 0, 1};
    ov::ClaheMapHistogram(h.data(), 0, 255, 4, 4);
    EXPECT_EQ(h, (std::vector<uint32_t>{0, 191, 191, 255}));
}

TEST(ClaheTest, FlatPlanesStayFlat) {
    struct Case {
        int xres, yres;
        unsigned char level;
        double clip;
        int limit;
        int expected;
    };
    const Case cases[] = {
        // 4 x 4 regions, N 16, limit 1: the pile in the level's bin keeps 1, the other 15 go to
        // bins 0, 8, ..., 120 (step 128 / 15 = 8), skipping the level's own.
        {64, 64, 128, 0.05, 1, 143},  // bin 64: 8 spread bins below + 1: 9 x 255 / 16
        {64, 64, 0, 0.05, 1, 15},     // bin 0: 1 x 255 / 16
        {64, 64, 255, 0.05, 1, 255},
        {64, 64, 128, 1.0, 16, 255},  // no clipping: the whole count at the level
        // 40 x 30 regions, N 1200, limit 69: increment 8, then 115 more from bin 0 with step 1;
        // bin 64 sums 64 x 9 + 69 = 645, and 645 x 0.2125 = 137.06.
        {640, 480, 128, 0.05, 69, 137},
        {640, 480, 0, 0.05, 69, 14},  // bin 0: 69 x 0.2125 = 14.66
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.xres << "x" << c.yres << " level " << int(c.level));
        Plane plane = Flat(c.xres, c.yres, c.level);
        EXPECT_EQ(ov::Clahe(plane.data(), c.xres, c.yres, 0, 255, 16, 16, 128, c.clip), c.limit);
        EXPECT_EQ(plane, Flat(c.xres, c.yres, static_cast<unsigned char>(c.expected)));
    }
}

TEST(ClaheTest, SmallPlanesWorkedByHand) {
    // 2 x 2 regions of 2 x 2 samples, bins of 2 levels, no clipping (limit N = 4). Each region
    // holds four bins, mapped to 63, 127, 191, 255 (s x 255 / 4) from its lowest one on, 0 below.
    // Blocks: row 0 and column 0 (1 sample) see one region; rows 1 - 2 and columns 1 - 2 blend
    // two (weights 2:0 then 1:1, divided by the block's area); row 3 and column 3 see one again.
    struct Case {
        const char* name;
        std::vector<unsigned char> plane, expected;
    };
    const Case cases[] = {
        {"ramp 16 x (4y + x)",
         {0, 16, 32, 48, 64, 80, 96, 112, 128, 144, 160, 176, 192, 208, 224, 240},
         {
             63, 127, 95, 127,    // column 2: bin 16, (127 + 63) / 2
             191, 255, 223, 255,  // column 2: bin 48, 2 x (255 + 191) / 4
             159, 191, 175, 191,  // column 2: bin 80, (255 + 255 + 127 + 63) / 4
             191, 255, 223, 255,  // column 2: bin 112, (255 + 191) / 2
         }},
        {"four clusters",
         {0, 2, 100, 102, 4, 6, 104, 106, 200, 202, 50, 52, 204, 206, 54, 56},
         {
             63, 127, 159, 127,   // column 2: (255 + 63) / 2
             191, 255, 223, 255,
             159, 191, 79, 63,    // column 2: (255 + 0 + 0 + 63) / 4 = 79.5
             191, 255, 95, 255,   // column 2: (0 + 191) / 2
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Plane plane = c.plane;
        EXPECT_EQ(ov::Clahe(plane.data(), 4, 4, 0, 255, 2, 2, 128, 1.0), 4);
        EXPECT_EQ(plane, c.expected);
    }
}

TEST(ClaheTest, OddRegionSizesMapEverySample) {
    // Regions of 3 x 3: the last block row and column take the remainder of the half regions.
    Plane plane = Flat(6, 6, 128);
    EXPECT_EQ(ov::Clahe(plane.data(), 6, 6, 0, 255, 2, 2, 128, 1.0), 9);
    EXPECT_EQ(plane, Flat(6, 6, 255));
}

TEST(ClaheTest, UnusableClipFactorsEqualiseWithoutClipping) {
    Plane source(128 * 64);
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<unsigned char>((i % 128) / 4 + (i / 128));
    Plane reference = source;
    const int n = 8 * 4;
    ASSERT_EQ(ov::Clahe(reference.data(), 128, 64, 0, 255, 16, 16, 128, 1.0), n);
    for (double clip : {-0.5, -1e-9, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(clip);
        Plane plane = source;
        EXPECT_EQ(ov::Clahe(plane.data(), 128, 64, 0, 255, 16, 16, 128, clip), n);
        EXPECT_EQ(plane, reference);
    }
}

TEST(ClaheTest, ASmallerClipLimitLowersTheSpread) {
    // A dim, low-contrast gradient with a little texture.
    Plane source(256 * 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) source[y * 256 + x] = static_cast<unsigned char>(100 + (x + y) / 32 + ((x ^ y) & 3));
    auto spread = [](const Plane& p) {
        double mean = 0, sq = 0;
        for (unsigned char v : p) mean += v;
        mean /= static_cast<double>(p.size());
        for (unsigned char v : p) sq += (v - mean) * (v - mean);
        return std::sqrt(sq / static_cast<double>(p.size()));
    };
    double previous = 0;
    for (double clip : {0.001, 0.02, 0.1, 1.0}) {
        Plane plane = source;
        ASSERT_GT(ov::Clahe(plane.data(), 256, 256, 0, 255, 16, 16, 128, clip), 0);
        const double s = spread(plane);
        EXPECT_GT(s, previous) << "clip " << clip;
        previous = s;
    }
    EXPECT_GT(previous, spread(source));
}

}  // namespace
