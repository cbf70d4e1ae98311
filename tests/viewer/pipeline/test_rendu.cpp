/*
 * Checks rendering through a 256-entry byte table built by construireTable from brightness,
 * contrast and negative. renduCouleur maps each colour byte through the table. renduNoirBlanc maps
 * a weighted grey and writes it to all three bytes. renduFaussesCouleurs maps that grey to an
 * entry of the palette construirePalette builds between two colours. Each rendering writes only
 * the pixel bytes of each row at the given row step and leaves the filler bytes as they were.
 */
#include "include/ov/frame.h"
#include "viewer/pipeline/rendu.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

std::array<std::uint8_t, 256> table(std::int32_t lumiere, float contraste, std::uint8_t inversion)
{
    // The array starts zeroed, so any entry construireTable left unwritten would read 0.
    std::array<std::uint8_t, 256> t{};
    construireTable(t.data(), lumiere, contraste, inversion);
    return t;
}

// Colour values hold red in the low byte and blue in the third: 8421376 is 0x808000.
constexpr std::uint32_t teal = 8421376;  // blue 128, green 128, red 0
constexpr std::uint32_t yellow = 65535;  // blue 0, green 255, red 255

} // namespace

TEST(RenderingTable, IdentityAndNegative)
{
    // Brightness 0 and contrast 1 give the identity, so the negative flag alone yields 255 - i.
    const auto identity = table(0, 1.0f, 0);
    const auto negative = table(0, 1.0f, 1);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(identity[static_cast<std::size_t>(i)], i);
        EXPECT_EQ(negative[static_cast<std::size_t>(i)], 255 - i);
    }
}

TEST(RenderingTable, Cases)
{
    const struct {
        std::int32_t lumiere;
        float contraste;
        std::uint8_t inversion;
        int index;
        int expected;
    } cases[] = {
        {0, 10.0f, 0, 140, 248},   // 12 * 10 + 128
        {0, 10.0f, 0, 141, 255},   // 258 clamped
        {0, 10.0f, 0, 115, 0},     // -2 clamped
        {0, 10.0f, 0, 128, 128},
        {0, 10.0f, 1, 115, 248},   // the negative mirrors: 127 - 115 = 12
        {20, 1.0f, 0, 0, 20},
        {20, 1.0f, 0, 240, 255},
        {-30, 1.0f, 0, 10, 0},
        {0, 1.1f, 0, 0, 0},        // -128 * 1.1 + 128 = -12.8
        {0, 1.1f, 0, 200, 207},    // 72 * 1.1f + 128 = 207.2
        {0, 0.5f, 0, 255, 191},    // 127 * 0.5 + 128 = 191.5 truncated
        {0, 0.5f, 0, 0, 64},
        {-1000000, 1.0f, 0, 255, 0},
        {1000000, 1.0f, 0, 0, 255},
    };
    // These cases fit (i - 128) * contraste + 128 + lumiere, truncated and clamped to 0..255. The
    // negative mirrors the index to 255 - i before the contrast: 140 at contrast 10 gives 248, not
    // the mirror of a clamped value. Brightness of a million either way still clamps.
    for (const auto& c : cases)
        EXPECT_EQ(table(c.lumiere, c.contraste, c.inversion)[static_cast<std::size_t>(c.index)], c.expected)
            << "lumiere " << c.lumiere << " contraste " << c.contraste << " inversion " << int{c.inversion}
            << " index " << c.index;
}

// The grey is (blue + 2 * green + red) >> 2: {0, 255, 0} gives 510 >> 2 = 127 and {255, 255, 254}
// gives 1019 >> 2 = 254.
TEST(Rendering, BlackAndWhiteOfSinglePixels)
{
    const struct {
        std::uint8_t blue, green, red;
        bool negative;
        int expected;
    } cases[] = {
        {10, 20, 30, false, 20},    // (10 + 40 + 30) >> 2
        {255, 255, 254, false, 254},
        {255, 255, 255, false, 255},
        {0, 0, 0, false, 0},
        {10, 20, 30, true, 235},
        {0, 255, 0, false, 127},
    };
    for (const auto& c : cases) {
        const auto t = table(0, 1.0f, c.negative ? 1 : 0);
        const std::uint8_t source[4] = {c.blue, c.green, c.red, 99};
        // At row step 4 for one pixel, the fourth byte is the filler. It differs between source
        // and destination, so a copy of it would also show.
        std::uint8_t destination[4] = {1, 2, 3, 77};
        renduNoirBlanc(source, destination, 4, 1, 1, t.data());
        EXPECT_EQ(destination[0], c.expected);
        EXPECT_EQ(destination[1], c.expected);
        EXPECT_EQ(destination[2], c.expected);
        EXPECT_EQ(destination[3], 77) << "row filler is not written";
    }
}

