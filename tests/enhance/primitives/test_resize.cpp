// ResizeImage: status checks, geometry and clipping, hand-computed results per mode, and the
// AVX2 kernels against the scalar ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "enhance/primitives/primitives.h"
#include "enhance/primitives/resize_kernels.h"

namespace {

using ov::u8;

constexpr u8 kMarker = 0xA5;
constexpr int kModes[] = {1, 2, 4, 8, 16};

// An image with `pad` filler bytes after each row; the buffer is exactly step x height bytes,
// so a read past the image shows under AddressSanitizer.
struct Image {
    Image(int w, int h, int pad = 0, u8 fill = kMarker)
        : width(w), height(h), step(3 * w + pad), bytes(static_cast<size_t>(step) * h, fill) {}
    u8* at(int x, int y) { return bytes.data() + static_cast<std::ptrdiff_t>(y) * step + 3 * x; }
    const u8* at(int x, int y) const { return bytes.data() + static_cast<std::ptrdiff_t>(y) * step + 3 * x; }
    void fill(const std::function<void(int, int, u8*)>& f) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) f(x, y, at(x, y));
    }
    void randomise(uint32_t seed) {
        std::mt19937 rng(seed);
        for (auto& b : bytes) b = static_cast<u8>(rng() & 0xFF);
    }
    int width, height, step;
    std::vector<u8> bytes;
};

struct Region {
    int x, y, width, height;
};

int Resize(const Image& src, Region r, Image& dst, double fx, double fy, int mode) {
    return ov::ResizeImage(src.bytes.data(), src.width, src.height, src.step, r.x, r.y, r.width, r.height,
                           dst.bytes.data(), dst.step, dst.width, dst.height, fx, fy, mode);
}

Region Whole(const Image& im) { return {0, 0, im.width, im.height}; }

bool AllMarker(const Image& im) {
    for (u8 v : im.bytes)
        if (v != kMarker) return false;
    return true;
}

// Checks that exactly the top-left w x h pixels were written: everything else keeps the marker.
::testing::AssertionResult WroteOnly(const Image& im, int w, int h) {
    for (int y = 0; y < im.height; ++y)
        for (int b = 0; b < im.step; ++b) {
            const bool inside = y < h && b < 3 * w;
            if (!inside && im.bytes[static_cast<size_t>(y) * im.step + b] != kMarker)
                return ::testing::AssertionFailure() << "byte " << b << " of row " << y << " written";
        }
    return ::testing::AssertionSuccess();
}

// True when the top-left w x h pixels were all written and nothing else was.
::testing::AssertionResult WroteExactly(const Image& im, int w, int h) {
    for (int y = 0; y < h; ++y)
        for (int b = 0; b < 3 * w; ++b)
            if (im.bytes[static_cast<size_t>(y) * im.step + b] == kMarker)
                return ::testing::AssertionFailure() << "byte " << b << " of row " << y << " not written";
    return WroteOnly(im, w, h);
}

// Position-encoded source: byte 0 the column, byte 1 the row, byte 2 fixed.
Image PositionImage(int w, int h) {
    Image im(w, h, 3);
    im.fill([](int x, int y, u8* p) {
        p[0] = static_cast<u8>(x);
        p[1] = static_cast<u8>(y);
        p[2] = 77;
    });
    return im;
}

