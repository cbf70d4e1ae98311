// The player's conversion of decoded frames into bottom-up 24-bit rows: the same bytes as a
// direct conversion to 24-bit pixels, and a vector row that matches the plain one.
#include "platform/mediaplayer/bgrx_rows.h"
#include "platform/mediaplayer/frame_converter.h"

#include "include/ov/cpu_features.h"
#include "include/ov/frame.h"

#include <gst/video/video.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> noise(std::size_t n, unsigned seed) {
    std::vector<std::uint8_t> v(n);
    for (auto& b : v) b = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
    return v;
}

}  // namespace

TEST(BgrxRows, PlainRowKeepsTheFirstThreeBytesOfEachPixel) {
    std::vector<std::uint8_t> src(4 * 5);
    for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<std::uint8_t>(i);
    std::vector<std::uint8_t> dst(3 * 5 + 2, 0xEE);
    platform::PackBgrxRowPlain(src.data(), dst.data(), 5);
    const std::vector<std::uint8_t> expected = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 16, 17, 18, 0xEE, 0xEE};
    EXPECT_EQ(dst, expected);
}

TEST(BgrxRows, Ssse3RowMatchesThePlainRowAtEveryLength) {
    if (!ov::cpuHas(ov::CpuFeature::Ssse3)) GTEST_SKIP() << "no SSSE3";
    const std::vector<std::uint8_t> src = noise(4 * 70, 12345);
    for (int n = 0; n <= 70; ++n) {
        SCOPED_TRACE(n);
        std::vector<std::uint8_t> a(3 * 72, 0x5A), b(3 * 72, 0x5A);
        platform::PackBgrxRowPlain(src.data(), a.data(), n);
        platform::PackBgrxRowSsse3(src.data(), b.data(), n);
        EXPECT_EQ(a, b);  // also: nothing written past 3n bytes
    }
}

// A row packed where it lies, its three-byte pixels from the row's start or from before it (the
// rows of a frame packed one after the other in one buffer): the same bytes as into a buffer of
// their own.
TEST(BgrxRows, RowPackedWhereItLiesGivesTheSameBytes) {
    using Pack = void (*)(const std::uint8_t*, std::uint8_t*, int);
    std::vector<Pack> packs = {platform::PackBgrxRowPlain};
    if (ov::cpuHas(ov::CpuFeature::Ssse3)) packs.push_back(platform::PackBgrxRowSsse3);
    for (Pack pack : packs)
        for (int n : {1, 5, 16, 17, 70})
            for (int before : {0, 1, 7, 40}) {
                SCOPED_TRACE(std::to_string(n) + " pixels, " + std::to_string(before) + " bytes before");
                const std::vector<std::uint8_t> src = noise(4 * static_cast<std::size_t>(n), 777);
                std::vector<std::uint8_t> expected(3 * static_cast<std::size_t>(n));
                platform::PackBgrxRowPlain(src.data(), expected.data(), n);
                std::vector<std::uint8_t> buffer(static_cast<std::size_t>(before), 0);
                buffer.insert(buffer.end(), src.begin(), src.end());
                pack(buffer.data() + before, buffer.data(), n);
                EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buffer.begin()));
            }
}

namespace {

// GStreamer's own conversion of the frame straight into 24-bit pixels, top-down, its rows then
// put bottom-up at the frame row step with zero padding: what the player must hand on, however
// it converts. Null when GStreamer cannot convert the frame's format.
std::optional<std::vector<std::uint8_t>> directBottomUpBgr(const GstVideoFrame& frame) {
    const GstVideoInfo& info = frame.info;
    const int width = GST_VIDEO_INFO_WIDTH(&info);
    const int height = GST_VIDEO_INFO_HEIGHT(&info);
    GstVideoInfo bgr;
    gst_video_info_set_interlaced_format(&bgr, GST_VIDEO_FORMAT_BGR, info.interlace_mode, static_cast<guint>(width),
                                         static_cast<guint>(height));
    bgr.fps_n = info.fps_n;
    bgr.fps_d = info.fps_d;
    bgr.par_n = info.par_n;
    bgr.par_d = info.par_d;
    GstVideoConverter* direct = gst_video_converter_new(
        &info, &bgr, gst_structure_new("GstVideoConverter", GST_VIDEO_CONVERTER_OPT_THREADS, G_TYPE_UINT, 1u, nullptr));
    if (direct == nullptr) return std::nullopt;
    std::vector<std::uint8_t> topDown(GST_VIDEO_INFO_SIZE(&bgr));
    GstVideoFrame converted{};
    converted.info = bgr;
    converted.data[0] = topDown.data();
    gst_video_converter_frame(direct, &frame, &converted);
    gst_video_converter_free(direct);
    const std::int64_t step = ov::frameRowStep(width);
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(step * height), 0);
    for (int y = 0; y < height; ++y)
        std::copy_n(topDown.data() + y * std::int64_t{GST_VIDEO_INFO_PLANE_STRIDE(&bgr, 0)}, width * 3,
                    rows.data() + (height - 1 - y) * step);
    return rows;
}

