/*
 * Draws a deterministic test picture into a caller's BGR buffer, the same for the same size and
 * frame number. DrawTestScene builds a Canvas over the buffer and layers onto it: the board
 * colour, a frame-coloured border, the four text lines drawn from the 5x7 font, and a moving red
 * square. Every drawing step goes through Canvas::fill, which clips to the picture, so no size can
 * write outside it. TestScenePeriod and the mark's position share markSize, markTravel and
 * markSpeed, so the loop length and the drawing always agree.
 */
#include "tools/testscene/TestScene.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace testscene {

namespace {

struct Glyph {
    char c;
    std::uint8_t rows[7];  // 5 bits a row, the leftmost pixel in bit 4
};

// Capitals, digits and three punctuation marks only; any other character, space included, finds no
// glyph and is left blank while still taking up one cell.
constexpr Glyph kFont[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}}, {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
};

constexpr std::string_view kLines[] = {
    "OVELIO TEST BOARD",
    "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG",
    "0123456789 - ABCDEFGHIJKLMNOPQRSTUVWXYZ",
    "LARGE AND SMALL TEXT: 1.5 MM TO 40 MM",
};

constexpr std::uint8_t kBoard[3] = {40, 92, 28};    // blue, green, red: a dark green board
constexpr std::uint8_t kFrameColour[3] = {200, 200, 200};
constexpr std::uint8_t kChalk[3] = {235, 240, 245};
constexpr std::uint8_t kMark[3] = {30, 30, 220};    // red

const Glyph* glyph(char c) {
    for (const auto& g : kFont)
        if (g.c == c) return &g;
    return nullptr;
}

// A view over a buffer it does not own; step is the byte distance between rows and may exceed 3 *
// width.
struct Canvas {
    std::uint8_t* pixels;
    int width;
    int height;
    std::int64_t step;

    // Clips the rectangle to the canvas on all four sides, so negative or oversized arguments just
    // draw the visible part, or nothing.
    void fill(int x0, int y0, int w, int h, const std::uint8_t* colour) const {
        const int x1 = std::min(width, x0 + w);
        const int y1 = std::min(height, y0 + h);
        for (int y = std::max(0, y0); y < y1; ++y) {
            std::uint8_t* row = pixels + y * step;
            for (int x = std::max(0, x0); x < x1; ++x) std::memcpy(row + 3 * x, colour, 3);
        }
    }

    // Writes a line of text at (x, y) with pixels `scale` wide; stops at the right edge.
    void text(int x, int y, int scale, std::string_view line) const {
        for (char c : line) {
            // A glyph only partly inside is not drawn; the rest of the line is dropped.
            if (x + 5 * scale > width) return;
            if (const Glyph* g = glyph(c)) {
                for (int r = 0; r < 7; ++r)
                    for (int b = 0; b < 5; ++b)
                        if (g->rows[r] & (0x10 >> b)) fill(x + b * scale, y + r * scale, scale, scale, kChalk);
            }
            // Each cell is 6 pixels wide at scale 1: 5 columns of glyph and one of space.
            x += 6 * scale;
        }
    }
};

// At 640x360: min is 360, giving a 30-pixel square; the floor of 2 keeps a tiny picture's mark
// visible.
int markSize(int width, int height) { return std::max(2, std::min(width, height) / 12); }

int markTravel(int width, int height) { return std::max(1, width - markSize(width, height)); }

// At width 640 the mark moves 8 pixels a frame.
int markSpeed(int width) { return std::max(1, width / 80); }

}  // namespace

std::int64_t TestScenePeriod(int width, int height) {
    const int travel = markTravel(width, height);
    const int speed = markSpeed(width);
    // Rounds travel / speed up. At 640x360: travel 610, speed 8, so (610 + 7) / 8 = 77 frames; the
    // last position, 76 * 8 = 608, still fits.
    return (travel + speed - 1) / speed;
}

void DrawTestScene(std::uint8_t* pixels, int width, int height, std::int64_t step, std::int64_t frame) {
    if (pixels == nullptr || width <= 0 || height <= 0) return;
    const Canvas canvas{pixels, width, height, step};
    canvas.fill(0, 0, width, height, kBoard);
    // At 640x360 the border is 6 pixels and the margin below is 14.
    const int border = std::max(1, std::min(width, height) / 60);
    canvas.fill(0, 0, width, border, kFrameColour);
    canvas.fill(0, height - border, width, border, kFrameColour);
    canvas.fill(0, 0, border, height, kFrameColour);
    canvas.fill(width - border, 0, border, height, kFrameColour);

    // A large title, then lines of smaller text spread down the board; each fits the width.
    const int margin = 2 * border + 2;
    const int room = width - 2 * margin;
    auto fitting = [&](std::string_view line, int wanted) {
        // Caps the scale so 6 * scale * characters fits the room; max with 1 keeps text at scale 1
        // even when the room is 0 or negative, and the text then stops at the edge.
        return std::max(1, std::min(wanted, room / (6 * static_cast<int>(line.size()))));
    };
    // At 640x360: room 612, the 17-character title allows 612 / 102 = 6, below the wanted 360 / 14
    // = 25, so large is 6.
    const int large = fitting(kLines[0], height / 14);
    const int wantedScale[] = {large, std::max(1, large / 3), std::max(1, large / 4), std::max(1, large / 2)};
    // Spreads the lines over three quarters of the height; at 640x360, (270 - 14) / 4 = 64 pixels
    // apart.
    const int gap = std::max(0, (height * 3 / 4 - margin) / static_cast<int>(std::size(kLines)));
    int y = margin;
    for (std::size_t i = 0; i < std::size(kLines); ++i) {
        const int scale = fitting(kLines[i], wantedScale[i]);
        canvas.text(margin, y, scale, kLines[i]);
        // Nine cell rows, 7 of glyph and 2 of space, is the least a line needs, so large text is
        // never overlapped by the next.
        y += std::max(9 * scale, gap);
    }

    // The mark walks from left to right along the bottom and starts again.
    const int size = markSize(width, height);
    // Wraps with the period, so the mark jumps back to the left after the last step.
    const std::int64_t position = (frame % TestScenePeriod(width, height)) * markSpeed(width);
    canvas.fill(static_cast<int>(position), height - border - size - 1, size, size, kMark);
}

}  // namespace testscene
