/*
 * Keeps one frame block under a mutex: capture frames enter through a non-blocking try-lock,
 * reserve swaps in a larger block for a new size, and size checks divide rather than multiply so
 * no product overflows.
 */
#include "viewer/pipeline/CameraBuffer.h"

#include "include/ov/frame.h"

#include <cstring>

CameraBuffer::CameraBuffer(std::int64_t capacity)
    : data_(allouerBuffer(capacity))
    , capacity_(data_ ? capacity : 0)
{
}

bool CameraBuffer::tryWrite(const std::uint8_t* frame, std::int64_t bytes, int width, int height)
{
    std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock() || frame == nullptr || width <= 0 || height <= 0)
        return false;
    const std::int64_t step = ov::frameRowStep(width);
    if (step > capacity_ / height)
        return false;
    const std::int64_t needed = step * height;
    if (bytes < needed)
        return false;
    std::memcpy(data_.get(), frame, static_cast<std::size_t>(needed));
    width_ = width;
    height_ = height;
    return true;
}

bool CameraBuffer::reserve(int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    const std::int64_t step = ov::frameRowStep(width);
    if (step > maxBufferBytes / height)
        return false;
    const std::int64_t needed = step * height;
    std::lock_guard<std::mutex> lock(mutex_);
    // A block already large enough is kept with its old bytes; a new one replaces it under the
    // lock.
    if (needed > capacity_) {
        ByteBuffer block = allouerBuffer(needed);
        if (!block)
            return false;
        data_ = std::move(block);
        capacity_ = needed;
    }
    width_ = width;
    height_ = height;
    return true;
}
