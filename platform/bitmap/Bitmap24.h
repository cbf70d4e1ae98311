// 24-bit device-independent bitmap: rows bottom-up (the first row in memory is the bottom
// row of the picture), three bytes per pixel in the order blue, green, red, each row padded
// to a multiple of four bytes.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

class TBitmap24 {
public:
    // Largest block we hand out: row steps and sizes travel through 32-bit signed arguments.
    static constexpr std::int64_t maxBytes = 0x7FFFFFFF;

    // ((width * 24 + 31) >> 5) << 2, in 64-bit; 0 for a negative width.
    static std::int64_t rowStepFor(std::int64_t width);

    TBitmap24() = default;
    TBitmap24(const TBitmap24&) = delete;
    TBitmap24& operator=(const TBitmap24&) = delete;

    // Gives the bitmap a new size with black content; keeps the content when the size does not
    // change. A zero, negative or oversized request, or a failed allocation, leaves the bitmap
    // empty (0 x 0) and returns false.
    bool setSize(int width, int height);
    // Copies size and content of another bitmap; false (and empty) when it cannot be had.
    bool assign(const TBitmap24& other);
    // Exchanges size and content with another bitmap, without copying a pixel.
    void swap(TBitmap24& other) noexcept;
    void fill(std::uint8_t value);

    int width() const { return width_; }
    int height() const { return height_; }
    int rowStep() const { return rowStep_; }
    std::int64_t byteCount() const { return static_cast<std::int64_t>(rowStep_) * height_; }
    bool empty() const { return bits_ == nullptr; }

    // First row in memory: the bottom row of the picture.
    std::uint8_t* bits() { return bits_.get(); }
    const std::uint8_t* bits() const { return bits_.get(); }
    // Row y counted from the first row in memory.
    std::uint8_t* row(int y) { return bits_.get() + static_cast<std::int64_t>(y) * rowStep_; }
    const std::uint8_t* row(int y) const { return bits_.get() + static_cast<std::int64_t>(y) * rowStep_; }

private:
    void clear();

    struct FreeBlock {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };
    // From calloc: a large block comes zeroed from the system, so its pages take memory only
    // once they are written (a rotated bitmap that is never used costs nothing).
    std::unique_ptr<std::uint8_t[], FreeBlock> bits_;
    int width_ = 0;
    int height_ = 0;
    int rowStep_ = 0;
};
