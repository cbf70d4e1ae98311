#include "plugins/pluginContours/Contours.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "plugins/common/frame_call.h"
#include "plugins/common/plugin_settings.h"

namespace contours {

std::int32_t couleur = 255;
std::int32_t mode = 0;

namespace {

const ovplugin::SettingKey kKeys[] = {{"couleur", "255", &couleur}, {"mode", "0", &mode}};

void CopyPixels(const unsigned char* src, std::int32_t srcStep, unsigned char* dst, std::int32_t dstStep,
                std::int32_t width, std::int32_t height) {
    for (std::int32_t y = 0; y < height; ++y) {
        std::memmove(dst + std::int64_t{y} * dstStep, src + std::int64_t{y} * srcStep, std::size_t(width) * 3);
    }
}

void Run(const unsigned char* src, std::int32_t srcStep, unsigned char* dst, std::int32_t dstStep,
         std::int32_t width, std::int32_t height, std::int32_t level) {
    // The frame is used where it lies, each buffer with its own row step; only pixel bytes are
    // written, the padding of the destination rows stays as it was.
    const cv::Mat input(height, width, CV_8UC3, const_cast<unsigned char*>(src), static_cast<std::size_t>(srcStep));
    cv::Mat output(height, width, CV_8UC3, dst, static_cast<std::size_t>(dstStep));

    cv::Mat grey;
    cv::cvtColor(input, grey, cv::COLOR_BGR2GRAY);
    // 255 where the pixel is brighter than its 11 x 11 Gaussian mean minus C, else 0 (a contour).
    cv::Mat mask;
    cv::adaptiveThreshold(grey, mask, 255.0, cv::ADAPTIVE_THRESH_GAUSSIAN_C, cv::THRESH_BINARY, 11,
                          ThresholdOffset(level));

    // The background, smoothed with a replicated border as the frame's edge calls for (not
    // OpenCV's default reflection).
    switch (mode) {
    case 1: cv::GaussianBlur(input, output, cv::Size(7, 7), 0.0, 0.0, cv::BORDER_REPLICATE); break;
    case 2: CopyPixels(src, srcStep, dst, dstStep, width, height); break;
    case 3: output.setTo(cv::Scalar(255, 255, 255)); break;
    default: cv::GaussianBlur(input, output, cv::Size(3, 3), 0.0, 0.0, cv::BORDER_REPLICATE); break;
    }

    // The colour on every contour pixel, the three channels at once: the same bytes as setting
    // red, green and blue one channel at a time under the contour mask.
    const auto red = static_cast<unsigned char>(couleur & 0xFF);
    const auto green = static_cast<unsigned char>((couleur >> 8) & 0xFF);
    const auto blue = static_cast<unsigned char>((couleur >> 16) & 0xFF);
    for (std::int32_t y = 0; y < height; ++y) {
        const unsigned char* m = mask.ptr<unsigned char>(y);
        unsigned char* d = output.ptr<unsigned char>(y);
        for (std::int32_t x = 0; x < width; ++x, d += 3) {
            if (m[x] == 0) {
                d[0] = blue;
                d[1] = green;
                d[2] = red;
            }
        }
    }
}

}  // namespace

double ThresholdOffset(std::int32_t level) {
    // Beyond ±500 the offset would only grow past every difference of two bytes (from level 235
    // on nothing is a contour any more); the bound keeps it a finite number OpenCV can round.
    return std::exp(0.02 * std::clamp(level, -500, 500)) * 5.0;
}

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
    std::string settings;
    if (!ovplugin::SettingsFilePath(settings)) return;
    ovplugin::ReadKeys(settings, kSection, kKeys);
    ovplugin::WriteKeys(settings, kSection, kKeys);
}

void OnUnload() {
    std::string settings;
    if (!ovplugin::SettingsFilePath(settings)) return;
    ovplugin::WriteKeys(settings, kSection, kKeys);
}

}  // namespace contours
