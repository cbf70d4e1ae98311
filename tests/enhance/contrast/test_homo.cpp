// OvHomo and its tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

#include "enhance/contrast/contrast.h"
#include "tests/enhance/temporal/frame.h"
#include "enhance/ovdll.h"
#include "enhance/primitives/primitives.h"
#include "enhance/primitives/status.h"
#include "enhance/tone/tone.h"

namespace {

using ovtest::AllBytes;
using ovtest::Frame;

struct Tables {
    int low[256];
    int detail[ov::kHomoDetailEntries];
    int Detail(int d) const { return detail[d + 256]; }
};

Tables Build(int coring, float lowGain, float detailGain) {
    Tables t{};
    ov::BuildHomoTables(coring, lowGain, detailGain, t.low, t.detail);
    return t;
}

TEST(HomoTablesTest, DetailDeadZone) {
    struct Case {
        int coring;
        float gain;
        int d;
        int expected;
    };
    const Case cases[] = {
        {7, 1.0f, 0, 0},     {7, 1.0f, 7, 0},      {7, 1.0f, -7, 0},   {7, 1.0f, 8, 1},
        {7, 1.0f, -8, -1},   {7, 1.0f, 255, 248},  {7, 1.0f, -256, -249},
        {0, 1.0f, 0, 0},     {0, 1.0f, 5, 5},      {0, 1.0f, -5, -5},  {0, 1.0f, -256, -256},
        {0, 0.5f, -3, -1},   {0, 0.5f, 3, 1},      // truncation toward zero
        {2, 2.5f, 5, 7},     {2, 2.5f, -5, -7},    // 7.5 and -7.5
        // The dead zone is held to 0 ... 255.
        {300, 1.0f, 255, 0}, {300, 1.0f, -256, -1},
        {-5, 1.0f, 3, 3},    {-5, 1.0f, -3, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "coring " << c.coring << " gain " << c.gain << " d " << c.d);
        EXPECT_EQ(Build(c.coring, 0.25f, c.gain).Detail(c.d), c.expected);
    }
}

TEST(HomoTablesTest, LowPassGainAtMostOne) {
    const Tables quarter = Build(0, 0.25f, 1.0f);
    EXPECT_EQ(quarter.low[3], 0);
    EXPECT_EQ(quarter.low[4], 1);
    EXPECT_EQ(quarter.low[255], 63);
    const Tables two = Build(0, 2.0f, 1.0f);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(two.low[i], i);
    // A NaN low-pass gain is not below 1, so it works as 1; a NaN detail gain gives 0 rather
    // than an undefined conversion.
    const Tables bad = Build(0, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(bad.low[200], 200);
    EXPECT_EQ(bad.Detail(100), 0);
    EXPECT_GT(Build(0, 1.0f, 1e30f).Detail(100), 255);  // saturated, not wrapped
}

TEST(OvHomoTest, UniformFramesTurnBlack) {
    // b = a everywhere, the frame included: the luma becomes 64 + a / 4, uniform, and the
    // stretch maps a uniform plane's level to 0.
    for (const auto& size : {std::pair{16, 12}, std::pair{5, 5}, std::pair{4, 3}, std::pair{1, 1}}) {
        for (int level : {0, 100, 255}) {
            SCOPED_TRACE(testing::Message() << size.first << "x" << size.second << " level " << level);
            Frame src(size.first, size.second), dst(size.first, size.second);
            src.Fill(static_cast<unsigned char>(level));
            EXPECT_EQ(OvHomo(src.data(), src.step, dst.data(), dst.step, src.width, src.height, 0, src.height, 7,
                             0.25f, 1.0f, 64),
                      0);
            EXPECT_TRUE(AllBytes(dst, 0));
        }
    }
}

TEST(OvHomoTest, EquivalentArguments) {
    Frame scene(48, 36);
    scene.FillScene();
    auto run = [&](int planeRows, int coring, float lowGain) {
        Frame dst(48, 36);
        EXPECT_EQ(OvHomo(scene.data(), scene.step, dst.data(), dst.step, 48, 36, 48, planeRows, coring, lowGain, 1.0f,
                         64),
                  0);
        EXPECT_TRUE(ovtest::PaddingUntouched(dst));
        return dst;
    };
    const Frame reference = run(36, 7, 1.0f);
    // The planes always have the frame's height.
    EXPECT_TRUE(ovtest::SamePixels(run(0, 7, 1.0f), reference));
    EXPECT_TRUE(ovtest::SamePixels(run(1000, 7, 1.0f), reference));
    // A low-pass gain above 1 works as 1.
    EXPECT_TRUE(ovtest::SamePixels(run(36, 7, 2.0f), reference));
    // Coring is held to 0 ... 255.
    EXPECT_TRUE(ovtest::SamePixels(run(36, -4, 0.25f), run(36, 0, 0.25f)));
    EXPECT_TRUE(ovtest::SamePixels(run(36, 1000, 0.25f), run(36, 255, 0.25f)));
}

TEST(OvHomoTest, BorderSamplesTakeTheirOwnLuma) {
    // Left half 40, right half 200. Away from the step the local mean equals the luma, so the
    // outer two-sample frame, which the box mean does not reach, must come out like the
    // samples inside it: 64 + 40 / 4 on the left, 64 + 200 / 4 on the right, then stretched.
    Frame src(20, 10), dst(20, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            for (int c = 0; c < 3; ++c) src.Row(y)[3 * x + c] = static_cast<unsigned char>(x < 10 ? 40 : 200);
    ASSERT_EQ(OvHomo(src.data(), src.step, dst.data(), dst.step, 20, 10, 0, 10, 0, 0.25f, 1.0f, 64), 0);
    const int dark = dst.Row(4)[3 * 4];
    const int light = dst.Row(4)[3 * 15];
    EXPECT_LT(dark, light);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 20; ++x) {
            if (x >= 8 && x < 12) continue;  // next to the step the mean differs inside
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(dst.Row(y)[3 * x + c], x < 10 ? dark : light) << "x " << x << " y " << y;
        }
    }
    EXPECT_TRUE(ovtest::PaddingUntouched(dst));
}

// OvHomo's steps written plainly on the split planes: the truncated 5 x 5 mean (the two-sample
// frame keeps the luma), detail outside the dead zone plus a quarter of the mean plus the offset,
// the stretch, and the 3 x 3 median of the colour differences (the one-sample frame as it was).
Frame HomoByParts(const Frame& src, int coring, int offset) {
    const int w = src.width, h = src.height;
    const std::size_t n = static_cast<std::size_t>(w) * h;
    std::vector<unsigned char> planes(3 * n);
    unsigned char* y = planes.data();
    unsigned char* u = y + n;
    unsigned char* v = u + n;
    EXPECT_EQ(ov::SplitYuvPlanes(src.data(), src.step, y, u, v, w, w, h), 0);
    auto at = [w](unsigned char* p, int x, int row) -> unsigned char& {
        return p[static_cast<std::size_t>(row) * w + x];
    };

    std::vector<unsigned char> luma(n), cu(u, u + n), cv(v, v + n);
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; ++x) {
            const int a = at(y, x, r);
            int b = a;
            if (r >= 2 && r < h - 2 && x >= 2 && x < w - 2) {
                int sum = 0;
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx) sum += at(y, x + dx, r + dy);
                b = sum / 25;
            }
            const int d = a - b;
            const int detail = d < -coring ? d + coring : (d >= coring ? d - coring : 0);
            luma[static_cast<std::size_t>(r) * w + x] =
                static_cast<unsigned char>(std::clamp(detail + b / 4 + offset, 0, 255));
        }
    ov::StretchLut(luma.data(), w, w, h, 1);
    for (unsigned char* plane : {u, v}) {
        std::vector<unsigned char>& out = plane == u ? cu : cv;
        for (int r = 1; r < h - 1; ++r)
            for (int x = 1; x < w - 1; ++x) {
                unsigned char win[9];
                int k = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) win[k++] = at(plane, x + dx, r + dy);
                std::nth_element(win, win + 4, win + 9);
                out[static_cast<std::size_t>(r) * w + x] = win[4];
            }
    }
    Frame expected(w, h);
    EXPECT_EQ(ov::MergeYuvPlanes(luma.data(), cu.data(), cv.data(), w, expected.data(), expected.step, w, h), 0);
    return expected;
}

