#include "plugins/pluginTableauVert/TableauVert.h"

#include <cstring>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "plugins/common/frame_call.h"
#include "plugins/common/plugin_settings.h"

namespace tableauvert {

std::int32_t mode = kDefaultMode;
std::int32_t preInversion = kDefaultPreInversion;
std::int32_t compression = kDefaultCompression;
unsigned char compressionTable[256] = {};

namespace {

const ovplugin::SettingKey kKeys[] = {
    {"mode", "0", &mode}, {"preInversion", "0", &preInversion}, {"compression", "1", &compression}};

void CopyPixels(const unsigned char* src, std::int32_t srcStep, unsigned char* dst, std::int32_t dstStep,
                std::int32_t width, std::int32_t height) {
    for (std::int32_t y = 0; y < height; ++y) {
        std::memmove(dst + std::int64_t{y} * dstStep, src + std::int64_t{y} * srcStep, std::size_t(width) * 3);
    }
}

// Blue, green and red of the rendered pixel for every byte of the stroke image.
struct Rendering {
    unsigned char blue[256], green[256], red[256];
};

// Everything after the morphology works byte by byte: the scaling (OpenCV's own convertTo, so
// its float product and its rounding half to even stay exactly as they are), the contrast table
// and the rendering become one table from the stroke byte to the output pixel.
Rendering MakeRendering(std::int32_t level, std::int32_t renderMode) {
    cv::Mat ramp(1, 256, CV_8UC1);
    for (int i = 0; i < 256; ++i) ramp.at<unsigned char>(i) = static_cast<unsigned char>(i);
    cv::Mat scaled;
    ramp.convertTo(scaled, CV_8U, StrokeScale(level), 0.0);
    if (compression == 1) {
        const cv::Mat table(1, 256, CV_8UC1, compressionTable);
        cv::LUT(scaled, table, scaled);
    }
    Rendering r;
    for (int i = 0; i < 256; ++i) {
        const unsigned char g = scaled.at<unsigned char>(i);
        const bool faint = g < kThreshold;
        switch (renderMode) {
        case 0:  // green board: the faint strokes lifted on the green
            r.blue[i] = g;
            r.green[i] = faint ? static_cast<unsigned char>(g + kThreshold) : g;
            r.red[i] = g;
            break;
        case 1:  // black board
            r.blue[i] = r.green[i] = r.red[i] = g;
            break;
        case 2:  // green board, thresholded
            r.blue[i] = r.red[i] = faint ? 0 : g;
            r.green[i] = faint ? static_cast<unsigned char>(kThreshold) : g;
            break;
        default:  // 3: black board, thresholded
            r.blue[i] = r.green[i] = r.red[i] = faint ? 0 : g;
            break;
        }
    }
    return r;
}

void Run(const unsigned char* src, std::int32_t srcStep, unsigned char* dst, std::int32_t dstStep,
         std::int32_t width, std::int32_t height, std::int32_t level) {
    const std::int32_t renderMode = mode;
    if (renderMode < 0 || renderMode > 3) {
        // No rendering: the frame as it came.
        CopyPixels(src, srcStep, dst, dstStep, width, height);
        return;
    }
    const cv::Mat input(height, width, CV_8UC3, const_cast<unsigned char*>(src), static_cast<std::size_t>(srcStep));
    cv::Mat grey;
    cv::cvtColor(input, grey, cv::COLOR_BGR2GRAY);
    const cv::Mat element = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(7, 7), cv::Point(3, 3));
    cv::Mat strokes;
    cv::morphologyEx(grey, strokes, preInversion == 1 ? cv::MORPH_BLACKHAT : cv::MORPH_TOPHAT, element,
                     cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);

    const Rendering r = MakeRendering(level, renderMode);
    for (std::int32_t y = 0; y < height; ++y) {
        const unsigned char* s = strokes.ptr<unsigned char>(y);
        unsigned char* d = dst + std::int64_t{y} * dstStep;
        for (std::int32_t x = 0; x < width; ++x, d += 3) {
            const unsigned char g = s[x];
            d[0] = r.blue[g];
            d[1] = r.green[g];
            d[2] = r.red[g];
        }
    }
}

}  // namespace

void BuildCompressionTable() {
    for (int i = 0; i < 128; ++i) {
        const int t = static_cast<int>(i * i * 0.0078431);
        compressionTable[i] = static_cast<unsigned char>(t);
        compressionTable[255 - i] = static_cast<unsigned char>(255 - t);
    }
}

double StrokeScale(std::int32_t level) { return level > 0 ? 255.0 / level : 1.0; }

std::int32_t Process(const unsigned char* src, std::int32_t srcStep, unsigned char* dst, std::int32_t dstStep,
                     std::int32_t width, std::int32_t height, std::int32_t level) {
    if (!ovplugin::ValidFrameCall(src, srcStep, dst, dstStep, width, height)) return 0;
    try {
        Run(src, srcStep, dst, dstStep, width, height, level);
    } catch (...) {
        // OpenCV could not get its images: show the frame unprocessed rather than a stale one.
        CopyPixels(src, srcStep, dst, dstStep, width, height);
    }
    return 0;
}

void OnLoad() {
    BuildCompressionTable();
    std::string settings;
    if (!ovplugin::SettingsFilePath(settings)) return;
    ovplugin::ReadKeys(settings, kSection, kKeys);
}

void OnUnload() {
    std::string settings;
    if (!ovplugin::SettingsFilePath(settings)) return;
    ovplugin::WriteKeys(settings, kSection, kKeys);
}

}  // namespace tableauvert
