// The two-tap (linear) passes of the resize against the general passes and the scalar
// reference, bit for bit, at even and odd sizes, factors that enlarge and shrink, and regions
// at the image's edges; and the display's scalings served by them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "enhance/primitives/resize_kernels.h"
#include "tests/enhance/primitives/image_fixture.h"

namespace {

using ov::resize::Kernels;
using ovtest::Buffer;

constexpr int kLinear = 2;
constexpr int kArea = 8;

struct Case {
    int width, height;  // source image
    int x, y, regionWidth, regionHeight;
    int dstWidth, dstHeight;
    double xFactor, yFactor;
    int mode;
};

// The display's scalings (a 720 x 576 frame filling 1080 rows, the centre of a 1080p frame
// zoomed x2, 1080p on a 720p screen, 4K on a 1080p screen), then small images: odd and even
// sizes, regions touching the last column or row (whose pair ends there), unequal factors,
// strong shrinking (taps in two windows or beyond), rows shorter than a chunk, and 2-tap
// super-sampling.
const Case kCases[] = {
    {720, 576, 0, 0, 720, 576, 1920, 1080, 1.875, 1.875, kLinear},
    {1920, 1080, 480, 270, 960, 540, 1920, 1080, 2.0, 2.0, kLinear},
    {1920, 1080, 0, 0, 1920, 1080, 1280, 720, 2.0 / 3.0, 2.0 / 3.0, kLinear},
    {3840, 2160, 0, 0, 3840, 2160, 1920, 1080, 0.5, 0.5, kLinear},
    {64, 48, 0, 0, 64, 48, 32, 24, 0.5, 0.5, kLinear},
    {65, 47, 0, 0, 65, 47, 33, 24, 0.5, 0.5, kLinear},
    {97, 61, 3, 5, 90, 50, 200, 200, 1.875, 1.875, kLinear},
    {33, 29, 1, 2, 32, 27, 400, 400, 3.3, 2.7, kLinear},
    {101, 7, 0, 0, 101, 7, 190, 13, 1.875, 1.875, kLinear},
    {50, 40, 20, 10, 30, 30, 60, 60, 2.0, 2.0, kLinear},
    {51, 41, 26, 13, 30, 30, 60, 60, 1.5, 1.3, kLinear},
    {200, 90, 0, 0, 200, 90, 90, 40, 0.45, 0.45, kLinear},
    {301, 77, 0, 0, 301, 77, 100, 30, 0.37, 0.37, kLinear},
    {130, 70, 0, 0, 130, 70, 98, 53, 0.75, 0.75, kLinear},
    {129, 71, 0, 0, 129, 71, 86, 47, 2.0 / 3.0, 2.0 / 3.0, kLinear},
    {120, 60, 7, 3, 113, 57, 113, 57, 1.0, 1.0, kLinear},
    {40, 30, 0, 0, 40, 30, 80, 15, 2.0, 0.5, kLinear},
    {8, 6, 0, 0, 8, 6, 5, 4, 0.6, 0.6, kLinear},
    {12, 6, 0, 0, 12, 6, 6, 3, 0.5, 0.5, kLinear},
    {6, 5, 0, 0, 6, 5, 11, 9, 1.875, 1.875, kLinear},
    {90, 40, 0, 0, 90, 40, 90, 40, 1.0, 1.0, kArea},
    {91, 41, 0, 0, 91, 41, 45, 20, 0.5, 0.5, kArea},
    {131, 71, 0, 0, 131, 71, 87, 47, 2.0 / 3.0, 2.0 / 3.0, kArea},
};

std::string Describe(const Case& c) {
    return std::to_string(c.width) + "x" + std::to_string(c.height) + " region " + std::to_string(c.x) + "," +
           std::to_string(c.y) + " " + std::to_string(c.regionWidth) + "x" + std::to_string(c.regionHeight) +
           " factors " + std::to_string(c.xFactor) + " " + std::to_string(c.yFactor) + " mode " +
           std::to_string(c.mode);
}

int ResizeWith(const Kernels& k, const Case& c, const Buffer& src, Buffer& dst) {
    return ov::ResizeImageWith(k, src.bytes.data(), src.width, src.height, src.step, c.x, c.y, c.regionWidth,
                               c.regionHeight, dst.bytes.data(), dst.step, dst.width, dst.height, c.xFactor, c.yFactor,
                               c.mode);
}

TEST(ResizeLinearPasses, MatchTheGeneralPassesBitForBit) {
    const Kernels* avx2 = ov::resize::Avx2Kernels();
    if (avx2 == nullptr) GTEST_SKIP() << "no AVX2 on this processor";
    // The AVX2 table with and without the straight two-row pass, and without any two-tap pass.
    Kernels twoPasses = *avx2;
    twoPasses.bothLinear = nullptr;
    Kernels general = *avx2;
    general.hpassLinear = nullptr;
    general.vpassLinear = nullptr;
    general.bothLinear = nullptr;
    const Kernels* variants[] = {avx2, &twoPasses, &general};
    for (const Case& c : kCases) {
        // Random bytes, then only 0 and 255: the largest differences between taps and every clamp.
        for (bool extremes : {false, true}) {
            // The source buffer ends with the last row: a read past the image shows under
            // AddressSanitizer.
            Buffer src(c.width, c.height, 3, c.width % 2, ovtest::kMarker);
            src.randomise(static_cast<std::uint32_t>(c.width * 31 + c.height));
            if (extremes)
                for (auto& v : src.bytes) v = (v & 1) ? 255 : 0;
            Buffer expected(c.dstWidth, c.dstHeight, 3, 3);
            ASSERT_EQ(ResizeWith(ov::resize::ScalarKernels(), c, src, expected), 0) << Describe(c);
            for (const Kernels* k : variants) {
                Buffer got(c.dstWidth, c.dstHeight, 3, 3);
                ASSERT_EQ(ResizeWith(*k, c, src, got), 0) << Describe(c);
                EXPECT_EQ(got.bytes, expected.bytes) << Describe(c) << (extremes ? " 0/255" : "")
                                                     << (k == avx2         ? " two-tap, straight rows"
                                                         : k == &twoPasses ? " two-tap passes"
                                                                           : " general passes");
            }
        }
    }
}

// Counts the general passes run by the AVX2 table.
int gGeneralPasses = 0;

void CountedHPass(const unsigned char* row, int rowBytes, const int32_t* off, const int16_t* w, int n, int count,
                  int16_t* out) {
    ++gGeneralPasses;
    ov::resize::Avx2Kernels()->hpass(row, rowBytes, off, w, n, count, out);
}

void CountedVPass(const int16_t* const* rows, const int32_t* w, int n, int count, unsigned char* out) {
    ++gGeneralPasses;
    ov::resize::Avx2Kernels()->vpass(rows, w, n, count, out);
}

TEST(ResizeLinearPasses, ServeTheDisplayScalingsWhole) {
    const Kernels* avx2 = ov::resize::Avx2Kernels();
    if (avx2 == nullptr) GTEST_SKIP() << "no AVX2 on this processor";
    Kernels counted = *avx2;
    counted.hpass = CountedHPass;
    counted.vpass = CountedVPass;
    for (int i = 0; i < 4; ++i) {
        const Case& c = kCases[i];
        Buffer src(c.width, c.height, 3, 0);
        src.randomise(7);
        Buffer dst(c.dstWidth, c.dstHeight, 3, 0);
        gGeneralPasses = 0;
        ASSERT_EQ(ResizeWith(counted, c, src, dst), 0) << Describe(c);
        EXPECT_EQ(gGeneralPasses, 0) << Describe(c);
    }
}

}  // namespace
