// Border replication on position-encoded images.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "enhance/interface/border.h"

namespace {

using u8 = unsigned char;

// Pixel (x, y) holds bytes (x, y, 100 + x + 10 y); rows have 2 filler bytes.
struct Image {
    Image(int w, int h) : width(w), height(h), step(3 * w + 2), bytes(static_cast<std::size_t>(step) * h, 0xEE) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) set(x, y, x, y);
    }
    void set(int x, int y, int fromX, int fromY) {
        u8* p = &bytes[static_cast<std::size_t>(y * step + 3 * x)];
        p[0] = static_cast<u8>(fromX);
        p[1] = static_cast<u8>(fromY);
        p[2] = static_cast<u8>(100 + fromX + 10 * fromY);
    }
    int width, height, step;
    std::vector<u8> bytes;
};

// Every pixel takes the pixel at its coordinates clamped to the inner rectangle. Where the
// image is too narrow for an inner rectangle (2 for border 1; 3 or 4 for border 2), the later
// copies repeat the earlier ones and every pixel ends as the one at `border`.
int Source(int coordinate, int size, int border) {
    return size >= 2 * border + 1 ? std::clamp(coordinate, border, size - 1 - border) : border;
}

std::vector<u8> Expected(int w, int h, int border) {
    Image e(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) e.set(x, y, Source(x, w, border), Source(y, h, border));
    return e.bytes;
}

TEST(ReplicateBorder, ClampsToTheInnerRectangle) {
    struct Row {
        int width, height, border;
    };
    const Row rows[] = {{2, 2, 1}, {2, 5, 1}, {3, 3, 1}, {7, 4, 1}, {4, 9, 1}, {3, 3, 2}, {4, 4, 2}, {5, 5, 2}, {8, 6, 2}, {3, 7, 2}, {9, 4, 2}};
    for (const Row& r : rows) {
        Image im(r.width, r.height);
        const int result = r.border == 1 ? ov::ReplicateBorder1(im.bytes.data(), im.step, r.width, r.height)
                                         : ov::ReplicateBorder2(im.bytes.data(), im.step, r.width, r.height);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(im.bytes, Expected(r.width, r.height, r.border)) << r.width << "x" << r.height << " border " << r.border;
    }
}

// The corners take their diagonal neighbour: on 3 x 3 every pixel becomes the centre.
TEST(ReplicateBorder, ThreeByThreeTakesTheCentre) {
    Image im(3, 3);
    ASSERT_EQ(ov::ReplicateBorder1(im.bytes.data(), im.step, 3, 3), 1);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            const u8* p = &im.bytes[static_cast<std::size_t>(y * im.step + 3 * x)];
            EXPECT_EQ(p[0], 1);
            EXPECT_EQ(p[1], 1);
            EXPECT_EQ(p[2], 111);
        }
}

TEST(ReplicateBorder, TooSmallImagesAreLeftUntouched) {
    struct Row {
        int width, height, border;
    };
    const Row rows[] = {{1, 5, 1}, {5, 1, 1}, {0, 0, 1}, {2, 5, 2}, {5, 2, 2}, {-3, 4, 2}};
    for (const Row& r : rows) {
        Image im(std::max(r.width, 1), std::max(r.height, 1));
        const std::vector<u8> before = im.bytes;
        const int result = r.border == 1 ? ov::ReplicateBorder1(im.bytes.data(), im.step, r.width, r.height)
                                         : ov::ReplicateBorder2(im.bytes.data(), im.step, r.width, r.height);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(im.bytes, before) << r.width << "x" << r.height << " border " << r.border;
    }
    EXPECT_EQ(ov::ReplicateBorder1(nullptr, 30, 10, 10), 1);
    EXPECT_EQ(ov::ReplicateBorder2(nullptr, 30, 10, 10), 1);
}

}  // namespace
