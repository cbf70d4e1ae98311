// The player's conversion of a decoded frame into the frame layout: 24-bit blue-green-red rows,
// bottom-up, at the frame row step.
#pragma once

#include <gst/video/video.h>

#include <cstddef>
#include <cstdint>

namespace platform {

class FrameConverter {
public:
    FrameConverter() = default;
    ~FrameConverter();
    FrameConverter(const FrameConverter&) = delete;
    FrameConverter& operator=(const FrameConverter&) = delete;

    // Converts the mapped frame; returns its rows (row step x height bytes, the padding bytes of
    // each row zero), valid until the next call, or null when its format cannot be converted.
    std::uint8_t* Convert(const GstVideoFrame& decoded);

private:
    // Memory kept from frame to frame, on 2 MiB pages where the system gives them: a 1080p frame
    // in both buffers spans some 3,500 pages of 4 KiB. Its bytes are not kept when it grows.
    class FrameMemory {
    public:
        FrameMemory() = default;
        ~FrameMemory();
        FrameMemory(const FrameMemory&) = delete;
        FrameMemory& operator=(const FrameMemory&) = delete;
        // At least `size` bytes; null when they cannot be had.
        std::uint8_t* Fit(std::size_t size);

    private:
        std::uint8_t* data_ = nullptr;
        std::size_t capacity_ = 0;
    };

    GstVideoConverter* converterFor(const GstVideoInfo& input);

    // Made again when the decoded format changes.
    GstVideoConverter* converter_ = nullptr;
    GstVideoInfo input_{};
    GstVideoInfo output_{};
    // The frame in four-byte pixels, top-down, as converted.
    FrameMemory pixels_;
    // The frame in the frame layout, packed from pixels_.
    FrameMemory rows_;
};

}  // namespace platform
