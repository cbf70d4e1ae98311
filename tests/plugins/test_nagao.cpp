// The Nagao plug-in: the conversions, the filter against a plain form of its nine windows,
// fixtures worked by hand, small frames, the destination step, the dialog.
#include <gtest/gtest.h>

#include <QPushButton>

#include <algorithm>
#include <memory>
#include <vector>

#include "tests/plugins/dialog_test_support.h"
#include "tests/plugins/plugin_test_support.h"
#include "plugins/pluginNagao/Nagao.h"
#include "plugins/pluginNagao/NagaoDialog.h"

using plugintest::Frame;

namespace {

struct Ycc {
    int y, c1, c2;
};

Ycc ToYcc(const unsigned char* p) { return {(p[2] + 2 * p[1] + p[0]) >> 2, (p[0] - p[1] + 255) >> 1, (p[2] - p[1] + 255) >> 1}; }

std::vector<unsigned char> FromYcc(int y, int c1, int c2) {
    const int g = std::clamp((2 * y - c1 - c2 + 255) >> 1, 0, 255);
    return {static_cast<unsigned char>(std::clamp(g + 2 * c1 - 255, 0, 255)), static_cast<unsigned char>(g),
            static_cast<unsigned char>(std::clamp(g + 2 * c2 - 255, 0, 255))};
}

// The nine windows as offset lists, in their order of comparison.
std::vector<std::pair<int, int>> WindowOffsets(int k) {
    std::vector<std::pair<int, int>> w;
    auto square = [&w](int cx, int cy) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) w.emplace_back(cx + dx, cy + dy);
    };
    switch (k) {
    case 0: for (int d = -2; d <= 2; ++d) w.emplace_back(-2, d); for (int d = -1; d <= 1; ++d) w.emplace_back(-1, d); w.emplace_back(0, 0); break;
    case 1: for (int d = -2; d <= 2; ++d) w.emplace_back(d, -2); for (int d = -1; d <= 1; ++d) w.emplace_back(d, -1); w.emplace_back(0, 0); break;
    case 2: for (int d = -2; d <= 2; ++d) w.emplace_back(2, d); for (int d = -1; d <= 1; ++d) w.emplace_back(1, d); w.emplace_back(0, 0); break;
    case 3: for (int d = -2; d <= 2; ++d) w.emplace_back(d, 2); for (int d = -1; d <= 1; ++d) w.emplace_back(d, 1); w.emplace_back(0, 0); break;
    case 4: square(-1, -1); break;
    case 5: square(1, -1); break;
    case 6: square(-1, 1); break;
    case 7: square(1, 1); break;
    default: square(0, 0); break;
    }
    return w;
}

// Every window of every pixel summed from its offsets.
std::vector<unsigned char> Reference(const Frame& src) {
    std::vector<unsigned char> out;
    for (int y = 0; y < src.height; ++y) {
        for (int x = 0; x < src.width; ++x) {
            const bool border = x < 2 || y < 2 || x >= src.width - 2 || y >= src.height - 2;
            Ycc result = ToYcc(src.Pixel(x, y));
            if (!border) {
                long bestD = -1;
                for (int k = 0; k < 9; ++k) {
                    long s = 0, q = 0, c1 = 0, c2 = 0;
                    for (const auto& [dx, dy] : WindowOffsets(k)) {
                        const Ycc p = ToYcc(src.Pixel(x + dx, y + dy));
                        s += p.y;
                        q += p.y * p.y;
                        c1 += p.c1;
                        c2 += p.c2;
                    }
                    const long d = 9 * q - s * s;
                    if (bestD < 0 || d < bestD) {
                        bestD = d;
                        result = {int(s / 9), int(c1 / 9), int(c2 / 9)};
                    }
                }
            }
            const auto bgr = FromYcc(result.y, result.c1, result.c2);
            out.insert(out.end(), bgr.begin(), bgr.end());
        }
    }
    return out;
}

std::vector<unsigned char> Filter(const Frame& src, Frame& dst) {
    EXPECT_EQ(nagao::Process(src.bytes.data(), src.step, dst.bytes.data(), dst.step, src.width, src.height), 0);
    return dst.Pixels();
}