TEST(ResizeStatus, EachCheckReturnsItsCodeAndWritesNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        bool nullSrc, nullDst;
        int srcWidth, srcHeight, srcStep, x, y, regionWidth, regionHeight, dstStep, dstWidth, dstHeight;
        double fx, fy;
        int mode;
        int expected;
    };
    // Source 10 x 8 (step 30), destination 20 x 16 (step 60) unless a row says otherwise.
    const Case cases[] = {
        {"null source", true, false, 10, 8, 30, 0, 0, 10, 8, 60, 20, 16, 2, 2, 2, -8},
        {"null destination", false, true, 10, 8, 30, 0, 0, 10, 8, 60, 20, 16, 2, 2, 2, -8},
        {"null before size", true, false, 0, 8, 30, 0, 0, 10, 8, 60, 20, 16, 2, 2, 3, -8},
        {"source width 0", false, false, 0, 8, 30, 0, 0, 10, 8, 60, 20, 16, 2, 2, 2, -6},
        {"source height -1", false, false, 10, -1, 30, 0, 0, 10, 8, 60, 20, 16, 2, 2, 2, -6},
        {"region width 0", false, false, 10, 8, 30, 0, 0, 0, 8, 60, 20, 16, 2, 2, 2, -6},
        {"region height 0", false, false, 10, 8, 30, 0, 0, 10, 0, 60, 20, 16, 2, 2, 2, -6},
        {"x negative", false, false, 10, 8, 30, -1, 0, 10, 8, 60, 20, 16, 2, 2, 2, -6},
        {"y negative", false, false, 10, 8, 30, 0, -1, 10, 8, 60, 20, 16, 2, 2, 2, -6},
        {"x at source width", false, false, 10, 8, 30, 10, 0, 10, 8, 60, 20, 16, 2, 2, 2, 29},
        {"y beyond source height", false, false, 10, 8, 30, 0, 9, 10, 8, 60, 20, 16, 2, 2, 2, 29},
        {"outside before destination size", false, false, 10, 8, 30, 10, 0, 10, 8, 60, 0, 16, 2, 2, 3, 29},
        {"destination width 0", false, false, 10, 8, 30, 0, 0, 10, 8, 60, 0, 16, 2, 2, 2, -6},
        {"destination height -2", false, false, 10, 8, 30, 0, 0, 10, 8, 60, 20, -2, 2, 2, 2, -6},
        {"source step below 3 x width", false, false, 10, 8, 29, 0, 0, 10, 8, 60, 20, 16, 2, 2, 2, -14},
        {"source step 0", false, false, 10, 8, 0, 0, 0, 10, 8, 60, 20, 16, 2, 2, 2, -14},
        {"destination step below 3 x width", false, false, 10, 8, 30, 0, 0, 10, 8, 59, 20, 16, 2, 2, 2, -14},
        {"destination step negative", false, false, 10, 8, 30, 0, 0, 10, 8, -60, 20, 16, 2, 2, 2, -14},
        {"step before factor", false, false, 10, 8, 29, 0, 0, 10, 8, 60, 20, 16, 0, 2, 2, -14},
        {"x factor 0", false, false, 10, 8, 30, 0, 0, 10, 8, 60, 20, 16, 0, 2, 2, -23},
        {"y factor negative", false, false, 10, 8, 30, 0, 0, 10, 8, 60, 20, 16, 2, -1, 2, -23},
        {"x factor NaN", false, false, 10, 8, 30, 0, 0, 10, 8, 60, 20, 16, nan, 2, 2, -23},
        {"y factor infinite", false, false, 10, 8, 30, 0, 0, 10, 8, 60, 20, 16, 2, inf, 1, -23},
        {"factor before interpolation", false, false, 10, 8, 30, 0, 0, 10, 8, 60, 20, 16, nan, 2, 3, -23},
        {"interpolation 3", false, false, 10, 8, 30, 0, 0, 10, 8, 60, 20, 16, 2, 2, 3, -22},
        {"interpolation 0", false, false, 10, 8, 30, 0, 0, 10, 8, 60, 20, 16, 2, 2, 0, -22},
        {"interpolation 32", false, false, 10, 8, 30, 0, 0, 10, 8, 60, 20, 16, 2, 2, 32, -22},
        {"super-sampling x factor 1.5", false, false, 10, 8, 30, 0, 0, 10, 8, 60, 20, 16, 1.5, 0.5, 8, -22},
        {"super-sampling y factor 2", false, false, 10, 8, 30, 0, 0, 10, 8, 60, 20, 16, 0.5, 2, 8, -22},
        {"super-sampling checks size too", false, false, 10, 8, 30, 0, 0, 0, 8, 60, 20, 16, 0.5, 0.5, 8, -6},
        {"super-sampling checks step too", false, false, 10, 8, 30, 0, 0, 10, 8, 59, 20, 16, 0.5, 0.5, 8, -14},
        {"super-sampling outside region", false, false, 10, 8, 30, 0, 8, 10, 8, 60, 20, 16, 0.5, 0.5, 8, 29},
        {"scaled width below half a pixel", false, false, 10, 8, 30, 9, 0, 10, 8, 60, 20, 16, 0.49, 1, 2, -201},
        {"scaled height below half a pixel", false, false, 10, 8, 30, 0, 0, 10, 1, 60, 20, 16, 1, 0.4, 8, -201},
    };
    Image src(10, 8);
    src.randomise(1);
    for (const Case& c : cases) {
        Image dst(20, 16, 0);
        const int status =
            ov::ResizeImage(c.nullSrc ? nullptr : src.bytes.data(), c.srcWidth, c.srcHeight, c.srcStep, c.x, c.y,
                            c.regionWidth, c.regionHeight, c.nullDst ? nullptr : dst.bytes.data(), c.dstStep,
                            c.dstWidth, c.dstHeight, c.fx, c.fy, c.mode);
        EXPECT_EQ(status, c.expected) << c.what;
        EXPECT_TRUE(AllMarker(dst)) << c.what;
    }
}

