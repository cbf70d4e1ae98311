// The one-call exports pass their arguments to one primitive and return its status.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "enhance/ovdll.h"
#include "enhance/primitives/primitives.h"

namespace {

using u8 = unsigned char;
constexpr u8 kMarker = 0xA5;

TEST(Exports, DllVersionIsConstantText) {
    const char* first = OvDllVersion();
    EXPECT_STREQ(first, "4.1.0");
    // The same pointer on a second call: the text is a fixed string, not rebuilt on each call.
    EXPECT_EQ(OvDllVersion(), first);
}

TEST(Exports, GetVersionIsThePrimitiveRecord) {
    const PrimitiveVersion* v = OvGetVersion();
    ASSERT_NE(v, nullptr);
    // The export hands back the primitive's own record rather than a copy.
    EXPECT_EQ(v, ov::GetPrimitiveVersion());
    ASSERT_NE(v->name, nullptr);
    EXPECT_GT(std::strlen(v->name), 0u);
}

TEST(Exports, MallocStepAndBlock) {
    int step = -1;
    u8* block = OvMalloc(100, 10, &step);
    ASSERT_NE(block, nullptr);
    // Three bytes a pixel for 100 pixels is 300, rounded up to the next multiple of 32: 320.
    EXPECT_EQ(step, 320);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 32, 0u);
    // Writes all step * 10 bytes, so the block must really be that large.
    std::memset(block, 1, 3200);
    OvFree(block);
    step = -1;
    EXPECT_EQ(OvMalloc(0, 10, &step), nullptr);
    // On refusal the step is set to 0, not left at -1.
    EXPECT_EQ(step, 0);
    EXPECT_EQ(OvMalloc(10, 10, nullptr), nullptr);
    step = -1;
    // 0x7fffffff * 3 does not fit in an int, so the row step cannot be formed.
    EXPECT_EQ(OvMalloc(0x7fffffff, 2, &step), nullptr);
    EXPECT_EQ(step, 0);
    OvFree(nullptr);
}

#if defined(__x86_64__) || defined(__i386__)
TEST(Exports, ProcessorSpeedIsAPlausibleClock) {
    // Checked only on x86 builds, as a plausible clock in MHz.
    const double mhz = GetProcessorSpeed();
    EXPECT_GT(mhz, 100.0);
    EXPECT_LT(mhz, 20000.0);
}
#endif

// Each wrapper against its primitive on the same random input: same status, same bytes.
TEST(Exports, WrappersGiveThePrimitiveResult) {
    // Step 3 * 25 + 5 = 80 leaves room for two margin pixels on each side plus five filler bytes;
    // the buffer has two extra rows above and two below.
    const int width = 21, height = 9, step = 3 * (width + 4) + 5;
    std::vector<u8> src(static_cast<std::size_t>(step) * (height + 4));
    std::uint32_t state = 12345;
    // A linear congruential step, keeping the top byte; the fixed seed makes the input the same on
    // every run.
    for (auto& b : src) b = static_cast<u8>((state = state * 1103515245u + 12345u) >> 24);
    // Two rows and six bytes in, so windows reaching two pixels left or up stay inside the buffer.
    const u8* in = src.data() + 2 * step + 6;  // two pixels of margin
    using Call = int (*)(const u8*, int, u8*, int, int, int);
    struct Pair {
        const char* name;
        Call exported, primitive;
    };
    // Lambdas without captures convert to the plain function pointer type Call; the extra
    // arguments are fixed inside them.
    const Pair pairs[] = {
        // A 5 x 3 mask with anchor (2, 1): exchanged sizes or anchors would give other bytes.
        {"median 5x3", [](const u8* s, int ss, u8* d, int ds, int w, int h) { return OvMedian(s, ss, d, ds, w, h, 5, 3, 2, 1); },
         [](const u8* s, int ss, u8* d, int ds, int w, int h) { return ov::MedianImage(s, ss, d, ds, w, h, 5, 3, 2, 1); }},
        {"colour median", [](const u8* s, int ss, u8* d, int ds, int w, int h) { return OvMedianCouleur(s, ss, d, ds, w, h, 55); },
         [](const u8* s, int ss, u8* d, int ds, int w, int h) { return ov::ColourMedian(s, ss, d, ds, w, h, 55); }},
        {"dilate", OvDilate, ov::Dilate3x3},
        {"erode", OvErode, ov::Erode3x3},
        {"sharpen", OvSharpen, ov::SharpenImage},
        {"copy", OvCopy, ov::CopyImage},
        {"laplace", [](const u8* s, int ss, u8* d, int ds, int w, int h) { return OvLaplace(s, ss, d, ds, w, h, 55); },
         [](const u8* s, int ss, u8* d, int ds, int w, int h) { return ov::LaplaceImage(s, ss, d, ds, w, h, 55); }},
    };
    for (const Pair& p : pairs) {
        // Both outputs start full of the marker, so a byte written by only one of the calls,
        // filler included, shows in the comparison.
        std::vector<u8> ours(static_cast<std::size_t>(step) * height, kMarker), theirs = ours;
        EXPECT_EQ(p.exported(in, step, ours.data(), step, width, height), 0) << p.name;
        EXPECT_EQ(p.primitive(in, step, theirs.data(), step, width, height), 0) << p.name;
        EXPECT_EQ(ours, theirs) << p.name;
        // Guards against both calls writing nothing and matching trivially.
        EXPECT_NE(ours, std::vector<u8>(ours.size(), kMarker)) << p.name;
    }
}

