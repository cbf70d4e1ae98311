/*
 * Tests the two scene functions in kScenes. Each takes a source and a destination of three-byte
 * pixels with their row steps, the size, an option and a last integer, and returns 0 or a negative
 * error code. In these tests bit 1 of the option picks equalising over the stretch or dark curve.
 * Bit 0 set maps every byte directly; bit 0 clear maps a luma plane and passes the colour
 * differences through a 3 x 3 median. The tests also hold the scenes to rules on border pixels,
 * in-place runs, row steps and argument checks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "tests/enhance/tone/test_image.h"
#include "enhance/ovdll.h"
#include "enhance/tone/tone.h"

namespace {

using ovtest::ExpectBorderMatchesInner;
using ovtest::TestImage;
using ovtest::FrameStep;
using ovtest::NamedScene;
using ovtest::Scene;
// Every loop below runs these two scenes; OvScSombre is the one whose results follow the dark and
// bright-equalise curves.
const NamedScene kScenes[] = {{"OvScNormal", OvScNormal}, {"OvScSombre", OvScSombre}};


// Compares only the 3 x width pixel bytes of each row, so differing filler after them never
// counts.
bool SamePixels(const TestImage& a, const TestImage& b) {
    for (int y = 0; y < a.height; ++y)
        for (int i = 0; i < 3 * a.width; ++i)
            if (a.At(0, y)[i] != b.At(0, y)[i]) return false;
    return true;
}

TEST(ToneScenes, OptionRowsOnAUniformGreyFrame) {
    // Grey 100 splits into Y 100, U = V = 128. Stretch: 100 -> 0; dark curve: 1; equalise: 200;
    // bright equalise: 243. Only bits 0 and 1 of the option count.
    const struct {
        Scene scene;
        // Read as bits: -1 and -2 have bit 1 set and -4 and 1 << 20 have it clear, which is why
        // the negative rows split between 200 and 0.
        int option;
        int expected;
    } rows[] = {
        {OvScNormal, 0, 0},   {OvScNormal, 1, 0},   {OvScNormal, 2, 200}, {OvScNormal, 3, 200},
        {OvScNormal, 4, 0},   {OvScNormal, 5, 0},   {OvScNormal, 6, 200}, {OvScNormal, 7, 200},
        {OvScNormal, -1, 200}, {OvScNormal, -2, 200}, {OvScNormal, -4, 0}, {OvScNormal, 1 << 20, 0},
        {OvScSombre, 0, 1},   {OvScSombre, 1, 1},   {OvScSombre, 2, 243}, {OvScSombre, 3, 243},
        {OvScSombre, 4, 1},   {OvScSombre, 5, 1},   {OvScSombre, 6, 243}, {OvScSombre, 7, 243},
        {OvScSombre, -1, 243}, {OvScSombre, -2, 243}, {OvScSombre, -4, 1},
    };
    // Width 21 gives 63 pixel bytes in a 64-byte frame row; dst starts at 9, so the filler check
    // at byte 63 shows the scene writes nothing past the pixels.
    for (const auto& r : rows) {
        const int w = 21;  // 63 bytes a row, one filler byte
        TestImage src(w, 20, 3, FrameStep(w), 100);
        TestImage dst(w, 20, 3, FrameStep(w), 9);
        ASSERT_EQ(r.scene(src.data(), src.step, dst.data(), dst.step, w, 20, r.option, 50), 0);
        for (int y = 0; y < 20; ++y) {
            for (int i = 0; i < 3 * w; ++i)
                ASSERT_EQ(dst.At(0, y)[i], r.expected) << "option " << r.option << " row " << y << " byte " << i;
            EXPECT_EQ(dst.At(0, y)[3 * w], 9) << "filler";
        }
    }
}

TEST(ToneScenes, ColourOptionsMapEachByte) {
    // 10 x 10, no margins, 300 bytes: 7 bytes of 50 and 7 of 178 put the 2 % points there
    // (7 x 50 > 300); stretch gain 255 / 128: 50 -> 0, 100 -> 99, 178 -> 255; the dark
    // curve: 1, 149, 252.
    TestImage src(10, 10, 3, 0, 100);
    // Four pixels of (50, 100, 178) and three of (178, 50, 100) put 7 bytes of 50 and 7 of 178 in
    // row 0; the other bytes stay 100.
    for (int x = 0; x < 4; ++x) src.Set(x, 0, {50, 100, 178});
    for (int x = 4; x < 7; ++x) src.Set(x, 0, {178, 50, 100});
    const struct {
        Scene scene;
        // Options 1 and 5 have bit 0 set and bit 1 clear, so each byte goes through the stretch or
        // dark curve on its own.
        int option;
        int m50, m100, m178;
    } rows[] = {{OvScNormal, 1, 0, 99, 255}, {OvScNormal, 5, 0, 99, 255}, {OvScSombre, 1, 1, 149, 252}};
    for (const auto& r : rows) {
        TestImage dst(10, 10, 3);
        ASSERT_EQ(r.scene(src.data(), src.step, dst.data(), dst.step, 10, 10, r.option, 50), 0);
        for (std::size_t i = 0; i < src.bytes.size(); ++i) {
            const int in = src.bytes[i];
            const int expected = in == 50 ? r.m50 : in == 100 ? r.m100 : r.m178;
            ASSERT_EQ(dst.bytes[i], expected) << "option " << r.option << " byte " << i;
        }
    }
}

TEST(ToneScenes, ColourEqualiseOnTwoLevels) {
    // 150 bytes of 40 and 150 of 200: 40 -> 2 x 40 x 0.5 = 40, 200 -> 255; bright: 73 and 255.
    TestImage src(10, 10, 3);
    // Rows 0 to 4 hold one 200 and two 40 per pixel and rows 5 to 9 the reverse: 50 x 2 + 50 = 150
    // bytes of each level.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            if (y < 5)
                src.Set(x, y, {40, 200, 40});
            else
                src.Set(x, y, {200, 40, 200});
    const struct {
        Scene scene;
        // Options 3 and -1 set both low bits, so every byte is equalised directly.
        int option;
        int m40;
    } rows[] = {{OvScNormal, 3, 40}, {OvScNormal, -1, 40}, {OvScSombre, 3, 73}};
    for (const auto& r : rows) {
        TestImage dst(10, 10, 3);
        ASSERT_EQ(r.scene(src.data(), src.step, dst.data(), dst.step, 10, 10, r.option, 0), 0);
        for (std::size_t i = 0; i < src.bytes.size(); ++i)
            ASSERT_EQ(dst.bytes[i], src.bytes[i] == 40 ? r.m40 : 255) << "option " << r.option << " byte " << i;
    }
}

TEST(ToneScenes, GreyStaysGreyOnLumaOptions) {
    // Width 33 gives 99 pixel bytes in 100-byte frame rows.
    const int w = 33, h = 17;
    TestImage src(w, h, 3, FrameStep(w));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Levels wrap at 256; at (32, 16), 224 + 208 = 432 becomes 176, so the frame spans
            // most levels.
            const int v = (x * 7 + y * 13) % 256;
            src.Set(x, y, {v, v, v});
        }
    // The luma plane of a grey frame is the frame's level; the scene maps it by the curve.
    TestImage plane(w, h, 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) *plane.At(x, y) = src.At(x, y)[0];
    const struct {
        Scene scene;
        int option;
        void (*curve)(unsigned char*, int, int, int, int);
    } rows[] = {{OvScNormal, 0, ov::StretchLut}, {OvScNormal, 2, ov::EqualizeLut}, {OvScNormal, -2, ov::EqualizeLut},
                {OvScSombre, 0, ov::DarkLut},    {OvScSombre, 2, ov::EqualizeBrightLut}};
    for (const auto& r : rows) {
        // The expected plane is the source plane put through the curve itself, so this checks how
        // the scene applies the curve, not the curve's numbers.
        TestImage expected = plane;
        r.curve(expected.data(), expected.step, w, h, 1);
        TestImage dst(w, h, 3, FrameStep(w));
        ASSERT_EQ(r.scene(src.data(), src.step, dst.data(), dst.step, w, h, r.option, 50), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const unsigned char* p = dst.At(x, y);
                ASSERT_EQ(p[0], p[1]) << "option " << r.option << " at " << x << "," << y;
                ASSERT_EQ(p[1], p[2]) << "option " << r.option << " at " << x << "," << y;
                // The one-pixel frame takes its inner neighbour's value.
                const int ix = x == 0 ? 1 : (x == w - 1 ? w - 2 : x);
                const int iy = y == 0 ? 1 : (y == h - 1 ? h - 2 : y);
                ASSERT_EQ(p[0], *expected.At(ix, iy)) << "option " << r.option << " at " << x << "," << y;
            }
    }
}

TEST(ToneScenes, LumaOptionsCleanTheColourDifferencesWithAMedian) {
    // Grey 100 with a lone pixel of colour (150, 120, 90) at (2, 2) and a 4 x 4 block of it at
    // columns and rows 6 ... 9. The 3 x 3 median of the colour differences takes the lone pixel's
    // colour away (its luma alone is mapped); inside the block the colour stays.
    const int w = 12, h = 12;
    TestImage src(w, h, 3, FrameStep(w), 100);
    src.Set(2, 2, {150, 120, 90});
    for (int y = 6; y < 10; ++y)
        for (int x = 6; x < 10; ++x) src.Set(x, y, {150, 120, 90});
    for (const NamedScene& s : kScenes)
        for (int option : {0, 2}) {
            SCOPED_TRACE(std::string(s.name) + " option " + std::to_string(option));
            TestImage dst(w, h, 3, FrameStep(w));
            ASSERT_EQ(s.fn(src.data(), src.step, dst.data(), dst.step, w, h, option, 50), 0);
            // Only one of the nine samples in the 3 x 3 window at (2, 2) is coloured, so the
            // median of each colour difference is grey's and the lone pixel comes out with three
            // equal bytes.
            const unsigned char* lone = dst.At(2, 2);
            EXPECT_EQ(lone[0], lone[1]);
            EXPECT_EQ(lone[1], lone[2]);
            // The lone pixel's luma equals the block's, so both map to the same level.
            const unsigned char* inside = dst.At(7, 7);
            // At (7, 7) the whole window lies inside the block, so the colour stays: the first
            // byte is well above the third, with the lone pixel's grey level between them.
            EXPECT_GT(inside[0], inside[2] + 30);
            EXPECT_GE(inside[0], lone[0]);
            EXPECT_LT(inside[2], lone[2]);
        }
}

TEST(ToneScenes, LumaBorderPixelsEqualTheirInnerNeighbours) {
    const int w = 23, h = 11;
    TestImage src(w, h, 3, FrameStep(w));
    // The varied pattern keeps border and inner pixels apart in the source, so the equalities
    // checked afterwards must come from the scene.
    src.FillPattern(7);
    for (const NamedScene& s : kScenes)
        for (int option : {0, 2}) {
            SCOPED_TRACE(std::string(s.name) + " option " + std::to_string(option));
            TestImage dst(w, h, 3, FrameStep(w));
            ASSERT_EQ(s.fn(src.data(), src.step, dst.data(), dst.step, w, h, option, 50), 0);
            ExpectBorderMatchesInner(dst);
        }
}

TEST(ToneScenes, DestinationEqualToSourceGivesTheSameResult) {
    const int w = 29, h = 13;
    TestImage src(w, h, 3, FrameStep(w));
    src.FillPattern(11);
    for (const NamedScene& s : kScenes)
        for (int option = 0; option < 4; ++option) {
            TestImage apart(w, h, 3, FrameStep(w));
            ASSERT_EQ(s.fn(src.data(), src.step, apart.data(), apart.step, w, h, option, 50), 0);
            // With src and dst as one buffer, the result must match a separate destination, so
            // reading a source pixel after it has been overwritten would show here.
            TestImage inPlace = src;
            ASSERT_EQ(s.fn(inPlace.data(), inPlace.step, inPlace.data(), inPlace.step, w, h, option, 50), 0);
            EXPECT_TRUE(SamePixels(apart, inPlace)) << s.name << " option " << option;
            // The output must also differ from the input, so a call that changes nothing cannot
            // pass the in-place check.
            EXPECT_FALSE(SamePixels(apart, src)) << s.name << " option " << option << " did nothing";
        }
}

TEST(ToneScenes, WideSourceStepAndLevelDoNotChangeTheResult) {
    // The planes take their step from the scratch images, not from the caller's row step.
    const int w = 19, h = 9;
    TestImage tight(w, h, 3);
    tight.FillPattern(13);
    // Rows of 3 x 19 + 200 = 257 bytes with zero filler, holding the same pixel bytes as tight.
    TestImage wide(w, h, 3, 3 * w + 200, 0);
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < 3 * w; ++i) wide.At(0, y)[i] = tight.At(0, y)[i];
    for (const NamedScene& s : kScenes)
        for (int option = 0; option < 4; ++option) {
            TestImage a(w, h, 3), b(w, h, 3), c(w, h, 3);
            ASSERT_EQ(s.fn(tight.data(), tight.step, a.data(), a.step, w, h, option, 50), 0);
            ASSERT_EQ(s.fn(wide.data(), wide.step, b.data(), b.step, w, h, option, 50), 0);
            // The same frame with 100 as the last argument instead of 50 must give the same bytes.
            ASSERT_EQ(s.fn(tight.data(), tight.step, c.data(), c.step, w, h, option, 100), 0);
            EXPECT_EQ(a.bytes, b.bytes) << s.name << " option " << option;
            EXPECT_EQ(a.bytes, c.bytes) << s.name << " option " << option;
        }
}

TEST(ToneScenes, ArgumentsAreCheckedBeforeAnyWork) {
    unsigned char pixels[4 * 3 * 4] = {};
    const struct {
        const char* name;
        bool nullSrc, nullDst;
        int width, height, srcStep, dstStep;
        int expected;
    } rows[] = {
        {"null source", true, false, 4, 4, 12, 12, -8},
        {"null destination", false, true, 4, 4, 12, 12, -8},
        {"null before size", true, false, 0, 4, 12, 12, -8},
        {"zero width", false, false, 0, 4, 12, 12, -6},
        {"negative height", false, false, 4, -1, 12, 12, -6},
        {"size before step", false, false, 0, 4, 0, 0, -6},
        {"source step too small", false, false, 4, 4, 11, 12, -14},
        {"destination step too small", false, false, 4, 4, 12, 11, -14},
        {"zero step", false, false, 4, 4, 0, 12, -14},
    };
    for (const NamedScene& s : kScenes)
        for (int option = 0; option < 4; ++option)
            for (const auto& r : rows) {
                unsigned char out[4 * 3 * 4];
                std::fill(std::begin(out), std::end(out), 0xAB);
                // The codes seen are -8 for a null buffer, -6 for a width or height not above 0
                // and -14 for a step below 3 x width; rows with two faults fix the order as null,
                // then size, then step.
                const int got = s.fn(r.nullSrc ? nullptr : pixels, r.srcStep, r.nullDst ? nullptr : out, r.dstStep,
                                     r.width, r.height, option, 50);
                EXPECT_EQ(got, r.expected) << s.name << " option " << option << ": " << r.name;
                // out starts as 0xAB and must stay so, which shows that a failing call writes
                // nothing; pixels is exactly 4 rows of 12 bytes.
                for (unsigned char b : out) ASSERT_EQ(b, 0xAB) << s.name << ": " << r.name << " wrote";
            }
}

TEST(ToneScenes, TinyFrames) {
    // Below 3 pixels there is no inner region: the luma is mapped and the colour differences
    // pass unfiltered. Buffers are exactly 3 x width x height bytes.
    const struct {
        int w, h;
    } sizes[] = {{1, 1}, {2, 2}, {1, 5}, {5, 1}, {2, 7}, {3, 3}, {3, 4}};
    for (const auto& sz : sizes)
        for (const NamedScene& s : kScenes)
            for (int option = 0; option < 4; ++option) {
                SCOPED_TRACE(std::string(s.name) + " " + std::to_string(sz.w) + "x" + std::to_string(sz.h) +
                             " option " + std::to_string(option));
                // Tight grey buffers with no filler, so every byte must take the uniform level for
                // the scene and option.
                const TestImage grey(sz.w, sz.h, 3, 0, 100);
                TestImage dst(sz.w, sz.h, 3, 0, 7);
                ASSERT_EQ(s.fn(grey.data(), grey.step, dst.data(), dst.step, sz.w, sz.h, option, 50), 0);
                const bool dark = s.fn == OvScSombre;
                // Bit 1 set gives equalise, 200 or 243 for OvScSombre; otherwise the stretch gives
                // 0 and the dark curve 1.
                const int expected = (option & 2) ? (dark ? 243 : 200) : (dark ? 1 : 0);
                for (unsigned char b : dst.bytes) ASSERT_EQ(b, expected);

                TestImage colour(sz.w, sz.h, 3);
                colour.FillPattern(static_cast<unsigned>(sz.w * 10 + sz.h));
                TestImage out(sz.w, sz.h, 3);
                // A varied colour frame only has to return 0; because the buffers are sized
                // exactly, any access past them shows under the sanitizers.
                EXPECT_EQ(s.fn(colour.data(), colour.step, out.data(), out.step, sz.w, sz.h, option, 50), 0);
            }
}

}  // namespace