std::vector<unsigned char> PixelOf(const Frame& f, int x, int y) { return {f.Pixel(x, y), f.Pixel(x, y) + 3}; }

TEST(Nagao, ConversionsBothWays) {
    const struct {
        unsigned char bgr[3];
        Ycc ycc;
        unsigned char back[3];
    } cases[] = {
        {{255, 255, 255}, {255, 127, 127}, {254, 255, 254}},  // white loses a step on blue and red
        {{0, 0, 0}, {0, 127, 127}, {0, 0, 0}},
        {{128, 128, 128}, {128, 127, 127}, {127, 128, 127}},
        {{255, 0, 255}, {127, 255, 255}, {255, 0, 255}},      // 2Y - C1 - C2 + 255 = -1: green -1 >> 1 = -1 -> 0
        {{0, 255, 0}, {127, 0, 0}, {0, 254, 0}},              // green 509 >> 1 = 254; blue and red limited to 0
        {{120, 100, 80}, {100, 137, 117}, {119, 100, 79}},
    };
    for (const auto& c : cases) {
        Frame f(1, 1, 4);
        f.Set(0, 0, c.bgr[0], c.bgr[1], c.bgr[2]);
        nagao::ToLumaChroma(f.bytes.data(), f.step, 1, 1);
        EXPECT_EQ(f.Pixel(0, 0)[0], c.ycc.y);
        EXPECT_EQ(f.Pixel(0, 0)[1], c.ycc.c1);
        EXPECT_EQ(f.Pixel(0, 0)[2], c.ycc.c2);
        nagao::FromLumaChroma(f.bytes.data(), f.step, 1, 1);
        EXPECT_EQ(PixelOf(f, 0, 0), std::vector<unsigned char>(c.back, c.back + 3)) << int(c.bgr[0]) << ',' << int(c.bgr[1]);
        EXPECT_TRUE(f.PaddingUntouched());
    }
}

TEST(Nagao, MatchesEveryWindowSummedPlainly) {
    std::uint32_t seed = 500;
    for (const auto& size : plugintest::kSizes) {
        Frame src(size.width, size.height, size.extraStep), dst(size.width, size.height, size.extraStep);
        src.Randomise(seed++);
        // Quantised values make equal measures, and so the order of the windows, common.
        Frame coarse = src;
        for (auto& b : coarse.bytes) b = static_cast<unsigned char>(b & 0xC0);
        for (const Frame* f : {&src, &coarse}) {
            const auto before = f->bytes;
            ASSERT_EQ(Filter(*f, dst), Reference(*f)) << size.width << 'x' << size.height;
            EXPECT_EQ(f->bytes, before);
            EXPECT_TRUE(dst.PaddingUntouched());
        }
    }
}

// The step edge worked by hand: columns 0 and 1 black, 2 to 4 grey 200. At the centre window 0
// has D = 320000, window 1 D = 720000, window 2 (all grey) D = 0 and wins: blue 199, green 200,
// red 199. The border pixels go through the two conversions only.
TEST(Nagao, StepEdge) {
    Frame src(5, 5), dst(5, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) src.Set(x, y, x < 2 ? 0 : 200, x < 2 ? 0 : 200, x < 2 ? 0 : 200);
    Filter(src, dst);
    EXPECT_EQ(PixelOf(dst, 2, 2), (std::vector<unsigned char>{199, 200, 199}));
    EXPECT_EQ(PixelOf(dst, 0, 2), (std::vector<unsigned char>{0, 0, 0}));
    EXPECT_EQ(PixelOf(dst, 4, 4), (std::vector<unsigned char>{199, 200, 199}));
}