TEST(ResizeGeometry, HalfPixelRoundsUpToOne) {
    // Scaled sizes 0.5 and 0.6 give one pixel; 0.49 is empty (in the status table).
    struct Case {
        int regionWidth;
        double fx;
        int mode;
    };
    const Case cases[] = {{1, 0.5, 1}, {1, 0.5, 2}, {3, 0.2, 4}, {3, 0.2, 8}, {1, 0.5, 16}};
    Image src(10, 10);
    src.fill([](int x, int y, u8* p) { p[0] = p[1] = p[2] = static_cast<u8>(10 * x + y); });
    for (const Case& c : cases) {
        Image dst(4, 3, 6);
        ASSERT_EQ(Resize(src, {5, 0, c.regionWidth, 3}, dst, c.fx, 1, c.mode), 0) << c.mode;
        EXPECT_TRUE(WroteExactly(dst, 1, 3)) << c.mode;
    }
    // Scaled size exactly 0.5 at the image's last pixel: the pixel kept maps to that pixel.
    Image dst(2, 2);
    ASSERT_EQ(Resize(src, {9, 9, 1, 1}, dst, 0.5, 0.5, 1), 0);
    EXPECT_EQ(dst.at(0, 0)[0], src.at(9, 9)[0]);
    EXPECT_TRUE(WroteExactly(dst, 1, 1));
}

TEST(ResizeGeometry, WrittenSizeIsClippedToScaledRegion) {
    // Source values stay below the marker even after cubic overshoot, so written bytes show.
    Image src(16, 12);
    src.fill([](int x, int y, u8* p) { p[0] = p[1] = p[2] = static_cast<u8>((7 * x + 3 * y) % 100); });
    struct Case {
        Region region;
        double fx, fy;
        int width, height;  // written
    };
    const Case cases[] = {
        {{3, 4, 10, 3}, 2, 2, 20, 6},            // x factor 2, region 10 wide, 100 columns: 20 written
        {{13, 0, 10, 3}, 2, 2, 6, 6},            // the region is first clipped to the image: 3 columns
        {{0, 10, 5, 9}, 2, 2, 10, 4},            // and to its height: 2 rows
        {{0, 0, 16, 12}, 1.875, 1.875, 30, 10},  // 22.5 rows clipped by the destination's 10
    };
    for (const Case& c : cases)
        for (int mode : {1, 2, 4, 16}) {
            Image dst(100, 10, 4);
            ASSERT_EQ(Resize(src, c.region, dst, c.fx, c.fy, mode), 0) << mode;
            EXPECT_TRUE(WroteExactly(dst, c.width, c.height)) << "mode " << mode << " x " << c.region.x;
        }
    // Super-sampling clips the same way: factor 0.5 on a 10 x 3 region writes 5 x 1.
    Image dst(100, 10, 4);
    ASSERT_EQ(Resize(src, {0, 0, 10, 3}, dst, 0.5, 0.5, 8), 0);
    EXPECT_TRUE(WroteExactly(dst, 5, 1));
}

TEST(ResizeGeometry, GuardBandsAroundDestinationStayUntouched) {
    // The destination is a window inside a larger marker-filled buffer, in every mode.
    Image src(23, 17);
    src.randomise(3);
    for (int mode : kModes) {
        const double f = mode == 8 ? 0.7 : 1.6;
        const int outer = 64;
        const int margin = 4;
        std::vector<u8> buffer(static_cast<size_t>(outer) * 3 * outer, kMarker);
        const int step = 3 * outer;
        u8* window = buffer.data() + margin * step + 3 * margin;
        const int dw = 40;
        const int dh = 30;
        ASSERT_EQ(ov::ResizeImage(src.bytes.data(), src.width, src.height, src.step, 2, 3, 20, 13, window, step, dw, dh,
                                  f, f, mode),
                  0)
            << mode;
        const int ww = static_cast<int>(std::floor(f * 20 + 1e-7));
        const int wh = static_cast<int>(std::floor(f * 13 + 1e-7));
        int written = 0;
        for (int y = 0; y < outer; ++y)
            for (int b = 0; b < step; ++b) {
                const bool inside = y >= margin && y < margin + wh && b >= 3 * margin && b < 3 * (margin + ww);
                const u8 v = buffer[static_cast<size_t>(y) * step + b];
                if (!inside) {
                    ASSERT_EQ(v, kMarker) << "mode " << mode << " row " << y << " byte " << b;
                }
                written += inside && v != kMarker;
            }
        EXPECT_GT(written, ww * wh) << mode;  // the window itself was filled
    }
}

TEST(ResizeNearest, FactorTwoRepeatsEachRegionPixel) {
    const Image src = PositionImage(12, 9);
    Image dst(16, 10, 5);
    ASSERT_EQ(Resize(src, {3, 2, 8, 5}, dst, 2, 2, 1), 0);
    ASSERT_TRUE(WroteOnly(dst, 16, 10));
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(dst.at(i, j)[0], 3 + i / 2) << i << "," << j;
            EXPECT_EQ(dst.at(i, j)[1], 2 + j / 2) << i << "," << j;
            EXPECT_EQ(dst.at(i, j)[2], 77);
        }
}

