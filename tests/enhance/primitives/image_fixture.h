// Test images: random bytes in buffers with padded row steps and a margin around the region
// that a filter writes, plus OpenCV headers over them.
#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <random>
#include <vector>

namespace ovtest {

constexpr unsigned char kMarker = 0xA5;

// A block of rows of `channels` bytes a pixel; `pad` filler bytes after each row.
struct Buffer {
    Buffer(int width_, int height_, int channels_, int pad = 5, unsigned char fill = kMarker)
        : width(width_), height(height_), channels(channels_), step(width_ * channels_ + pad),
          bytes(static_cast<std::size_t>(step) * static_cast<std::size_t>(height_), fill) {}

    unsigned char* at(int x, int y) { return bytes.data() + static_cast<std::ptrdiff_t>(y) * step + x * channels; }
    const unsigned char* at(int x, int y) const {
        return bytes.data() + static_cast<std::ptrdiff_t>(y) * step + x * channels;
    }
    cv::Mat mat() { return cv::Mat(height, width, CV_MAKETYPE(CV_8U, channels), bytes.data(), step); }

    void randomise(std::uint32_t seed) {
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> dist(0, 255);
        for (auto& b : bytes) b = static_cast<unsigned char>(dist(rng));
    }

    int width, height, channels, step;
    std::vector<unsigned char> bytes;
};

// True when every byte still holds the marker.
inline bool Untouched(const Buffer& b) {
    for (unsigned char v : b.bytes)
        if (v != kMarker) return false;
    return true;
}

// Compares the width x height pixels of `ours` (from pixel 0, 0) with `expected`, and checks that
// the filler bytes after each row still hold the marker.
inline ::testing::AssertionResult SameRegion(const Buffer& ours, const cv::Mat& expected) {
    const int rowBytes = expected.cols * static_cast<int>(expected.elemSize());
    for (int y = 0; y < expected.rows; ++y) {
        const unsigned char* row = ours.at(0, y);
        for (int i = 0; i < rowBytes; ++i)
            if (row[i] != expected.ptr<unsigned char>(y)[i])
                return ::testing::AssertionFailure() << "byte " << i << " of row " << y << ": ours "
                                                     << int(row[i]) << ", expected "
                                                     << int(expected.ptr<unsigned char>(y)[i]);
        for (int i = rowBytes; i < ours.step; ++i)
            if (row[i] != kMarker) return ::testing::AssertionFailure() << "filler byte " << i << " of row " << y << " written";
    }
    return ::testing::AssertionSuccess();
}

// Sizes with odd widths, down to one pixel.
struct Size {
    int width, height;
};
inline const std::vector<Size>& OddSizes() {
    static const std::vector<Size> sizes = {{1, 1}, {3, 2}, {7, 5}, {33, 17}, {64, 9}, {131, 21}};
    return sizes;
}

}  // namespace ovtest
