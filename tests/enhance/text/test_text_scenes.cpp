#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "tests/enhance/tone/test_image.h"
#include "enhance/ovdll.h"
#include "enhance/text/text.h"
#include "enhance/tone/tone.h"

namespace {

using ovtest::ExpectBorderMatchesInner;
using ovtest::TestImage;
using ovtest::FrameStep;
using ovtest::NamedScene;
using ovtest::Scene;
const NamedScene kScenes[] = {{"OvScTexteImprime", OvScTexteImprime}, {"OvScTexteManuel", OvScTexteManuel}};


// 32 x 32 of `ground` with a line of `ink` on row 16, columns 4 ... 27. The statistics count the
// inner 30 x 30 pixels; the 24 line pixels are 2.7 % of them, so the 2 % points are the two levels.
TestImage LinePage(int ground, int ink) {
    TestImage img(32, 32, 3, FrameStep(32), static_cast<unsigned char>(ground));
    for (int x = 4; x < 28; ++x) img.Set(x, 16, {ink, ink, ink});
    return img;
}

void ExpectGrey(const TestImage& img, int x, int y, int v, const char* what) {
    for (int c = 0; c < 3; ++c) ASSERT_EQ(img.At(x, y)[c], v) << what << " at " << x << "," << y;
}

// Light page (mean 214.9 above the middle 125 of the points): ink far below the background
// estimate is pushed to 0, the page turns white, row 0 stays.
TEST(TextScenes, PrintedTextOnALightPage) {
    const TestImage src = LinePage(220, 30);
    TestImage dst(32, 32, 3, FrameStep(32));
    ASSERT_EQ(OvScTexteImprime(src.data(), src.step, dst.data(), dst.step, 32, 32, 0, 50), 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool line = y == 16 && x >= 4 && x < 28;
            ExpectGrey(dst, x, y, y == 0 ? 220 : (line ? 0 : 255), "printed page");
        }
}

// Dark board (mean 35 below the middle 125): the light line is pushed to 255, the board to 0.
TEST(TextScenes, PrintedTextOnADarkBoard) {
    const TestImage src = LinePage(30, 220);
    TestImage dst(32, 32, 3, FrameStep(32));
    ASSERT_EQ(OvScTexteImprime(src.data(), src.step, dst.data(), dst.step, 32, 32, 0, 50), 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool line = y == 16 && x >= 4 && x < 28;
            ExpectGrey(dst, x, y, y == 0 ? 30 : (line ? 255 : 0), "printed board");
        }
}

// Handwritten: the enhanced line grows by one pixel on every side (erosion on a page, dilation on
// a board). Row 1 takes the extreme of rows 0 ... 2, so the unchanged row 0 shows there, and the
// border replication copies it to row 0.
TEST(TextScenes, HandwrittenTextThickensTheStrokes) {
    const struct {
        int ground, ink, outRows01, outLine, outGround;
    } rows[] = {{220, 30, 220, 0, 255}, {30, 220, 30, 255, 0}};
    for (const auto& r : rows) {
        const TestImage src = LinePage(r.ground, r.ink);
        TestImage dst(32, 32, 3, FrameStep(32));
        ASSERT_EQ(OvScTexteManuel(src.data(), src.step, dst.data(), dst.step, 32, 32, 0, 50), 0);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const bool line = y >= 15 && y <= 17 && x >= 3 && x <= 28;
                ExpectGrey(dst, x, y, y <= 1 ? r.outRows01 : (line ? r.outLine : r.outGround), "handwritten");
            }
    }
}

// The printed scene built from its parts: the frame's polarity, the level's threshold and the
// enhancer on a copy; the handwritten one adds the per-channel 3 x 3 extreme inside and the
// one-pixel frame from its inner neighbours.
TestImage PrintedByParts(const TestImage& src, int level, unsigned char* dark) {
    ov::ImageStats stats{};
    ov::ComputeImageStats(src.data(), src.step, src.width, src.height, &stats, 3);
    *dark = stats.darkBackground;
    TestImage out = src;
    EXPECT_EQ(ov::EnhanceText(out.data(), out.step, src.width, src.height, stats.darkBackground,
                              ov::TextThreshold(level)),
              0);
    return out;
}