TEST(ResizeNearest, FactorHalfTakesTheSecondOfEachPair) {
    // Column floor((i + 0.5) / 0.5) = 2i + 1.
    const Image src = PositionImage(12, 9);
    Image dst(6, 4, 2);
    ASSERT_EQ(Resize(src, {0, 1, 12, 8}, dst, 0.5, 0.5, 1), 0);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(dst.at(i, j)[0], 2 * i + 1);
            EXPECT_EQ(dst.at(i, j)[1], 1 + 2 * j + 1);
        }
}

TEST(ResizeNearest, HalfPixelKeptReadsPastTheRegionUpToTheImageEdge) {
    // A scaled size of exactly 0.5 keeps one pixel at floor(0.5 / factor) = the region's length:
    // one past the region, read from the image where it exists, else the image's last pixel.
    const Image src = PositionImage(12, 9);
    struct Case {
        Region region;
        double fx, fy;
        int column, row;
    };
    const Case cases[] = {
        {{5, 2, 1, 1}, 0.5, 0.5, 6, 3},       {{4, 1, 3, 2}, 1.0 / 6, 0.25, 7, 3},
        {{11, 8, 1, 1}, 0.5, 0.5, 11, 8},     {{10, 3, 4, 1}, 0.25, 0.5, 11, 4},  // region clipped to 2 wide
        {{2, 7, 1, 5}, 0.5, 0.25, 3, 8},
    };
    for (const Case& c : cases) {
        Image dst(3, 3, 1);
        ASSERT_EQ(Resize(src, c.region, dst, c.fx, c.fy, 1), 0) << c.region.x << "," << c.region.y;
        EXPECT_TRUE(WroteExactly(dst, 1, 1));
        EXPECT_EQ(dst.at(0, 0)[0], c.column) << c.region.x << "," << c.region.y;
        EXPECT_EQ(dst.at(0, 0)[1], c.row) << c.region.x << "," << c.region.y;
    }
}

TEST(ResizeLinear, TwoPixelRowAtFactorTwo) {
    // u = 0, 1/3, 2/3, 1: weights 0, 5461, 10922 of 16384, then the last sample alone.
    Image src(2, 2);
    src.fill([](int x, int, u8* p) {
        p[0] = static_cast<u8>(90 * x);
        p[1] = static_cast<u8>(200 - 150 * x);
        p[2] = 7;
    });
    Image dst(4, 2);
    ASSERT_EQ(Resize(src, Whole(src), dst, 2, 1, 2), 0);
    const int blue[] = {0, 30, 60, 90};
    const int green[] = {200, 150, 100, 50};
    for (int y = 0; y < 2; ++y)
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(dst.at(i, y)[0], blue[i]) << i;
            EXPECT_EQ(dst.at(i, y)[1], green[i]) << i;
            EXPECT_EQ(dst.at(i, y)[2], 7);
        }
}

TEST(ResizeLinear, TwoPixelColumnAtFactorTwo) {
    Image src(2, 2);
    src.fill([](int, int y, u8* p) { p[0] = p[1] = p[2] = static_cast<u8>(90 * y); });
    Image dst(2, 4);
    ASSERT_EQ(Resize(src, Whole(src), dst, 1, 2, 2), 0);
    const int expected[] = {0, 30, 60, 90};
    for (int j = 0; j < 4; ++j) EXPECT_EQ(dst.at(1, j)[2], expected[j]) << j;
}

TEST(ResizeAllModes, ConstantImageStaysConstant) {
    Image src(37, 29, 3);
    src.fill([](int, int, u8* p) {
        p[0] = 0;
        p[1] = 131;
        p[2] = 255;
    });
    const double factors[] = {0.3, 0.5, 0.77, 1, 1.875, 2, 3.3};
    for (int mode : kModes)
        for (double f : factors) {
            if (mode == 8 && f > 1) continue;
            Image dst(130, 100, 1);
            ASSERT_EQ(Resize(src, {3, 2, 30, 25}, dst, f, f * 0.9, mode), 0);
            const int w = static_cast<int>(std::floor(f * 30 + 1e-7));
            const int h = static_cast<int>(std::floor(f * 0.9 * 25 + 1e-7));
            ASSERT_TRUE(WroteOnly(dst, w, h)) << mode << " " << f;
            for (int j = 0; j < h; ++j)
                for (int i = 0; i < w; ++i) {
                    const u8* p = dst.at(i, j);
                    ASSERT_TRUE(p[0] == 0 && p[1] == 131 && p[2] == 255) << mode << " " << f << " " << i << "," << j;
                }
        }
}

TEST(ResizeAllModes, FactorOneIsTheIdentity) {
    // Every interpolating mode samples at whole positions; super-sampling covers one pixel each.
    Image src(19, 13, 2);
    src.randomise(4);
    for (int mode : kModes) {
        Image dst(15, 9);
        ASSERT_EQ(Resize(src, {2, 3, 15, 9}, dst, 1, 1, mode), 0);
        for (int j = 0; j < 9; ++j)
            for (int i = 0; i < 15; ++i)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(dst.at(i, j)[c], src.at(2 + i, 3 + j)[c]) << mode << " " << i << "," << j;
    }
}

