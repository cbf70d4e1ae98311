#include "include/ov/frame.h"
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "viewer/display/composition.h"
#include "viewer/display/rotation.h"

using namespace ovdisplay;

namespace {

// A picture given as text rows, top row first; each letter becomes a pixel whose bytes are
// (letter, letter + 1, letter + 2) in blue, green, red, stored bottom-up with padded rows.
struct Picture {
    int width = 0;
    int height = 0;
    int step = 0;
    std::vector<unsigned char> bytes;

    Picture(int w, int h) : width(w), height(h), step(static_cast<int>(ov::frameRowStep(w))), bytes(static_cast<size_t>(step) * h, 0xEE) {}

    static Picture fromRows(const std::vector<std::string>& rows) {
        Picture p(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                unsigned char* px = p.pixel(x, y);
                const auto c = static_cast<unsigned char>(rows[static_cast<size_t>(y)][static_cast<size_t>(x)]);
                px[0] = c;
                px[1] = static_cast<unsigned char>(c + 1);
                px[2] = static_cast<unsigned char>(c + 2);
            }
        return p;
    }

    // Pixel (x, y) as seen on the screen, y from the top.
    unsigned char* pixel(int x, int y) {
        return bytes.data() + static_cast<size_t>(height - 1 - y) * step + 3 * static_cast<size_t>(x);
    }

    // The picture back as text rows; a pixel whose bytes are not (c, c+1, c+2) reads '?'.
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        for (int y = 0; y < height; ++y) {
            std::string row;
            for (int x = 0; x < width; ++x) {
                const unsigned char* px = pixel(x, y);
                const bool whole = px[1] == px[0] + 1 && px[2] == px[0] + 2;
                row += whole ? static_cast<char>(px[0]) : '?';
            }
            out.push_back(row);
        }
        return out;
    }
};

using Rows = std::vector<std::string>;

}  // namespace

TEST(Rotation, LabelledPictureTurnedByEachQuarterTurn) {
    const Rows picture = {"ABC", "DEF"};
    struct {
        int rotation;
        Rows expected;
    } const cases[] = {
        {0, {"ABC", "DEF"}},
        {1, {"DA", "EB", "FC"}},       // clockwise: the bottom-left corner goes to the top left
        {2, {"FED", "CBA"}},
        {3, {"CF", "BE", "AD"}},       // counter-clockwise
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rotation);
        Picture src = Picture::fromRows(picture);
        Picture dst(largeurTournee(c.rotation, 3, 2), hauteurTournee(c.rotation, 3, 2));
        tournerImage(src.bytes.data(), src.step, src.width, src.height, dst.bytes.data(), dst.step,
                     c.rotation);
        EXPECT_EQ(dst.rows(), c.expected);
        // Row padding beyond the pixels is left alone.
        for (int r = 0; r < dst.height; ++r)
            for (int b = 3 * dst.width; b < dst.step; ++b)
                EXPECT_EQ(dst.bytes[static_cast<size_t>(r * dst.step + b)], 0xEE);
    }
}

TEST(Rotation, OddSizesFourQuarterTurnsComeBackAndTwoEqualAHalfTurn) {
    Rows picture;
    for (int y = 0; y < 5; ++y) {
        std::string row;
        for (int x = 0; x < 7; ++x) row += static_cast<char>('!' + 7 * y + x);
        picture.push_back(row);
    }
    Picture cur = Picture::fromRows(picture);
    Picture half(7, 5);
    tournerImage(cur.bytes.data(), cur.step, 7, 5, half.bytes.data(), half.step, 2);
    for (int turn = 1; turn <= 4; ++turn) {
        Picture next(cur.height, cur.width);
        tournerImage(cur.bytes.data(), cur.step, cur.width, cur.height, next.bytes.data(), next.step, 1);
        cur = next;
        if (turn == 2) {
            EXPECT_EQ(cur.rows(), half.rows());
        }
    }
    EXPECT_EQ(cur.rows(), picture);
}