TestImage HandwrittenByParts(const TestImage& src, int level) {
    unsigned char dark = 0;
    const TestImage page = PrintedByParts(src, level, &dark);
    TestImage out = page;
    const int w = src.width, h = src.height;
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x)
            for (int c = 0; c < 3; ++c) {
                int v = page.At(x, y)[c];
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int n = page.At(x + dx, y + dy)[c];
                        v = dark != 0 ? std::max(v, n) : std::min(v, n);
                    }
                out.At(x, y)[c] = static_cast<unsigned char>(v);
            }
    for (int x = 0; x < w; ++x)
        for (int c = 0; c < 3; ++c) {
            out.At(x, 0)[c] = out.At(x, 1)[c];
            out.At(x, h - 1)[c] = out.At(x, h - 2)[c];
        }
    for (int y = 0; y < h; ++y)
        for (int c = 0; c < 3; ++c) {
            out.At(0, y)[c] = out.At(1, y)[c];
            out.At(w - 1, y)[c] = out.At(w - 2, y)[c];
        }
    return out;
}

TEST(TextScenes, TheLevelSetsTheThreshold) {
    // A light page and a dark board with strokes of several contrasts.
    TestImage page = LinePage(205, 150);
    for (int x = 3; x < 29; ++x) page.Set(x, 8, {185, 180, 190});
    TestImage board = LinePage(40, 90);
    for (int x = 3; x < 29; ++x) board.Set(x, 24, {70, 65, 60});
    for (const TestImage* src : {&page, &board})
        for (int level : {0, 14, 30, 50, 80, 100}) {
            SCOPED_TRACE(testing::Message() << (src == &page ? "page" : "board") << " level " << level);
            unsigned char dark = 0;
            const TestImage printed = PrintedByParts(*src, level, &dark);
            EXPECT_EQ(dark, src == &page ? 0 : 1);
            TestImage out(32, 32, 3, FrameStep(32));
            ASSERT_EQ(OvScTexteImprime(src->data(), src->step, out.data(), out.step, 32, 32, 0, level), 0);
            for (int y = 0; y < 32; ++y)
                for (int i = 0; i < 96; ++i)
                    ASSERT_EQ(out.At(0, y)[i], printed.At(0, y)[i]) << "printed " << y << "," << i;
            const TestImage handwritten = HandwrittenByParts(*src, level);
            ASSERT_EQ(OvScTexteManuel(src->data(), src->step, out.data(), out.step, 32, 32, 0, level), 0);
            for (int y = 0; y < 32; ++y)
                for (int i = 0; i < 96; ++i)
                    ASSERT_EQ(out.At(0, y)[i], handwritten.At(0, y)[i]) << "handwritten " << y << "," << i;
        }
    // The faint stroke of the page stays ink at level 0 and joins the white page at level 100.
    TestImage low(32, 32, 3, FrameStep(32)), high(32, 32, 3, FrameStep(32));
    ASSERT_EQ(OvScTexteImprime(page.data(), page.step, low.data(), low.step, 32, 32, 0, 0), 0);
    ASSERT_EQ(OvScTexteImprime(page.data(), page.step, high.data(), high.step, 32, 32, 0, 100), 0);
    for (int x = 8; x < 24; ++x) {
        EXPECT_LT(low.At(x, 8)[0], 255) << "column " << x;
        ExpectGrey(high, x, 8, 255, "level 100");
    }
}

TEST(TextScenes, UniformFrameIsTakenForADarkBoard) {
    // The high point is raised 10 above the mean, so the middle lies above it: dark board. Once the
    // estimate has settled the pixels turn black.
    const TestImage src(64, 16, 3, 0, 200);
    TestImage dst(64, 16, 3);
    ASSERT_EQ(OvScTexteImprime(src.data(), src.step, dst.data(), dst.step, 64, 16, 0, 50), 0);
    for (int x = 0; x < 64; ++x) {
        ExpectGrey(dst, x, 0, 200, "row 0");
        ExpectGrey(dst, x, 15, 0, "last row");
    }
}

TEST(TextScenes, OptionIsIgnored) {
    TestImage src = LinePage(210, 40);
    src.Set(9, 9, {90, 20, 140});
    for (const NamedScene& s : kScenes) {
        TestImage first(32, 32, 3, FrameStep(32));
        ASSERT_EQ(s.fn(src.data(), src.step, first.data(), first.step, 32, 32, 0, 60), 0);
        for (int option : {-5, 1, 3, 10, 99}) {
            TestImage other(32, 32, 3, FrameStep(32));
            ASSERT_EQ(s.fn(src.data(), src.step, other.data(), other.step, 32, 32, option, 60), 0);
            EXPECT_EQ(first.bytes, other.bytes) << s.name << " option " << option;
        }
    }
}

