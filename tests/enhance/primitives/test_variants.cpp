// Every vectorised kernel table against the scalar reference, bit for bit, at even and odd
// sizes, and rows longer than the kernels' chunk.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "tests/enhance/primitives/image_fixture.h"
#include "enhance/primitives/kernels.h"
#include "enhance/primitives/primitives.h"
#include "include/ov/cpu_features.h"

namespace {

using ovtest::Buffer;
using ov::Kernels;

// Pairs a kernel table with the name printed in failure messages; the table is only pointed to,
// never owned.
struct Variant {
    const char* name;
    const Kernels* table;
};

// The SSE2 table is listed on every build. AVX2 is added only on x86 builds where cpuHas reports
// it, so the tests never call AVX2 code on a machine without it.
std::vector<Variant> Variants() {
    std::vector<Variant> v = {{"sse2", &ov::sse2::Table()}};
#if defined(__x86_64__) || defined(__i386__)
    if (ov::cpuHas(ov::CpuFeature::Avx2)) v.push_back({"avx2", &ov::avx2::Table()});
#endif
    return v;
}

// Widths run from one pixel to over a thousand and mix even and odd values, so each kernel's
// full-chunk loop and its leftover tail both run and are compared.
const ovtest::Size kSizes[] = {{1, 1}, {2, 2}, {7, 3}, {64, 5}, {65, 4}, {401, 3}, {1030, 2}};

// Random bytes, or only 0 and 255 to hit every clamp.
void Fill(Buffer& b, std::uint32_t seed, bool extremes) {
    // With extremes set, each random byte becomes 0 or 255 by its low bit, so roughly half the
    // samples sit at each end and every saturating step is reached.
    b.randomise(seed);
    if (extremes)
        for (auto& v : b.bytes) v = (v & 1) ? 255 : 0;
}

using Filter = void (*)(const ov::u8*, std::ptrdiff_t, ov::u8*, std::ptrdiff_t, int, int, int);

// The pointer to member picks the same slot in any Kernels table. Margin is how far the kernel
// reads past the output on each side: 1 for the 3x3 kernels and 2 for laplace55.
struct FilterCase {
    const char* name;
    Filter Kernels::*kernel;
    int margin;
};

TEST(Variants, NeighbourhoodKernelsMatchReference) {
    const FilterCase cases[] = {{"median", &Kernels::median3x3, 1}, {"dilate", &Kernels::dilate3x3, 1},
                                {"erode", &Kernels::erode3x3, 1},   {"sharpen", &Kernels::sharpen, 1},
                                {"laplace33", &Kernels::laplace33, 1}, {"laplace55", &Kernels::laplace55, 2}};
    // Each case takes the next seed, so every case gets different data, yet reruns reproduce the
    // same bytes.
    std::uint32_t seed = 500;
    for (const Variant& v : Variants()) {
        for (const FilterCase& c : cases) {
            for (int channels : {1, 3}) {
                for (const auto& size : kSizes) {
                    for (bool extremes : {false, true}) {
                        // The source is larger by the margin on every side, and the kernels get
                        // src.at(margin, margin), so their reads outside the output area stay
                        // inside the buffer.
                        Buffer src(size.width + 2 * c.margin, size.height + 2 * c.margin, channels, 3);
                        Fill(src, seed++, extremes);
                        // ref is a copy of ours, so both start byte for byte the same. Comparing
                        // the whole byte vectors then also catches a write outside the output rows
                        // by only one of the two kernels.
                        Buffer ours(size.width, size.height, channels, 2), ref = ours;
                        // n is the row length in bytes, not pixels. For example, 65 pixels with 3
                        // channels gives n = 195, and the channel count is passed as well.
                        const int n = size.width * channels;
                        (v.table->*c.kernel)(src.at(c.margin, c.margin), src.step, ours.at(0, 0), ours.step, n,
                                             size.height, channels);
                        (ov::ReferenceKernels().*c.kernel)(src.at(c.margin, c.margin), src.step, ref.at(0, 0), ref.step,
                                                           n, size.height, channels);
                        // ASSERT stops the test at the first mismatch, so the message names only
                        // the first failing variant, kernel, channel count and size.
                        ASSERT_EQ(ours.bytes, ref.bytes) << v.name << " " << c.name << " channels " << channels
                                                         << " " << size.width << "x" << size.height;
                    }
                }
            }
        }
    }
}

// The three planes are stacked in one buffer three image heights tall: Y starts at row 0, U at row
// height and V at row 2 x height, all with the same step.
TEST(Variants, ColourPlaneKernelsMatchReference) {
    std::uint32_t seed = 900;
    for (const Variant& v : Variants()) {
        for (const auto& size : kSizes) {
            Buffer src(size.width, size.height, 3, 4);
            src.randomise(seed++);
            Buffer planesOurs(size.width, 3 * size.height, 1, 3), planesRef = planesOurs;
            // Both plane buffers have the same shape, so one step serves both calls.
            const int ps = planesOurs.step;
            auto split = [&](const Kernels& k, Buffer& p) {
                k.splitYuv(src.at(0, 0), src.step, p.at(0, 0), p.at(0, size.height), p.at(0, 2 * size.height), ps,
                           size.width, size.height);
            };
            split(*v.table, planesOurs);
            split(ov::ReferenceKernels(), planesRef);
            ASSERT_EQ(planesOurs.bytes, planesRef.bytes) << v.name << " split " << size.width << "x" << size.height;
            // Merge random planes: every clamp of the inverse is reached.
            planesRef.randomise(seed++);
            // Both merges read the same randomised reference planes, so only the kernels differ.
            Buffer ours(size.width, size.height, 3, 2), ref = ours;
            auto merge = [&](const Kernels& k, Buffer& out) {
                k.mergeYuv(planesRef.at(0, 0), planesRef.at(0, size.height), planesRef.at(0, 2 * size.height), ps,
                           out.at(0, 0), out.step, size.width, size.height);
            };
            merge(*v.table, ours);
            merge(ov::ReferenceKernels(), ref);
            ASSERT_EQ(ours.bytes, ref.bytes) << v.name << " merge " << size.width << "x" << size.height;
        }
    }
}

// The masks include 1x1, anchors at far corners, and a 255-wide single row that is longer than
// many of the image widths.
TEST(Variants, BoxMeanMatchesReference) {
    struct Mask {
        int width, height, anchorX, anchorY;
    };
    const Mask masks[] = {{5, 5, 2, 2}, {1, 1, 0, 0}, {3, 7, 0, 6}, {8, 2, 7, 1}, {17, 13, 3, 9}, {255, 1, 100, 0}};
    std::uint32_t seed = 1300;
    for (const Variant& v : Variants()) {
        for (const Mask& m : masks) {
            for (const auto& size : kSizes) {
                for (bool extremes : {false, true}) {
                    // The source grows by mask - 1 in each direction, and the kernel gets
                    // src.at(anchorX, anchorY). For the 3x7 mask anchored at (0, 6), the window of
                    // output pixel (0, 0) therefore covers source rows 0 to 6.
                    Buffer src(size.width + m.width - 1, size.height + m.height - 1, 1, 3);
                    Fill(src, seed++, extremes);
                    Buffer ours(size.width, size.height, 1, 2), ref = ours;
                    // The vector boxMean returns a bool saying whether it took the mask. Every
                    // mask here must be accepted, whereas the reference is called without a result
                    // check.
                    ASSERT_TRUE(v.table->boxMean(src.at(m.anchorX, m.anchorY), src.step, ours.at(0, 0), ours.step,
                                                 size.width, size.height, m.width, m.height, m.anchorX, m.anchorY));
                    ov::BoxMeanReference(src.at(m.anchorX, m.anchorY), src.step, ref.at(0, 0), ref.step, size.width,
                                         size.height, m.width, m.height, m.anchorX, m.anchorY);
                    ASSERT_EQ(ours.bytes, ref.bytes) << v.name << " mask " << m.width << "x" << m.height << " "
                                                     << size.width << "x" << size.height;
                }
            }
        }
    }
}

// Sums too large for exact float arithmetic are left to the reference.
TEST(Variants, BoxMeanDeclinesHugeMasks) {
    // A 300x300 plane of 255 with the origin at its centre, so the single output's window covers
    // the whole plane. The sum is 90000 x 255 = 22,950,000, above 2^24 = 16,777,216, past which a
    // float no longer holds every integer.
    std::vector<ov::u8> src(300 * 300, 255), dst(1, 0);
    EXPECT_FALSE(ov::sse2::Table().boxMean(src.data() + 150 * 300 + 150, 300, dst.data(), 1, 1, 1, 300, 300, 150, 150));
    // The plane-level call still returns 0 and writes the exact mean 255 on the same mask the SSE2
    // table declined.
    EXPECT_EQ(ov::BoxMeanPlane(src.data() + 150 * 300 + 150, 300, dst.data(), 1, 1, 1, 300, 300, 150, 150), 0);
    EXPECT_EQ(dst[0], 255);
}

TEST(Variants, ColourMedianMatchesReference) {
    std::uint32_t seed = 1700;
    const ovtest::Size sizes[] = {{1, 1}, {2, 2}, {7, 3}, {64, 5}, {65, 4}, {131, 6}};
    for (const Variant& v : Variants()) {
        for (int radius : {1, 2}) {
            for (const auto& size : sizes) {
                // Masking with 0xC0 leaves four values per byte and 0x80 only two, so many pixels
                // tie. Any difference in how the variants break ties then shows up in the output.
                for (int levels : {0xFF, 0xC0, 0x80}) {  // coarse levels: many ties
                    Buffer src(size.width + 2 * radius, size.height + 2 * radius, 3, 3);
                    src.randomise(seed++);
                    for (auto& b : src.bytes) b = static_cast<ov::u8>(b & levels);
                    Buffer ours(size.width, size.height, 3, 2), ref = ours;
                    ASSERT_TRUE(v.table->colourMedian(src.at(radius, radius), src.step, ours.at(0, 0), ours.step,
                                                      size.width, size.height, radius));
                    ov::ColourMedianReference(src.at(radius, radius), src.step, ref.at(0, 0), ref.step, size.width,
                                              size.height, radius);
                    ASSERT_EQ(ours.bytes, ref.bytes) << v.name << " radius " << radius << " " << size.width << "x"
                                                     << size.height << " levels " << levels;
                }
            }
        }
    }
}

TEST(Variants, ScalarForcedByEnvironmentIsNamed) {
    // The choice is made at load; here only its report is checked against the table in use.
    const char* force = std::getenv("OVDLL_FORCE_SCALAR");
    // Only the exact string "1" forces the scalar table; any other value counts as not forced.
    const bool forced = force != nullptr && std::string(force) == "1";
    if (forced) {
        // Addresses are compared, so the active table must be the reference object itself, not an
        // equal copy.
        EXPECT_EQ(&ov::ActiveKernels(), &ov::ReferenceKernels());
    } else {
        EXPECT_NE(&ov::ActiveKernels(), &ov::ReferenceKernels());
    }
    // The name reported by GetPrimitiveVersion must be the active table's own name.
    EXPECT_STREQ(ov::GetPrimitiveVersion()->name, ov::ActiveKernels().name);
}

}  // namespace