TEST(Rendering, FalseColoursTakeTheEndColoursExactly)
{
    const auto t = table(0, 1.0f, 0);
    const struct {
        std::uint8_t grey;
        std::uint32_t a, b;
        std::uint8_t blue, green, red;
    } cases[] = {
        {0, teal, yellow, 128, 128, 0},
        {255, teal, yellow, 0, 255, 255},
        {0, 0x00123456, 0x00ABCDEF, 0x12, 0x34, 0x56},
        {255, 0x00123456, 0x00ABCDEF, 0xAB, 0xCD, 0xEF},
    };
    // Grey 0 must give the first colour and 255 the second exactly, laid out blue, green, red.
    for (const auto& c : cases) {
        const std::uint8_t source[4] = {c.grey, c.grey, c.grey, 0};
        std::uint8_t destination[4] = {0, 0, 0, 77};
        renduFaussesCouleurs(source, destination, 4, 1, 1, t.data(), c.a, c.b);
        EXPECT_EQ(destination[0], c.blue);
        EXPECT_EQ(destination[1], c.green);
        EXPECT_EQ(destination[2], c.red);
        EXPECT_EQ(destination[3], 77);
    }
}

TEST(Rendering, FalseColoursGoThroughTheTable)
{
    // A white pixel under the negative takes the background colour.
    const auto t = table(0, 1.0f, 1);
    const std::uint8_t source[3] = {255, 255, 255};
    std::uint8_t destination[3] = {};
    renduFaussesCouleurs(source, destination, 3, 1, 1, t.data(), teal, yellow);
    EXPECT_EQ(destination[0], 128);
    EXPECT_EQ(destination[1], 128);
    EXPECT_EQ(destination[2], 0);
}

TEST(Palette, EntriesOfTheDefaultColours)
{
    std::uint8_t palette[768];
    // Each of the 256 entries takes three bytes, blue first. The middle is not a straight blend
    // between the ends: at entry 127, blue is still 127 and red has reached 125, while at entry
    // 128 blue has dropped to 125.
    construirePalette(palette, teal, yellow);
    const struct {
        int entry;
        std::uint8_t blue, green, red;
    } cases[] = {
        {0, 128, 128, 0}, {1, 127, 127, 0}, {127, 127, 127, 125}, {128, 125, 128, 128}, {255, 0, 255, 255},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(palette[3 * c.entry + 0], c.blue) << "entry " << c.entry;
        EXPECT_EQ(palette[3 * c.entry + 1], c.green) << "entry " << c.entry;
        EXPECT_EQ(palette[3 * c.entry + 2], c.red) << "entry " << c.entry;
    }
}

TEST(Palette, ColourValueToBlueGreenRed)
{
    std::uint8_t bytes[4] = {0, 0, 0, 0x5A};
    // Only three bytes are written, taken from bits 16-23, 8-15 and 0-7. The top byte is ignored
    // and the fourth output byte is kept.
    couleurEnBgr(bytes, 0xFF112233u);
    EXPECT_EQ(bytes[0], 0x11);
    EXPECT_EQ(bytes[1], 0x22);
    EXPECT_EQ(bytes[2], 0x33);
    EXPECT_EQ(bytes[3], 0x5A);
}