// OvResize hands its fifteen arguments on in order: a region, factors and sizes that differ in
// every place show any exchange.
TEST(Exports, ResizeGivesThePrimitiveResult) {
    // Step 71 is 3 * 23 + 2.
    const int width = 23, height = 17, step = 3 * width + 2;
    std::vector<u8> src(static_cast<std::size_t>(step) * height);
    for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<u8>(i * 7 + i / 11);
    for (int mode : {1, 2, 4, 8, 16}) {
        // Mode 8 gets factors below 1; the other modes get factors above 1.
        const double fx = mode == 8 ? 0.6 : 1.5, fy = mode == 8 ? 0.8 : 2.5;
        const int dstStep = 3 * 40 + 1;
        // Destination step 121 and 33 rows; both buffers start as markers.
        std::vector<u8> ours(static_cast<std::size_t>(dstStep) * 33, kMarker), theirs = ours;
        EXPECT_EQ(OvResize(src.data(), width, height, step, 3, 2, 13, 11, ours.data(), dstStep, 40, 33, fx, fy, mode), 0);
        EXPECT_EQ(ov::ResizeImage(src.data(), width, height, step, 3, 2, 13, 11, theirs.data(), dstStep, 40, 33, fx, fy,
                                  mode),
                  0);
        EXPECT_EQ(ours, theirs) << mode;
        EXPECT_NE(ours, std::vector<u8>(ours.size(), kMarker)) << mode;
    }
}

TEST(Exports, StatusesOfTheWrappers) {
    // Every buffer is filled with 9, so a call that did run would leave bytes other than the
    // marker in dst.
    std::vector<u8> src(64 * 32, 9), dst(64 * 32, kMarker);
    // One row and one pixel into the source, so a 3 x 3 window has its margin.
    const u8* s = src.data() + 64 + 3;
    u8* d = dst.data();
    struct Row {
        const char* what;
        int status, expected;
    };
    std::vector<u8> resized(64 * 32, kMarker);
    const Row rows[] = {
        {"median 4x3 mask", OvMedian(s, 64, d, 64, 5, 5, 4, 3, 1, 1), -33},
        {"median anchor (3, 1) on 3x3", OvMedian(s, 64, d, 64, 5, 5, 3, 3, 3, 1), -34},
        {"colour median mask 44", OvMedianCouleur(s, 64, d, 64, 5, 5, 44), -33},
        {"dilate source step below 3 w + 6", OvDilate(s, 20, d, 64, 5, 5), -37},
        {"erode null", OvErode(nullptr, 64, d, 64, 5, 5), -8},
        {"sharpen zero height", OvSharpen(s, 64, d, 64, 5, 0), -6},
        {"copy zero step", OvCopy(s, 0, d, 64, 5, 5), -14},
        {"laplace mask 35", OvLaplace(s, 64, d, 64, 5, 5, 35), -33},
    };
    for (const Row& r : rows) EXPECT_EQ(r.status, r.expected) << r.what;
    // None of the refused calls wrote to the destination.
    EXPECT_EQ(dst, std::vector<u8>(dst.size(), kMarker));
}

TEST(Exports, ResizeRefusesWithoutWriting) {
    std::vector<u8> src(48 * 8, 9), dst(96 * 16, kMarker);
    EXPECT_EQ(OvResize(src.data(), 16, 8, 48, 0, 0, 16, 8, dst.data(), 96, 32, 16, 2.0, 2.0, 3), -22);
    // A region starting at x = 16 on a 16-pixel-wide source gives status 29, and still nothing is
    // written.
    EXPECT_EQ(OvResize(src.data(), 16, 8, 48, 16, 0, 4, 4, dst.data(), 96, 32, 16, 2.0, 2.0, 1), 29);
    EXPECT_EQ(dst, std::vector<u8>(dst.size(), kMarker));
    EXPECT_EQ(OvResize(src.data(), 16, 8, 48, 0, 0, 16, 8, dst.data(), 96, 32, 16, 2.0, 2.0, 1), 0);
    // The source is all 9, so a resize that ran must put 9 in the first byte.
    EXPECT_EQ(dst[0], 9);
}

}  // namespace
