// A test image of exactly row step x height bytes, so that the sanitizers see any access past it.
#pragma once

#include "include/ov/frame.h"
#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace ovtest {

struct TestImage {
    int width;
    int height;
    int channels;
    int step;
    std::vector<unsigned char> bytes;

    // step 0 means channels x width, no filler.
    TestImage(int w, int h, int ch, int rowStep = 0, unsigned char fill = 0)
        : width(w), height(h), channels(ch), step(rowStep != 0 ? rowStep : w * ch),
          bytes(static_cast<std::size_t>(step) * static_cast<std::size_t>(h), fill) {}

    unsigned char* data() { return bytes.data(); }
    const unsigned char* data() const { return bytes.data(); }
    unsigned char* At(int x, int y) {
        return bytes.data() + static_cast<std::ptrdiff_t>(y) * step + static_cast<std::ptrdiff_t>(x) * channels;
    }
    const unsigned char* At(int x, int y) const {
        return bytes.data() + static_cast<std::ptrdiff_t>(y) * step + static_cast<std::ptrdiff_t>(x) * channels;
    }
    void Set(int x, int y, std::initializer_list<int> values) {
        unsigned char* p = At(x, y);
        for (int v : values) *p++ = static_cast<unsigned char>(v);
    }
    // Sets the width x channels bytes of every row, leaving the filler as it is.
    void FillPixels(unsigned char v) {
        for (int y = 0; y < height; ++y)
            for (int i = 0; i < width * channels; ++i) At(0, y)[i] = v;
    }
    // A deterministic pattern of all levels, different in every byte.
    void FillPattern(unsigned seed) {
        unsigned s = seed * 2654435761u + 12345u;
        for (int y = 0; y < height; ++y)
            for (int i = 0; i < width * channels; ++i) {
                s = s * 1103515245u + 12345u;
                At(0, y)[i] = static_cast<unsigned char>(s >> 23);
            }
    }
};

inline void Grey(TestImage& img, int x, int y, int v) { img.Set(x, y, {v, v, v}); }

inline void ExpectPixel(const TestImage& img, int x, int y, int b0, int b1, int b2) {
    const unsigned char* p = img.At(x, y);
    EXPECT_EQ(p[0], b0) << "pixel " << x << "," << y;
    EXPECT_EQ(p[1], b1) << "pixel " << x << "," << y;
    EXPECT_EQ(p[2], b2) << "pixel " << x << "," << y;
}

// The system's frame row step: 3 x width rounded up to a multiple of 4.
inline int FrameStep(int width) { return static_cast<int>(ov::frameRowStep(width)); }

// A scene function of the library with the processing-call shape, and its name for traces.
using Scene = int (*)(const unsigned char*, int, unsigned char*, int, int, int, int, int);
struct NamedScene {
    const char* name;
    Scene fn;
};

// The one-pixel frame of the image repeats its inner neighbours.
inline void ExpectBorderMatchesInner(const TestImage& img) {
    const int w = img.width, h = img.height;
    for (int c = 0; c < img.channels; ++c) {
        for (int x = 0; x < w; ++x) {
            EXPECT_EQ(img.At(x, 0)[c], img.At(x, 1)[c]);
            EXPECT_EQ(img.At(x, h - 1)[c], img.At(x, h - 2)[c]);
        }
        for (int y = 0; y < h; ++y) {
            EXPECT_EQ(img.At(0, y)[c], img.At(1, y)[c]);
            EXPECT_EQ(img.At(w - 1, y)[c], img.At(w - 2, y)[c]);
        }
    }
}

}  // namespace ovtest