// Every window flat in luminance (D = 0 everywhere), but column 0 coloured: blue 120, green 100,
// red 80 has Y 100 like grey 100, with C1 137 and C2 117 against 127 and 127. Window 0 comes
// first and wins the tie with window 8: five coloured and four grey pixels give C1 = 1193 / 9
// = 132 and C2 = 1093 / 9 = 121, so the centre becomes G = (200 - 132 - 121 + 255) >> 1 = 101,
// B = 101 + 264 - 255 = 110, R = 101 + 242 - 255 = 88 (window 8 would have left it grey).
TEST(Nagao, EarlierWindowWinsATie) {
    Frame src(5, 5), dst(5, 5);
    src.Fill(100, 100, 100);
    for (int y = 0; y < 5; ++y) src.Set(0, y, 120, 100, 80);
    Filter(src, dst);
    EXPECT_EQ(PixelOf(dst, 2, 2), (std::vector<unsigned char>{110, 101, 88}));
    EXPECT_EQ(PixelOf(dst, 0, 0), (std::vector<unsigned char>{119, 100, 79}));
    EXPECT_EQ(PixelOf(dst, 1, 1), (std::vector<unsigned char>{99, 100, 99}));
}

TEST(Nagao, FlatFramesAndFramesWithoutInnerPixels) {
    const struct {
        int width, height;
        unsigned char in, out[3];
    } cases[] = {
        {9, 7, 255, {254, 255, 254}}, {9, 7, 0, {0, 0, 0}}, {9, 7, 128, {127, 128, 127}},
        // Under 5 pixels in a direction every pixel is border, under 4 too: only existing
        // pixels are copied, nothing is read or written outside the frame.
        {1, 1, 255, {254, 255, 254}}, {3, 9, 255, {254, 255, 254}}, {9, 3, 128, {127, 128, 127}},
        {4, 4, 255, {254, 255, 254}}, {2, 1, 128, {127, 128, 127}},
    };
    for (const auto& c : cases) {
        Frame src(c.width, c.height), dst(c.width, c.height);
        src.Fill(c.in, c.in, c.in);
        Filter(src, dst);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                ASSERT_EQ(PixelOf(dst, x, y), std::vector<unsigned char>(c.out, c.out + 3)) << c.width << 'x' << c.height;
        EXPECT_TRUE(dst.PaddingUntouched());
    }
}

TEST(Nagao, DestinationStepOfItsOwn) {
    const int w = 11, h = 8;
    Frame src(w, h, 4);
    src.Randomise(9);
    const auto expected = Reference(src);
    for (const int dstStep : {w * 3, w * 3 + 2, src.step + 31}) {
        std::unique_ptr<unsigned char[]> dst(new unsigned char[std::size_t(dstStep) * h]);
        std::fill_n(dst.get(), dstStep * h, 0xEE);
        nagao::Process(src.bytes.data(), src.step, dst.get(), dstStep, w, h);
        std::vector<unsigned char> pixels;
        for (int y = 0; y < h; ++y) {
            pixels.insert(pixels.end(), dst.get() + y * dstStep, dst.get() + y * dstStep + 3 * w);
            for (int x = 3 * w; x < dstStep; ++x) ASSERT_EQ(dst[y * dstStep + x], 0xEE);
        }
        EXPECT_EQ(pixels, expected) << dstStep;
    }
    std::vector<unsigned char> dst(64, 0xEE);
    nagao::Process(src.bytes.data(), src.step, dst.data(), src.step, w, 0);
    nagao::Process(src.bytes.data(), src.step, dst.data(), 2, w, 1);
    EXPECT_EQ(dst, std::vector<unsigned char>(64, 0xEE));
}

// The dialog shows the name; OK, Escape and the close box all end it.
TEST(NagaoDialog, EveryWayOutEndsIt) {
    plugintest::EnsureApplication();
    const struct {
        const char* how;
        void (*leave)(QWidget*);
    } ways[] = {
        {"OK", [](QWidget* d) { d->findChild<QPushButton*>("1")->click(); }},
        {"Escape", [](QWidget* d) { plugintest::PressEscape(d); }},
        {"close box", [](QWidget* d) { d->close(); }},
    };
    for (const auto& way : ways) {
        std::int32_t result = -1;
        EXPECT_TRUE(plugintest::WhileModal(way.leave, [&] { result = nagao::RunDialog(nullptr); })) << way.how;
        EXPECT_EQ(result, 0) << way.how;
    }
    std::unique_ptr<QDialog> dialog(nagao::CreateDialog(nullptr));
    EXPECT_EQ(dialog->windowTitle(), "Dialog");
    EXPECT_NE(dialog->findChild<QPushButton*>("1"), nullptr);
}

}  // namespace
