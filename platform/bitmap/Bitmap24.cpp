/*
 * Owns one calloc'd block of rowStep * height bytes, made only by setSize; clear, setSize, assign
 * and swap keep the block and the three sizes in step, so an empty bitmap has width, height and
 * row step all 0.
 */
#include "platform/bitmap/Bitmap24.h"

#include "include/ov/frame.h"

#include <cstdlib>
#include <cstring>
#include <utility>

std::int64_t TBitmap24::rowStepFor(std::int64_t width)
{
    return ov::frameRowStep(width);
}

void TBitmap24::clear()
{
    bits_.reset();
    width_ = height_ = rowStep_ = 0;
}

bool TBitmap24::setSize(int width, int height)
{
    // Same size with a block already held: the pixels are kept and nothing is reallocated.
    if (bits_ && width == width_ && height == height_)
        return true;
    clear();
    if (width <= 0 || height <= 0)
        return false;
    const std::int64_t step = rowStepFor(width);
    // Overflow test by division: width 30000 gives a step of 90000, and with height 30000 the
    // limit is 0x7FFFFFFF / 30000 = 71582, so the request fails; a passing step also fits in int.
    if (step > maxBytes / height)
        return false;
    const auto bytes = static_cast<std::size_t>(step * height);
    // calloc zeroes the block, which is the black content setSize promises.
    bits_.reset(static_cast<std::uint8_t*>(std::calloc(bytes, 1)));
    if (!bits_)
        return false;
    width_ = width;
    height_ = height;
    rowStep_ = static_cast<int>(step);
    return true;
}

bool TBitmap24::assign(const TBitmap24& other)
{
    if (&other == this)
        return true;
    // An empty source leaves this bitmap empty too and reports false.
    if (other.empty()) {
        clear();
        return false;
    }
    if (!setSize(other.width_, other.height_))
        return false;
    // setSize gave the source's width and height, so both row steps and byte counts match.
    std::memcpy(bits_.get(), other.bits_.get(), static_cast<std::size_t>(byteCount()));
    return true;
}

void TBitmap24::swap(TBitmap24& other) noexcept {
    std::swap(bits_, other.bits_);
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
    std::swap(rowStep_, other.rowStep_);
}

void TBitmap24::fill(std::uint8_t value)
{
    if (bits_)
        std::memset(bits_.get(), value, static_cast<std::size_t>(byteCount()));
}
