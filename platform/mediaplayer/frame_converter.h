// The player's conversion of a decoded frame into the frame layout: 24-bit blue-green-red rows,
// bottom-up, at the frame row step.
#pragma once

#include <gst/video/video.h>

#include <cstdint>
#include <vector>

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
    GstVideoConverter* converterFor(const GstVideoInfo& input);

    // Made again when the decoded format changes.
    GstVideoConverter* converter_ = nullptr;
    GstVideoInfo input_{};
    GstVideoInfo output_{};
    // The frame in four-byte pixels, top-down, as converted.
    std::vector<std::uint8_t> pixels_;
    // The frame in the frame layout, packed from pixels_.
    std::vector<std::uint8_t> rows_;
};

}  // namespace platform