TEST(OvHomoTest, FollowsItsStepsOnATexturedFrame) {
    // Colour texture with a few spikes, so that the detail, the dead zone, the clamp and the
    // medians all matter.
    Frame src(37, 29);
    src.FillScene();
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x) {
            unsigned char* p = src.Row(y) + 3 * x;
            p[1] = static_cast<unsigned char>(p[1] + ((x * 7 + y * 13) % 23));
            if ((x * 5 + y * 3) % 17 == 0) p[0] = p[2] = 250;
            if ((x + y * 11) % 19 == 0) p[1] = 5;
        }
    for (int coring : {0, 7, 40})
        for (int offset : {64, 0, -30}) {
            SCOPED_TRACE(testing::Message() << "coring " << coring << " offset " << offset);
            const Frame expected = HomoByParts(src, coring, offset);
            Frame dst(37, 29);
            ASSERT_EQ(OvHomo(src.data(), src.step, dst.data(), dst.step, 37, 29, 37, 29, coring, 0.25f, 1.0f, offset),
                      0);
            EXPECT_TRUE(ovtest::SamePixels(dst, expected));
            EXPECT_TRUE(ovtest::PaddingUntouched(dst));
        }
}

TEST(OvHomoTest, ChecksItsArguments) {
    Frame src(8, 8), dst(8, 8);
    src.Fill(10);
    EXPECT_EQ(OvHomo(nullptr, src.step, dst.data(), dst.step, 8, 8, 0, 8, 0, 0.25f, 1.0f, 64), ov::kErrNull);
    EXPECT_EQ(OvHomo(src.data(), src.step, nullptr, dst.step, 8, 8, 0, 8, 0, 0.25f, 1.0f, 64), ov::kErrNull);
    EXPECT_EQ(OvHomo(src.data(), src.step, dst.data(), dst.step, 0, 8, 0, 8, 0, 0.25f, 1.0f, 64), ov::kErrSize);
    EXPECT_EQ(OvHomo(src.data(), 23, dst.data(), dst.step, 8, 8, 0, 8, 0, 0.25f, 1.0f, 64), ov::kErrStep);
    EXPECT_EQ(OvHomo(src.data(), src.step, dst.data(), 0, 8, 8, 0, 8, 0, 0.25f, 1.0f, 64), ov::kErrStep);
    EXPECT_TRUE(AllBytes(dst, ovtest::kPadMarker));
}

}  // namespace
