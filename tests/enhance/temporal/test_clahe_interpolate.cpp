// The CLAHE blend over level tables, scalar and AVX2, against the blend over bins with a
// truncating division, bit for bit.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "enhance/temporal/clahe.h"

namespace {

// The fill for the plane outside the block. Comparing whole planes then catches any write beside
// the block.
constexpr unsigned char kOutside = 0x5A;

struct Blend {
    // The block's width and height in samples.
    int subX, subY;
};

// A block inside a larger plane, so that any write beside the block shows.
struct Scene {
    // The block sits at (5, 1) in a plane 11 columns wider and 2 rows taller. That leaves 5
    // outside columns on the left, 6 on the right, and one row above and below.
    Scene(int subX, int subY, uint32_t seed)
        : width(subX + 11), height(subY + 2), plane(static_cast<size_t>(width) * height, kOutside) {
        // A seeded generator makes scenes built with the same seed identical in plane, maps and
        // levels.
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> level(0, 255);
        for (int y = 0; y < subY; ++y)
            for (int x = 0; x < subX; ++x) At(x, y)[0] = static_cast<unsigned char>(level(rng));
        for (auto& m : maps)
            for (auto& v : m) v = static_cast<uint32_t>(level(rng));  // any mapping, not only rising ones
        // With range 0 to 255 and 128 bins, each level v goes to bin v / 2.
        ov::ClaheMakeLut(lut, 0, 255, 128);
        // Each level table composes the bin lookup with its region's mapping. For example, level
        // 37 goes to bin 18 and so gets maps[r][18].
        for (int r = 0; r < 4; ++r)
            for (int v = 0; v < 256; ++v) levels[r][v] = static_cast<unsigned char>(maps[r][lut[v]]);
    }
    // (x, y) is shifted by the block's offset of 5 columns and 1 row.
    unsigned char* At(int x, int y) { return plane.data() + static_cast<ptrdiff_t>(y + 1) * width + 5 + x; }

    int width, height;
    std::vector<unsigned char> plane;
    // Four region mappings of 128 bins each, as passed to ClaheInterpolate.
    uint32_t maps[4][128];
    // The same mappings spread over all 256 levels, as passed to the level-table blends.
    unsigned char levels[4][256];
    unsigned char lut[256];
};

// The sizes include 1x1, odd widths and heights, 256 and 257 columns, and a tall 13x700 block.
const Blend kBlends[] = {
    {1, 1},   {7, 3},   {8, 1},    {9, 2},    {20, 15},  {40, 30},  {23, 18},  {46, 36},  {60, 34},
    {120, 68}, {120, 100}, {256, 32}, {257, 4}, {300, 30}, {13, 700}, {2, 2},    {16, 16},  {64, 32},
};

TEST(ClaheInterpolateTest, LevelTablesMatchTheBinBlend) {
    uint32_t seed = 1;
    for (const Blend& b : kBlends) {
        SCOPED_TRACE(testing::Message() << b.subX << "x" << b.subY);
        // All three scenes share one seed, so they start byte for byte the same.
        Scene reference(b.subX, b.subY, seed), scalar(b.subX, b.subY, seed), avx2(b.subX, b.subY, seed);
        ++seed;
        ov::ClaheInterpolate(reference.At(0, 0), reference.width, reference.maps[0], reference.maps[1],
                             reference.maps[2], reference.maps[3], b.subX, b.subY, reference.lut);
        ov::ClaheInterpolateLevels(scalar.At(0, 0), scalar.width, scalar.levels[0], scalar.levels[1],
                                   scalar.levels[2], scalar.levels[3], b.subX, b.subY);
        // The whole plane is compared, so the outside bytes must still be kOutside as well as the
        // block matching.
        EXPECT_EQ(scalar.plane, reference.plane);
        // On a machine without AVX2, only the scalar path is checked.
        if (ov::ClaheAvx2Available()) {
            ov::ClaheInterpolateLevelsAvx2(avx2.At(0, 0), avx2.width, avx2.levels[0], avx2.levels[1], avx2.levels[2],
                                           avx2.levels[3], b.subX, b.subY);
            EXPECT_EQ(avx2.plane, reference.plane);
        }
    }
}

TEST(ClaheInterpolateTest, ExtremeMappingsAtTheQuotientLimit) {
    // All mappings 255 or alternating 0 / 255: the largest sums, quotients on or near integers.
    for (const Blend& b : {Blend{128, 64}, Blend{120, 68}, Blend{97, 84}, Blend{256, 32}}) {
        // Pattern 0 sets every mapping to 255. Patterns 1 and 2 alternate 0 and 255 across bins,
        // with the phase shifted by region, so neighbouring regions disagree at each bin.
        for (int pattern = 0; pattern < 3; ++pattern) {
            SCOPED_TRACE(testing::Message() << b.subX << "x" << b.subY << " pattern " << pattern);
            Scene reference(b.subX, b.subY, 99), avx2(b.subX, b.subY, 99), scalar(b.subX, b.subY, 99);
            // The random maps from the constructor are overwritten the same way in all three
            // scenes.
            for (Scene* s : {&reference, &avx2, &scalar}) {
                for (int r = 0; r < 4; ++r)
                    for (int bin = 0; bin < 128; ++bin)
                        s->maps[r][bin] = pattern == 0 ? 255u : ((bin + r + pattern) % 2 ? 255u : 0u);
                // The level tables must be rebuilt, because the constructor derived them from the
                // maps that were just replaced.
                for (int r = 0; r < 4; ++r)
                    for (int v = 0; v < 256; ++v) s->levels[r][v] = static_cast<unsigned char>(s->maps[r][s->lut[v]]);
            }
            ov::ClaheInterpolate(reference.At(0, 0), reference.width, reference.maps[0], reference.maps[1],
                                 reference.maps[2], reference.maps[3], b.subX, b.subY, reference.lut);
            ov::ClaheInterpolateLevels(scalar.At(0, 0), scalar.width, scalar.levels[0], scalar.levels[1],
                                       scalar.levels[2], scalar.levels[3], b.subX, b.subY);
            EXPECT_EQ(scalar.plane, reference.plane);
            if (ov::ClaheAvx2Available()) {
                ov::ClaheInterpolateLevelsAvx2(avx2.At(0, 0), avx2.width, avx2.levels[0], avx2.levels[1],
                                               avx2.levels[2], avx2.levels[3], b.subX, b.subY);
                EXPECT_EQ(avx2.plane, reference.plane);
            }
        }
    }
}

}  // namespace