TEST(Rendering, ColourMapsEveryPixelByteAndLeavesTheFiller)
{
    // 5 x 2 frame, row step 16: one filler byte per row.
    const auto t = table(0, 1.0f, 1);
    std::vector<std::uint8_t> source(32);
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<std::uint8_t>(i * 7);
    std::vector<std::uint8_t> destination(32, 0xEE);
    // Width 5 at step 16 gives 15 pixel bytes per row, each mapped on its own through the negative
    // table; byte 15 must stay 0xEE.
    renduCouleur(source.data(), destination.data(), 16, 5, 2, t.data());
    for (int y = 0; y < 2; ++y) {
        for (int i = 0; i < 15; ++i)
            EXPECT_EQ(destination[static_cast<std::size_t>(16 * y + i)],
                      255 - source[static_cast<std::size_t>(16 * y + i)]);
        EXPECT_EQ(destination[static_cast<std::size_t>(16 * y + 15)], 0xEE);
    }
}

TEST(Rendering, GreyRenderingsWriteEveryPixelOfEveryRow)
{
    // 3 x 2 frame at row step 12 (three filler bytes); each pixel holds its own grey.
    const auto t = table(0, 1.0f, 0);
    std::uint8_t source[24];
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            for (int c = 0; c < 3; ++c)
                source[12 * y + 3 * x + c] = static_cast<std::uint8_t>(x < 3 ? 10 * (3 * y + x) : 200);
    std::uint8_t grey[24];
    std::uint8_t falseColour[24];
    std::fill(grey, grey + 24, 0xEE);
    std::fill(falseColour, falseColour + 24, 0xEE);
    renduNoirBlanc(source, grey, 12, 3, 2, t.data());
    renduFaussesCouleurs(source, falseColour, 12, 3, 2, t.data(), 0x000000, 0xFFFFFF);
    std::uint8_t palette[768];
    // The false colours are compared with the palette itself rather than with an assumed ramp from
    // black to white.
    construirePalette(palette, 0x000000, 0xFFFFFF);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            const int v = 10 * (3 * y + x);
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(grey[12 * y + 3 * x + c], v);
                EXPECT_EQ(falseColour[12 * y + 3 * x + c], palette[3 * v + c]);
            }
        }
        for (int i = 9; i < 12; ++i) {
            EXPECT_EQ(grey[12 * y + i], 0xEE);
            EXPECT_EQ(falseColour[12 * y + i], 0xEE);
        }
    }
}

// Compares all three renderings with a per-pixel definition written in the test. The widths give
// row steps with 0 to 3 filler bytes, and both a changing table and the neutral one are used.
TEST(Rendering, MatchTheirDefinitionAtEvenAndOddWidths)
{
    std::uint8_t palette[768];
    construirePalette(palette, teal, yellow);
    // A table that changes the bytes, and the neutral one (brightness 0, contrast 1).
    for (const auto& t : {table(-15, 1.7f, 0), table(0, 1.0f, 0)})
    for (int width : {1, 2, 3, 4, 5, 8, 37, 64}) {
        const int height = 3;
        const std::int64_t step = ov::frameRowStep(width);
        std::vector<std::uint8_t> source(static_cast<std::size_t>(step * height));
        unsigned seed = static_cast<unsigned>(width);
        for (auto& b : source)
            b = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
        for (int rendering = 0; rendering < 3; ++rendering) {
            std::vector<std::uint8_t> ours(source.size(), 0xEE);
            std::vector<std::uint8_t> expected(source.size(), 0xEE);
            if (rendering == 0)
                renduCouleur(source.data(), ours.data(), step, width, height, t.data());
            else if (rendering == 1)
                renduNoirBlanc(source.data(), ours.data(), step, width, height, t.data());
            else
                renduFaussesCouleurs(source.data(), ours.data(), step, width, height, t.data(), teal, yellow);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const std::uint8_t* s = &source[static_cast<std::size_t>(y * step + 3 * x)];
                    std::uint8_t* e = &expected[static_cast<std::size_t>(y * step + 3 * x)];
                    const int l = (s[0] + 2 * s[1] + s[2]) >> 2;
                    for (int c = 0; c < 3; ++c)
                        e[c] = rendering == 0   ? t[s[c]]
                               : rendering == 1 ? t[static_cast<std::size_t>(l)]
                                                : palette[3 * t[static_cast<std::size_t>(l)] + c];
                }
            EXPECT_EQ(ours, expected) << "rendering " << rendering << " width " << width << " table[1] " << int{t[1]};
        }
    }
}