TEST(ResizeCubic, ReproducesQuadraticExactly) {
    // q(k) = 4 (k - 3)^2 + 10 over 8 samples; factor 15/8 samples at every half position, where
    // q is an integer, including the shifted windows at both ends of the image.
    auto q = [](double k) { return 4 * (k - 3) * (k - 3) + 10; };
    for (bool alongRows : {true, false}) {
        Image src(alongRows ? 8 : 5, alongRows ? 5 : 8);
        src.fill([&](int x, int y, u8* p) { p[0] = p[1] = p[2] = static_cast<u8>(q(alongRows ? x : y)); });
        Image dst(alongRows ? 15 : 5, alongRows ? 5 : 15);
        ASSERT_EQ(Resize(src, Whole(src), dst, alongRows ? 1.875 : 1, alongRows ? 1 : 1.875, 4), 0);
        for (int i = 0; i < 15; ++i) {
            const u8* p = alongRows ? dst.at(i, 2) : dst.at(2, i);
            EXPECT_EQ(p[1], q(i / 2.0)) << (alongRows ? "row " : "column ") << i;
        }
    }
}

TEST(ResizeInterpolation, ReadsPastTheRegionUpToTheImageEdge) {
    // Region columns 0..4 of an 8-wide image; column 5, outside the region, is 200. Factor 9/5
    // samples at half positions; at u = 3.5 the cubic window 2..5 weighs column 5 by -1/16:
    // 100 - 100 / 16 = 93.75 -> 94. Linear at u = 4 pairs columns 4 and 5 with weight 0.
    Image src(8, 6);
    src.fill([](int x, int, u8* p) { p[0] = p[1] = p[2] = static_cast<u8>(x == 5 ? 200 : 100); });
    Image cubic(9, 6);
    ASSERT_EQ(Resize(src, {0, 0, 5, 6}, cubic, 1.8, 1, 4), 0);
    EXPECT_EQ(cubic.at(7, 3)[0], 94);
    EXPECT_EQ(cubic.at(8, 3)[0], 100);
    Image linear(9, 6);
    ASSERT_EQ(Resize(src, {0, 0, 5, 6}, linear, 1.8, 1, 2), 0);
    EXPECT_EQ(linear.at(7, 3)[0], 100);
    EXPECT_EQ(linear.at(8, 3)[0], 100);
    // The same region in an image that ends after it: no column 5 to read.
    Image narrow(5, 6);
    narrow.fill([](int, int, u8* p) { p[0] = p[1] = p[2] = 100; });
    Image alone(9, 6);
    ASSERT_EQ(Resize(narrow, Whole(narrow), alone, 1.8, 1, 4), 0);
    EXPECT_EQ(alone.at(7, 3)[0], 100);
}

// The linear and cubic results, evaluated from their definitions in double precision (sample
// position, Q14 linear weight, Lagrange window shifted at the image's ends), agree within one
// level at any factor, region and clipping.
TEST(ResizeInterpolation, LinearAndCubicWithinOneLevelOfTheirDefinitions) {
    auto position = [](int i, double factor, int length) {
        const double span = factor * length;
        return span <= 1 ? 0.0 : i * (length - 1.0) / (span - 1.0);
    };
    // Source positions and weights along one axis for region coordinate u.
    auto taps = [](int mode, double u, int origin, int imageLength, int* at, double* w) {
        const double whole = std::floor(u);
        const double frac = u - whole;
        const int k = origin + static_cast<int>(whole);
        if (mode == 2) {
            const double t = k >= imageLength - 1 ? 1.0 : std::floor(frac * 16384 + 1e-7) / 16384;
            at[0] = k >= imageLength - 1 ? imageLength - 2 : k;
            w[0] = 1 - t;
            w[1] = t;
            return 2;
        }
        const int start = std::clamp(k - 1, 0, imageLength - 4);
        const double t = (k - start) + frac;
        at[0] = start;
        w[0] = -(t - 1) * (t - 2) * (t - 3) / 6;
        w[1] = t * (t - 2) * (t - 3) / 2;
        w[2] = -t * (t - 1) * (t - 3) / 2;
        w[3] = t * (t - 1) * (t - 2) / 6;
        return 4;
    };
    std::mt19937 rng(21);
    const auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 300; ++round) {
        const int mode = round % 2 == 0 ? 2 : 4;
        Image src(4 + pick(30), 4 + pick(20), pick(3));
        src.randomise(static_cast<uint32_t>(pick(1 << 30)));
        const Region r{pick(src.width), pick(src.height), 1 + pick(src.width), 1 + pick(src.height)};
        const double fx = 0.3 + pick(400) / 100.0;
        const double fy = 0.3 + pick(400) / 100.0;
        Image dst(1 + pick(90), 1 + pick(70), 1);
        const int status = Resize(src, r, dst, fx, fy, mode);
        ASSERT_TRUE(status == 0 || status == -201) << status;
        if (status != 0) continue;
        const int rw = std::min(r.width, src.width - r.x);
        const int rh = std::min(r.height, src.height - r.y);
        const int ww = std::min(dst.width, std::max(1, static_cast<int>(std::floor(fx * rw + 1e-7))));
        const int wh = std::min(dst.height, std::max(1, static_cast<int>(std::floor(fy * rh + 1e-7))));
        ASSERT_TRUE(WroteOnly(dst, ww, wh));
        for (int j = 0; j < wh; ++j) {
            int ys[4];
            double wy[4];
            const int ny = taps(mode, position(j, fy, rh), r.y, src.height, ys, wy);
            for (int i = 0; i < ww; ++i) {
                int xs[4];
                double wx[4];
                const int nx = taps(mode, position(i, fx, rw), r.x, src.width, xs, wx);
                for (int c = 0; c < 3; ++c) {
                    double sum = 0;
                    for (int b = 0; b < ny; ++b)
                        for (int a = 0; a < nx; ++a) sum += wy[b] * wx[a] * src.at(xs[0] + a, ys[0] + b)[c];
                    const double expected = std::clamp(std::round(sum), 0.0, 255.0);
                    ASSERT_LE(std::abs(dst.at(i, j)[c] - expected), 1.0)
                        << "mode " << mode << " round " << round << " at " << i << "," << j;
                }
            }
        }
    }
}