namespace {

TEST(Variants, AnyMaskMedianMatchesReference) {
    struct Mask {
        int width, height, anchorX, anchorY;
    };
    // The masks include a tall 1x9 and a wide 11x5 anchored at the last column, so windows reach
    // far to one side of the output pixel.
    const Mask masks[] = {{3, 3, 1, 1}, {5, 5, 2, 2}, {1, 1, 0, 0}, {7, 3, 0, 2}, {1, 9, 0, 8}, {11, 5, 10, 0}};
    std::uint32_t seed = 2100;
    for (const Variant& v : Variants()) {
        for (const Mask& m : masks) {
            for (int channels : {1, 3}) {
                for (const auto& size : kSizes) {
                    for (bool extremes : {false, true}) {
                        // The padding follows the same rule as in the box-mean test: mask - 1
                        // extra columns and rows, with the origin at the anchor.
                        Buffer src(size.width + m.width - 1, size.height + m.height - 1, channels, 3);
                        Fill(src, seed++, extremes);
                        Buffer ours(size.width, size.height, channels, 2), ref = ours;
                        auto run = [&](const Kernels& k, Buffer& out) {
                            k.median(src.at(m.anchorX, m.anchorY), src.step, out.at(0, 0), out.step, size.width,
                                     size.height, channels, m.width, m.height, m.anchorX, m.anchorY);
                        };
                        run(*v.table, ours);
                        run(ov::ReferenceKernels(), ref);
                        ASSERT_EQ(ours.bytes, ref.bytes) << v.name << " mask " << m.width << "x" << m.height
                                                         << " channels " << channels << " " << size.width << "x"
                                                         << size.height;
                    }
                }
            }
        }
    }
}

}  // namespace
