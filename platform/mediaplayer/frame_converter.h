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

    // Writes the mapped frame into `rows` (resized to row step x height; the padding bytes of a
    // row are left as they are). False, `rows` untouched, when its format cannot be converted.
    bool Convert(const GstVideoFrame& decoded, std::vector<std::uint8_t>& rows);

private:
    GstVideoConverter* converterFor(const GstVideoInfo& input);

    // Made again when the decoded format changes.
    GstVideoConverter* converter_ = nullptr;
    GstVideoInfo input_{};
    GstVideoInfo output_{};
    std::vector<std::uint8_t> wide_;  // the converted frame in four-byte pixels, top-down
};

}  // namespace platform