// A frame of noise in the given format, mapped for reading; unmapped and freed when it goes.
// Zero bytes follow it: GStreamer's unpacking of some packed formats at odd widths (NV12_10LE32,
// NV16_10LE32, UYVP) reads a few bytes past the frame its own layout gives, and those bytes must
// be the same for both conversions.
class NoiseFrame {
public:
    NoiseFrame(const GstVideoInfo& info, unsigned seed) {
        std::vector<std::uint8_t> pixels = noise(GST_VIDEO_INFO_SIZE(&info), seed);
        pixels.resize(pixels.size() + 256, 0);
        buffer_ = gst_buffer_new_memdup(pixels.data(), pixels.size());
        mapped_ = gst_video_frame_map(&frame_, &info, buffer_, GST_MAP_READ);
    }
    ~NoiseFrame() {
        if (mapped_) gst_video_frame_unmap(&frame_);
        gst_buffer_unref(buffer_);
    }
    NoiseFrame(const NoiseFrame&) = delete;
    NoiseFrame& operator=(const NoiseFrame&) = delete;
    bool mapped() const { return mapped_; }
    const GstVideoFrame& frame() const { return frame_; }

private:
    GstBuffer* buffer_ = nullptr;
    GstVideoFrame frame_{};
    bool mapped_ = false;
};

}  // namespace

// What the player hands on must not depend on how it converts: the oracle is GStreamer's own
// conversion straight into 24-bit pixels.
TEST(FrameConverter, WritesTheBytesOfADirectConversionToBottomUpBgr) {
    ASSERT_TRUE(gst_init_check(nullptr, nullptr, nullptr));
    const struct {
        const char* format;
        int width, height;
        const char* colorimetry;
        const char* chromaSite;
    } cases[] = {
        {"I420", 1920, 1080, "bt709", "mpeg2"}, {"I420", 321, 181, "bt601", "jpeg"},
        {"I420", 328, 184, "bt601", "mpeg2"},   {"NV12", 640, 362, "bt709", "mpeg2"},
        {"YUY2", 34, 7, "bt601", "none"},       {"Y444", 5, 3, "bt2020", "none"},
        {"BGR", 321, 181, "sRGB", "none"},      {"I420", 2, 2, "bt709", "jpeg"},
    };
    platform::FrameConverter converter;
    unsigned seed = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
        GstCaps* caps =
            gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, c.format, "width", G_TYPE_INT, c.width,
                                "height", G_TYPE_INT, c.height, "framerate", GST_TYPE_FRACTION, 25, 1, "colorimetry",
                                G_TYPE_STRING, c.colorimetry, "chroma-site", G_TYPE_STRING, c.chromaSite, nullptr);
        GstVideoInfo info;
        ASSERT_TRUE(gst_video_info_from_caps(&info, caps));
        gst_caps_unref(caps);
        NoiseFrame frame(info, ++seed);
        ASSERT_TRUE(frame.mapped());
        const auto expected = directBottomUpBgr(frame.frame());
        ASSERT_TRUE(expected.has_value());
        // The padding bytes of each row are zero, as in the oracle's zeroed rows.
        const std::uint8_t* rows = converter.Convert(frame.frame());
        ASSERT_NE(rows, nullptr);
        EXPECT_TRUE(std::equal(expected->begin(), expected->end(), rows));
    }
}

// Every raw format that GStreamer knows, at small odd sizes: the player converts each that
// GStreamer's converter accepts, to the same bytes as the direct conversion, and writes nothing
// outside its buffers (a fast routine of GStreamer's once did, for AYUV, given a negative row
// step).
TEST(FrameConverter, EveryFormatGStreamerConvertsGivesTheBytesOfADirectConversion) {
    ASSERT_TRUE(gst_init_check(nullptr, nullptr, nullptr));
    guint count = 0;
    const GstVideoFormat* formats = gst_video_formats_raw(&count);
    ASSERT_NE(formats, nullptr);
    const struct { int width, height; } sizes[] = {{3, 5}, {17, 9}, {33, 2}};
    std::set<std::string> converted;
    unsigned seed = 100;
    for (guint i = 0; i < count; ++i) {
        const std::string name = gst_video_format_to_string(formats[i]);
        for (const auto& size : sizes) {
            SCOPED_TRACE(name + " " + std::to_string(size.width) + "x" + std::to_string(size.height));
            GstVideoInfo info;
            if (!gst_video_info_set_format(&info, formats[i], static_cast<guint>(size.width),
                                           static_cast<guint>(size.height)))
                continue;
            info.fps_n = 25;
            info.fps_d = 1;
            NoiseFrame frame(info, ++seed);
            ASSERT_TRUE(frame.mapped());
            // A converter of its own for each case, as a new connection has.
            platform::FrameConverter converter;
            const std::uint8_t* rows = converter.Convert(frame.frame());
            const auto expected = directBottomUpBgr(frame.frame());
            ASSERT_EQ(rows != nullptr, expected.has_value()) << "the player and GStreamer disagree on the format";
            if (rows == nullptr) continue;
            EXPECT_TRUE(std::equal(expected->begin(), expected->end(), rows));
            converted.insert(name);
        }
    }
    // The enumeration reached the formats of the cameras the player meets, 4:4:4 ones among them.
    for (const char* name : {"I420", "NV12", "YUY2", "Y444", "AYUV", "BGR", "RGB"})
        EXPECT_EQ(converted.count(name), 1u) << name;
}
