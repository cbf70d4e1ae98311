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

// What the player hands on must not depend on how it converts: the oracle is GStreamer's own
// conversion straight into 24-bit pixels, written bottom-up.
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
        const std::vector<std::uint8_t> pixels = noise(GST_VIDEO_INFO_SIZE(&info), ++seed);
        GstBuffer* buffer = gst_buffer_new_memdup(pixels.data(), pixels.size());
        GstVideoFrame frame;
        ASSERT_TRUE(gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ));

        const std::int64_t step = ov::frameRowStep(c.width);
        std::vector<std::uint8_t> expected(static_cast<std::size_t>(step * c.height), 0);
        GstVideoInfo bgr;
        gst_video_info_set_interlaced_format(&bgr, GST_VIDEO_FORMAT_BGR, info.interlace_mode,
                                             static_cast<guint>(c.width), static_cast<guint>(c.height));
        bgr.fps_n = info.fps_n;
        bgr.fps_d = info.fps_d;
        bgr.par_n = info.par_n;
        bgr.par_d = info.par_d;
        GstVideoConverter* direct = gst_video_converter_new(
            &info, &bgr,
            gst_structure_new("GstVideoConverter", GST_VIDEO_CONVERTER_OPT_THREADS, G_TYPE_UINT, 1u, nullptr));
        ASSERT_NE(direct, nullptr);
        GstVideoFrame bottomUp{};
        bottomUp.info = bgr;
        bottomUp.info.stride[0] = -static_cast<gint>(step);
        bottomUp.data[0] = expected.data() + (c.height - 1) * step;
        gst_video_converter_frame(direct, &frame, &bottomUp);
        gst_video_converter_free(direct);

        // The padding bytes of each row are zero, as in the oracle's zeroed rows.
        const std::uint8_t* rows = converter.Convert(frame);
        ASSERT_NE(rows, nullptr);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), rows));
        gst_video_frame_unmap(&frame);
        gst_buffer_unref(buffer);
    }
}