TEST(TextScenes, HandwrittenBorderPixelsEqualTheirInnerNeighbours) {
    const int w = 27, h = 14;
    TestImage src(w, h, 3, FrameStep(w));
    src.FillPattern(21);
    TestImage dst(w, h, 3, FrameStep(w));
    ASSERT_EQ(OvScTexteManuel(src.data(), src.step, dst.data(), dst.step, w, h, 0, 50), 0);
    ExpectBorderMatchesInner(dst);
}

TEST(TextScenes, DestinationEqualToSourceGivesTheSameResult) {
    const int w = 31, h = 12;
    TestImage src(w, h, 3, FrameStep(w));
    src.FillPattern(17);
    for (const NamedScene& s : kScenes)
        for (int level : {0, 50, 100}) {
            TestImage apart(w, h, 3, FrameStep(w));
            ASSERT_EQ(s.fn(src.data(), src.step, apart.data(), apart.step, w, h, 0, level), 0);
            TestImage inPlace = src;
            ASSERT_EQ(s.fn(inPlace.data(), inPlace.step, inPlace.data(), inPlace.step, w, h, 0, level), 0);
            for (int y = 0; y < h; ++y)
                for (int i = 0; i < 3 * w; ++i)
                    ASSERT_EQ(apart.At(0, y)[i], inPlace.At(0, y)[i]) << s.name << " level " << level;
        }
}

TEST(TextScenes, ArgumentsAreCheckedBeforeAnyWork) {
    unsigned char pixels[4 * 3 * 4] = {};
    const struct {
        const char* name;
        bool nullSrc, nullDst;
        int width, height, srcStep, dstStep;
        int expected;
    } rows[] = {
        {"null source", true, false, 4, 4, 12, 12, -8},
        {"null destination", false, true, 4, 4, 12, 12, -8},
        {"null before size", false, true, 4, 0, 12, 12, -8},
        {"zero height", false, false, 4, 0, 12, 12, -6},
        {"negative width", false, false, -3, 4, 12, 12, -6},
        {"size before step", false, false, 4, 0, 5, 5, -6},
        {"source step too small", false, false, 4, 4, 11, 12, -14},
        {"destination step too small", false, false, 4, 4, 12, 2, -14},
        {"negative step", false, false, 4, 4, -12, 12, -14},
    };
    for (const NamedScene& s : kScenes)
        for (const auto& r : rows) {
            unsigned char out[4 * 3 * 4];
            std::fill(std::begin(out), std::end(out), 0xAB);
            const int got = s.fn(r.nullSrc ? nullptr : pixels, r.srcStep, r.nullDst ? nullptr : out, r.dstStep,
                                 r.width, r.height, 0, 50);
            EXPECT_EQ(got, r.expected) << s.name << ": " << r.name;
            for (unsigned char b : out) ASSERT_EQ(b, 0xAB) << s.name << ": " << r.name << " wrote";
        }
}

TEST(TextScenes, TinyFrames) {
    // Buffers of exactly 3 x width x height bytes. One row is never changed; below 3 pixels the
    // handwritten scene has no inner region to thicken and gives the printed scene's result.
    const struct {
        int w, h;
    } sizes[] = {{1, 1}, {2, 2}, {1, 5}, {5, 1}, {2, 6}, {6, 2}, {3, 3}};
    for (const auto& sz : sizes) {
        SCOPED_TRACE(std::to_string(sz.w) + "x" + std::to_string(sz.h));
        TestImage src(sz.w, sz.h, 3);
        src.FillPattern(static_cast<unsigned>(sz.w * 7 + sz.h));
        TestImage printed(sz.w, sz.h, 3), handwritten(sz.w, sz.h, 3);
        ASSERT_EQ(OvScTexteImprime(src.data(), src.step, printed.data(), printed.step, sz.w, sz.h, 0, 50), 0);
        ASSERT_EQ(OvScTexteManuel(src.data(), src.step, handwritten.data(), handwritten.step, sz.w, sz.h, 0, 50), 0);
        if (sz.h == 1) {
            EXPECT_EQ(printed.bytes, src.bytes);
        }
        if (sz.w < 3 || sz.h < 3) {
            EXPECT_EQ(handwritten.bytes, printed.bytes);
        } else {
            // 3 x 3: the one inner pixel spreads over the whole frame.
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 3; ++x)
                    for (int c = 0; c < 3; ++c) EXPECT_EQ(handwritten.At(x, y)[c], handwritten.At(1, 1)[c]);
        }
    }
}

}  // namespace
