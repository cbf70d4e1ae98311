// System frames for the filter tests: 3-byte pixels, rows padded to 4 bytes, the filler bytes
// holding a marker so that any write past a row's pixels shows.
#pragma once

#include "include/ov/frame.h"
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ovtest {

// Every byte of a new frame starts as this value, and the pixel fills below overwrite only the
// first 3 x width bytes of each row.
constexpr unsigned char kPadMarker = 0xC3;

struct Frame {
    // The row step is frameRowStep(w) plus extraStep. The extra amount widens the filler so tests
    // can pass steps larger than the minimum.
    Frame(int w, int h, int extraStep = 0)
        : width(w), height(h), step(static_cast<int>(ov::frameRowStep(w)) + extraStep),
          bytes(static_cast<std::size_t>(step) * static_cast<std::size_t>(h), kPadMarker) {}

    unsigned char* data() { return bytes.data(); }
    const unsigned char* data() const { return bytes.data(); }
    // The row index is widened to ptrdiff_t before the multiply, so y x step is computed in
    // pointer-sized arithmetic.
    unsigned char* Row(int y) { return bytes.data() + static_cast<std::ptrdiff_t>(y) * step; }
    const unsigned char* Row(int y) const { return bytes.data() + static_cast<std::ptrdiff_t>(y) * step; }

    // Only pixel bytes are written; the filler keeps the marker.
    void Fill(unsigned char v) {
        for (int y = 0; y < height; ++y)
            for (int i = 0; i < 3 * width; ++i) Row(y)[i] = v;
    }
    // Every byte different from its neighbours, all levels present on larger frames.
    void FillPattern(uint32_t seed) {
        uint32_t s = seed * 2654435761u + 7u;
        for (int y = 0; y < height; ++y)
            for (int i = 0; i < 3 * width; ++i) {
                // The 32-bit state wraps modulo 2^32. s >> 23 followed by the cast keeps bits 23
                // to 30, which are high bits of the state.
                s = s * 1103515245u + 12345u;
                Row(y)[i] = static_cast<unsigned char>(s >> 23);
            }
    }
    // A smooth picture: a diagonal ramp with a bright square, colour varying slowly.
    void FillScene() {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // The bounds are strict. For 64x48 the square covers x 22 to 31 and y 17 to 23.
                const bool square = x > width / 3 && x < width / 2 && y > height / 3 && y < height / 2;
                // Each divisor is at least 1. base stays below 160 + 60, so the largest value,
                // p[1] = base, fits a byte, and so do base / 2 + 20 and 40 + base / 3.
                const int base = (x * 160) / (width > 1 ? width : 1) + (y * 60) / (height > 1 ? height : 1);
                unsigned char* p = Row(y) + 3 * x;
                p[0] = static_cast<unsigned char>(square ? 230 : base / 2 + 20);
                p[1] = static_cast<unsigned char>(square ? 240 : base);
                p[2] = static_cast<unsigned char>(square ? 220 : 40 + base / 3);
            }
    }

    int width;
    int height;
    // The byte distance between rows, filler included; bytes holds step x height values.
    int step;
    std::vector<unsigned char> bytes;
};

// Every pixel byte equals v, and the filler still holds the marker.
inline ::testing::AssertionResult AllBytes(const Frame& f, int v) {
    // Each row is checked for pixel bytes first, then filler bytes, and the first mismatch is
    // reported. A v outside 0 to 255 can never match.
    for (int y = 0; y < f.height; ++y) {
        const unsigned char* row = f.Row(y);
        for (int i = 0; i < 3 * f.width; ++i)
            if (row[i] != v)
                return ::testing::AssertionFailure() << "byte " << i << " of row " << y << " is " << int(row[i])
                                                     << ", expected " << v;
        for (int i = 3 * f.width; i < f.step; ++i)
            if (row[i] != kPadMarker) return ::testing::AssertionFailure() << "filler byte " << i << " of row " << y;
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult PaddingUntouched(const Frame& f) {
    for (int y = 0; y < f.height; ++y)
        for (int i = 3 * f.width; i < f.step; ++i)
            if (f.Row(y)[i] != kPadMarker)
                return ::testing::AssertionFailure() << "filler byte " << i << " of row " << y << " written";
    return ::testing::AssertionSuccess();
}

// The loop uses a's width and height, and each frame's own step. This lets frames with different
// steps be compared, but b must be at least as large as a.
inline ::testing::AssertionResult SamePixels(const Frame& a, const Frame& b) {
    for (int y = 0; y < a.height; ++y)
        for (int i = 0; i < 3 * a.width; ++i)
            if (a.Row(y)[i] != b.Row(y)[i])
                return ::testing::AssertionFailure() << "byte " << i << " of row " << y << ": " << int(a.Row(y)[i])
                                                     << " against " << int(b.Row(y)[i]);
    return ::testing::AssertionSuccess();
}

}  // namespace ovtest