TEST(ResizeSuperSampling, AveragesTheCoveredArea) {
    // Row 0 90 180 at factor 2/3: [0, 1.5) gives (0 + 45) / 1.5 = 30, [1.5, 3) (45 + 180) / 1.5 = 150.
    Image row(3, 2);
    row.fill([](int x, int, u8* p) { p[0] = p[1] = p[2] = static_cast<u8>(90 * x); });
    Image dst(2, 2);
    ASSERT_EQ(Resize(row, Whole(row), dst, 2.0 / 3.0, 1, 8), 0);
    EXPECT_EQ(dst.at(0, 1)[0], 30);
    EXPECT_EQ(dst.at(1, 1)[0], 150);
    // 2 x 2 blocks at factor 0.5.
    Image blocks(4, 4);
    blocks.fill([](int x, int y, u8* p) { p[0] = p[1] = p[2] = static_cast<u8>(10 * (x + 4 * y)); });
    Image half(2, 2);
    ASSERT_EQ(Resize(blocks, Whole(blocks), half, 0.5, 0.5, 8), 0);
    const int expected[2][2] = {{25, 45}, {105, 125}};  // e.g. (0 + 10 + 40 + 50) / 4
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) EXPECT_EQ(half.at(i, j)[1], expected[j][i]);
}

// Every destination pixel is the average of the area it covers, within one level, also when it
// covers hundreds of source pixels.
TEST(ResizeSuperSampling, StrongShrinkingStaysWithinOneLevelOfTheAverage) {
    const int width = 1920;
    const int height = 3;
    for (int pattern : {0, 1}) {
        Image src(width, height);
        src.randomise(17);
        if (pattern == 1)  // alternate black and white columns
            src.fill([](int x, int, u8* p) { p[0] = p[1] = p[2] = static_cast<u8>(x % 2 == 0 ? 0 : 255); });
        for (double f : {0.3, 0.07, 0.0107, 0.0021}) {
            const int written = static_cast<int>(std::floor(f * width + 1e-7));
            Image dst(written, height);
            ASSERT_EQ(Resize(src, Whole(src), dst, f, 1, 8), 0);
            for (int i = 0; i < written; ++i) {
                const double a = i / f;
                const double b = std::min((i + 1) / f, static_cast<double>(width));
                for (int c = 0; c < 3; ++c) {
                    double sum = 0;
                    for (int x = static_cast<int>(a); x < std::ceil(b); ++x)
                        sum += (std::min(b, x + 1.0) - std::max(a, static_cast<double>(x))) * src.at(x, 1)[c];
                    ASSERT_LE(std::abs(dst.at(i, 1)[c] - std::round(sum / (b - a))), 1.0)
                        << "pattern " << pattern << " factor " << f << " pixel " << i;
                }
            }
        }
    }
}

TEST(ResizeLanczos, DiffersFromCubicOnARamp) {
    // Guards the fallback test below: on an 8 x 8 image the two kernels give different results.
    Image src(8, 8);
    src.fill([](int x, int y, u8* p) { p[0] = p[1] = p[2] = static_cast<u8>(x * x * 3 + (y & 1) * 40); });
    Image a(14, 14);
    Image b(14, 14);
    ASSERT_EQ(Resize(src, Whole(src), a, 1.75, 1.75, 16), 0);
    ASSERT_EQ(Resize(src, Whole(src), b, 1.75, 1.75, 4), 0);
    EXPECT_NE(a.bytes, b.bytes);
}

