// The latest local-camera frame, handed from the capture thread to the main thread.
//
// The main thread holds the lock from the start of a camera frame's acquisition until its
// processing has returned, and while a raw snapshot copies the buffer. The capture side only
// try-locks: a frame that arrives meanwhile is dropped, so the streaming thread never waits.
#pragma once

#include "viewer/pipeline/buffers.h"

#include <cstdint>
#include <mutex>

class CameraBuffer {
public:
    explicit CameraBuffer(std::int64_t capacity);

    // Capture side. Copies one whole frame (height rows at the row step of width, first row
    // the bottom row). False, and nothing written, when the main thread holds the buffer,
    // when the frame is empty or larger than the capacity, or when bytes is short of it.
    bool tryWrite(const std::uint8_t* frame, std::int64_t bytes, int width, int height);
    // Capture side, while no capture runs: makes room for frames of width x height (a new
    // zero-filled block when the capacity is short) and announces that size. False when the
    // size is refused or the block cannot be had; the old block then stays.
    bool reserve(int width, int height);

    // Main thread: hold this across the reading of one frame.
    std::unique_lock<std::mutex> acquire() { return std::unique_lock<std::mutex>(mutex_); }

    // Read these while holding the lock.
    std::uint8_t* data() { return data_.get(); }
    int width() const { return width_; }
    int height() const { return height_; }
    std::int64_t capacity() const { return capacity_; }

private:
    std::mutex mutex_;
    ByteBuffer data_;
    std::int64_t capacity_ = 0;
    int width_ = 0;
    int height_ = 0;
};
