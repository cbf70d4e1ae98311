#include "platform/mediaplayer/frame_converter.h"

#include "include/ov/frame.h"
#include "platform/mediaplayer/bgrx_rows.h"

#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;

}  // namespace

FrameConverter::FrameMemory::~FrameMemory() { std::free(data_); }

std::uint8_t* FrameConverter::FrameMemory::Fit(std::size_t size) {
    if (size <= capacity_) return data_;
    std::free(data_);
    capacity_ = (size + kLargePage - 1) / kLargePage * kLargePage;
    data_ = static_cast<std::uint8_t*>(std::aligned_alloc(kLargePage, capacity_));
    if (data_ == nullptr) {
        capacity_ = 0;
        return nullptr;
    }
    // A request only: without large pages the memory works the same.
    madvise(data_, capacity_, MADV_HUGEPAGE);
    return data_;
}

FrameConverter::~FrameConverter() {
    if (converter_ != nullptr) gst_video_converter_free(converter_);
}

GstVideoConverter* FrameConverter::converterFor(const GstVideoInfo& input) {
    if (converter_ != nullptr && gst_video_info_is_equal(&input, &input_)) return converter_;
    if (converter_ != nullptr) gst_video_converter_free(converter_);
    input_ = input;
    // Same size, frame rate, pixel aspect and interlacing: only the format changes. Four-byte
    // pixels: the conversion then ends in a vector loop, where its 24-bit end is a plain loop
    // over every byte; both take the same path up to that last step, so the colours are the
    // same bytes.
    gst_video_info_set_interlaced_format(&output_, GST_VIDEO_FORMAT_BGRx, input.interlace_mode,
                                         static_cast<guint>(input.width), static_cast<guint>(input.height));
    output_.fps_n = input.fps_n;
    output_.fps_d = input.fps_d;
    output_.par_n = input.par_n;
    output_.par_d = input.par_d;
    // One thread, as the conversion element of a pipeline has by default.
    GstStructure* options =
        gst_structure_new("GstVideoConverter", GST_VIDEO_CONVERTER_OPT_THREADS, G_TYPE_UINT, 1u, nullptr);
    converter_ = gst_video_converter_new(&input_, &output_, options);
    if (converter_ == nullptr)
        std::fprintf(stderr, "UMediaPlayer: decoded frames in %s cannot be converted, they are dropped\n",
                     gst_video_format_to_string(GST_VIDEO_INFO_FORMAT(&input)));
    return converter_;
}

std::uint8_t* FrameConverter::Convert(const GstVideoFrame& decoded) {
    GstVideoConverter* converter = converterFor(decoded.info);
    if (converter == nullptr) return nullptr;
    const int width = GST_VIDEO_FRAME_WIDTH(&decoded);
    const int height = GST_VIDEO_FRAME_HEIGHT(&decoded);
    const std::int64_t wideStep = std::int64_t{width} * 4;
    const std::int64_t step = ov::frameRowStep(width);
    std::uint8_t* pixels = pixels_.Fit(static_cast<std::size_t>(wideStep * height));
    std::uint8_t* rows = rows_.Fit(static_cast<std::size_t>(step * height));
    if (pixels == nullptr || rows == nullptr) return nullptr;
    // Top-down, at a positive step: given a negative one, GStreamer 1.22's fast routine for AYUV
    // writes far outside the frame, and others may do the same.
    GstVideoFrame converted{};
    converted.info = output_;
    converted.info.stride[0] = static_cast<gint>(wideStep);
    converted.data[0] = pixels;
    gst_video_converter_frame(converter, &decoded, &converted);
    // Each row packed into three-byte pixels, the picture's top row last: bottom-up, as a
    // device-independent bitmap holds its rows.
    const std::int64_t padding = step - std::int64_t{width} * 3;
    static const PackBgrxRowFn pack = ActivePackBgrxRow();
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = rows + (height - 1 - y) * step;
        pack(pixels + y * wideStep, row, width);
        std::memset(row + step - padding, 0, static_cast<std::size_t>(padding));
    }
    return rows;
}

}  // namespace platform