TEST(ResizeLanczos, StepAtHalfPositionsTakesTheThreeLobeWeights) {
    // Kernel L(d) = 3 sin(pi d) sin(pi d / 3) / (pi d)^2 for |d| < 3, over the six samples
    // k - 2 .. k + 3 around u, weights divided by their sum. Factor 15/8 on 8 samples puts u at
    // every half position (u = i / 2). At u = k + 0.5 the six distances are 2.5, 1.5, 0.5,
    // -0.5, -1.5, -2.5, and sin(pi d) = +-1 there, so every L is a rational over pi^2:
    //   L(0.5) = 3 * 1 * 1/2 / (pi^2 / 4)        =  6 / pi^2
    //   L(1.5) = 3 * (-1) * 1 / (9 pi^2 / 4)     = -4 / (3 pi^2)
    //   L(2.5) = 3 * 1 * 1/2 / (25 pi^2 / 4)     =  6 / (25 pi^2)
    // Sum 2 (6 - 4/3 + 6/25) / pi^2 = 736 / (75 pi^2); normalised (times 75 pi^2 / 736):
    //   w(0.5) = 225/368, w(1.5) = -50/368, w(2.5) = 9/368   (each side sums to 184/368 = 1/2).
    // Samples 30 30 30 30 200 200 200 200 (a step between 3 and 4); the windows at u = 2.5,
    // 3.5 and 4.5 (samples 0..5, 1..6, 2..7) lie inside the image:
    //   u = 2.5: 30 + 170 (-50 + 9) / 368          = 30 - 18.94  = 11.06  -> 11
    //   u = 3.5: 30 + 170 (225 - 50 + 9) / 368     = 30 + 85     = 115
    //   u = 4.5: 30 + 170 (225 + 225 - 50 + 9)/368 = 30 + 188.94 = 218.94 -> 219
    // Whole positions take their sample alone (L is 0 at the other integers). Cubic gives 19,
    // 115 and 211 here; the weights left unnormalised (sum 0.9943) give 11, 114 and 218.
    auto level = [](int k) { return static_cast<u8>(k < 4 ? 30 : 200); };
    const struct {
        int i;
        int value;
    } expected[] = {{4, 30}, {5, 11}, {6, 30}, {7, 115}, {8, 200}, {9, 219}, {10, 200}};
    for (bool alongRows : {true, false}) {
        Image src(8, 8);
        src.fill([&](int x, int y, u8* p) { p[0] = p[1] = p[2] = level(alongRows ? x : y); });
        Image dst(alongRows ? 15 : 8, alongRows ? 8 : 15);
        ASSERT_EQ(Resize(src, Whole(src), dst, alongRows ? 1.875 : 1, alongRows ? 1 : 1.875, 16), 0);
        for (const auto& e : expected)
            for (int across : {0, 7}) {
                const u8* p = alongRows ? dst.at(e.i, across) : dst.at(across, e.i);
                for (int c = 0; c < 3; ++c)
                    EXPECT_EQ(p[c], e.value) << (alongRows ? "column " : "row ") << e.i << " channel " << c;
            }
    }
}

TEST(ResizeFallback, SmallSourcesUseNarrowerKernels) {
    struct Case {
        int width, height, mode, sameAs;
    };
    const Case cases[] = {
        {7, 9, 16, 4},                               // below 8: Lanczos becomes cubic
        {9, 7, 16, 4}, {3, 9, 4, 2},                 // below 4: cubic becomes linear
        {3, 9, 16, 2}, {9, 3, 4, 2},  {1, 9, 2, 1},  // below 2: every mode becomes nearest
        {9, 1, 4, 1},  {1, 1, 16, 1}, {1, 9, 8, 1},
    };
    for (const Case& c : cases) {
        Image src(c.width, c.height, 1);
        src.randomise(static_cast<uint32_t>(c.width * 100 + c.height));
        const double f = c.mode == 8 ? 0.6 : 2.5;
        Image a(40, 40, 2);
        Image b(40, 40, 2);
        ASSERT_EQ(Resize(src, Whole(src), a, f, f, c.mode), 0);
        ASSERT_EQ(Resize(src, Whole(src), b, f, f, c.sameAs), 0);
        EXPECT_EQ(a.bytes, b.bytes) << c.width << "x" << c.height << " mode " << c.mode;
        EXPECT_FALSE(AllMarker(a));
    }
}

TEST(ResizeEdges, RegionsAtTheImageEdgeStayInsideTheImage) {
    // Exact-size source buffers (no filler): any read past the last pixel shows under the sanitizer.
    std::mt19937 engine(5);
    const auto rng = [&engine] { return static_cast<int>(engine() % 1000000); };
    for (int round = 0; round < 200; ++round) {
        const int w = 1 + rng() % 40;
        const int h = 1 + rng() % 30;
        Image src(w, h);
        src.randomise(static_cast<uint32_t>(rng()));
        const int x = rng() % w;
        const int y = rng() % h;
        const int mode = kModes[rng() % 5];
        const double f = mode == 8 ? 0.05 + rng() % 95 / 100.0 : 0.1 + rng() % 400 / 100.0;
        Image dst(1 + rng() % 90, 1 + rng() % 90);
        const int status = Resize(src, {x, y, w, h}, dst, f, f, mode);
        ASSERT_TRUE(status == 0 || status == -201) << status;
    }
}

TEST(ResizeVariants, Avx2MatchesScalarBitExactly) {
    const ov::resize::Kernels* avx2 = ov::resize::Avx2Kernels();
    if (avx2 == nullptr) GTEST_SKIP() << "no AVX2 on this processor";
    const ov::resize::Kernels& scalar = ov::resize::ScalarKernels();
    struct Case {
        int w, h;
        Region r;
        int dw, dh;
        double fx, fy;
    };
    const Case cases[] = {
        {64, 48, {0, 0, 64, 48}, 120, 90, 1.875, 1.875}, {65, 47, {3, 5, 50, 31}, 101, 99, 2, 2},
        {97, 61, {0, 0, 97, 61}, 48, 30, 0.5, 0.5},      {33, 29, {1, 2, 31, 27}, 400, 400, 3.3, 2.7},
        {50, 40, {5, 5, 45, 35}, 31, 13, 0.37, 0.29},    {720, 20, {0, 0, 720, 20}, 1351, 38, 1.875, 1.875},
    };
    for (const Case& c : cases) {
        Image src(c.w, c.h, c.w % 2);
        src.randomise(static_cast<uint32_t>(c.w * c.h));
        for (int mode : {2, 4, 8, 16}) {
            if (mode == 8 && (c.fx > 1 || c.fy > 1)) continue;
            Image a(c.dw, c.dh, 1);
            Image b(c.dw, c.dh, 1);
            const auto run = [&](const ov::resize::Kernels& k, Image& d) {
                return ov::ResizeImageWith(k, src.bytes.data(), src.width, src.height, src.step, c.r.x, c.r.y,
                                           c.r.width, c.r.height, d.bytes.data(), d.step, d.width, d.height, c.fx, c.fy,
                                           mode);
            };
            ASSERT_EQ(run(scalar, a), 0);
            ASSERT_EQ(run(*avx2, b), 0);
            EXPECT_EQ(a.bytes, b.bytes) << c.w << "x" << c.h << " mode " << mode;
        }
    }
}

}  // namespace

namespace {

TEST(ResizeVariants, HalvingMatchesTheTwoPasses) {
    // Super-sampling by 0.5 has a 2 x 2 block kernel; it must give what the separable passes give.
    ov::resize::Kernels passes = ov::resize::ScalarKernels();
    passes.halve = nullptr;
    std::vector<const ov::resize::Kernels*> variants = {&ov::resize::ScalarKernels()};
    if (ov::resize::Avx2Kernels() != nullptr) variants.push_back(ov::resize::Avx2Kernels());
    struct Case {
        int w, h;
        Region r;
        int dw, dh;
    };
    const Case cases[] = {
        {64, 48, {0, 0, 64, 48}, 40, 30},   {67, 45, {3, 1, 64, 44}, 100, 100}, {67, 45, {0, 0, 67, 45}, 33, 22},
        {1920, 9, {1, 1, 1919, 8}, 960, 4}, {9, 9, {8, 8, 1, 1}, 4, 4},  // one block at the image edge: half inside
        {41, 31, {39, 29, 10, 10}, 4, 4},                                // a block of two pixels clipped by the edge
        {100, 6, {0, 0, 100, 6}, 17, 3},                                 // destination narrower than the scaled region
    };
    for (const Case& c : cases) {
        Image src(c.w, c.h, c.w % 3);
        src.randomise(static_cast<uint32_t>(c.w + 7 * c.h));
        const auto run = [&](const ov::resize::Kernels& k, Image& d) {
            return ov::ResizeImageWith(k, src.bytes.data(), src.width, src.height, src.step, c.r.x, c.r.y, c.r.width,
                                       c.r.height, d.bytes.data(), d.step, d.width, d.height, 0.5, 0.5, 8);
        };
        Image expected(c.dw, c.dh, 2);
        ASSERT_EQ(run(passes, expected), 0);
        for (const ov::resize::Kernels* k : variants) {
            Image got(c.dw, c.dh, 2);
            ASSERT_EQ(run(*k, got), 0);
            EXPECT_EQ(got.bytes, expected.bytes) << k->name << " " << c.w << "x" << c.h << " at " << c.r.x;
        }
    }
}

}  // namespace
