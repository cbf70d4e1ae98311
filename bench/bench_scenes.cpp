// The tone and text scenes against OpenCV chains that do comparable work on the same frames.
#include "include/ov/frame.h"
#include <benchmark/benchmark.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "enhance/ovdll.h"
#include "bench/ratio.h"

namespace {

// A page-like frame with the system's row step: a lit gradient, dark strokes in lines, a little
// noise, so that the histograms and the text walk see what a camera shows.
struct Page {
    // Every pixel comes from the same generator seeded at 77, so two Pages of one size hold
    // identical bytes; padding past 3 x width in each row stays at the vector's zeros.
    Page(int w, int h) : width(w), height(h), step(static_cast<int>(ov::frameRowStep(w))), bytes(static_cast<size_t>(step) * h) {
        std::uint32_t seed = 77;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                seed = seed * 1103515245u + 12345u;
                // Bits 16 to 19 of the seed, less 8, so the noise spans -8 ... 7.
                const int noise = static_cast<int>((seed >> 16) & 15) - 8;
                // Rows 6 ... 17 of each 24-row band carry text: columns with x % 11 below 2 form
                // vertical strokes, and row 11 of the band adds a bar where x % 37 < 25; e.g. x =
                // 22, y = 30 gives y % 24 = 6 and x % 11 = 0, a stroke.
                const bool stroke = (y % 24) >= 6 && (y % 24) < 18 && ((x % 11) < 2 || ((y % 24) == 11 && (x % 37) < 25));
                // The background rises from 170 on the left towards 230; with w = 640, x = 320
                // gives 170 + 30 = 200.
                const int base = stroke ? 45 : 170 + 60 * x / w;
                unsigned char* p = bytes.data() + static_cast<size_t>(y) * step + 3 * static_cast<size_t>(x);
                // Bytes go blue, green, red with offsets -6, 0 and +9, clamped so that a dark
                // stroke such as 45 - 8 - 6 = 31 stays a valid byte.
                p[0] = static_cast<unsigned char>(std::clamp(base + noise - 6, 0, 255));
                p[1] = static_cast<unsigned char>(std::clamp(base + noise, 0, 255));
                p[2] = static_cast<unsigned char>(std::clamp(base + noise + 9, 0, 255));
            }
    }
    // The Mat points into bytes with the padded step and copies nothing, so it must not outlive
    // the Page.
    cv::Mat mat() { return cv::Mat(height, width, CV_8UC3, bytes.data(), static_cast<size_t>(step)); }
    int width, height, step;
    std::vector<unsigned char> bytes;
};

using Scene = int (*)(const unsigned char*, int, unsigned char*, int, int, int, int, int);

// calcHist yields float bins, hence at<float>. low ends at the first bin whose running count
// exceeds 2 % of the total, or at 255; the table is 2 x (i - low) saturated, so with low = 40,
// byte 100 maps to 120 and bytes from 168 up to 255.
cv::Mat StretchTable(const cv::Mat& hist) {
    // A 2 % stretch from the histogram, as the reference's own table work.
    const double total = cv::sum(hist)[0];
    double run = 0;
    int low = 0;
    while (low < 255 && (run += hist.at<float>(low)) <= 0.02 * total) ++low;
    cv::Mat lut(1, 256, CV_8U);
    for (int i = 0; i < 256; ++i) lut.at<unsigned char>(i) = cv::saturate_cast<unsigned char>((i - low) * 2);
    return lut;
}

// Luma chain: to YUV, histogram and table on Y, 3 x 3 medians on U and V, back to BGR.
void LumaChain(const cv::Mat& src, cv::Mat& dst, cv::Mat& yuv, std::vector<cv::Mat>& planes) {
    cv::cvtColor(src, yuv, cv::COLOR_BGR2YUV);
    cv::split(yuv, planes);
    const int channels[] = {0};
    const int histSize[] = {256};
    const float range[] = {0, 256};
    const float* ranges[] = {range};
    cv::Mat hist;
    // The range's upper bound is exclusive, so the 256 bins hold one byte value each.
    cv::calcHist(&planes[0], 1, channels, cv::Mat(), hist, 1, histSize, ranges);
    cv::LUT(planes[0], StretchTable(hist), planes[0]);
    cv::Mat u, v;
    cv::medianBlur(planes[1], u, 3);
    cv::medianBlur(planes[2], v, 3);
    planes[1] = u;
    planes[2] = v;
    // planes and yuv live across iterations, so after the first one the split, merge and
    // conversions reuse their buffers.
    cv::merge(planes, yuv);
    cv::cvtColor(yuv, dst, cv::COLOR_YUV2BGR);
}

// Colour chain: the histogram of the three channels, one table on every byte.
void ColourChain(const cv::Mat& src, cv::Mat& dst) {
    const int histSize[] = {256};
    const float range[] = {0, 256};
    const float* ranges[] = {range};
    cv::Mat hist, sum;
    for (int c = 0; c < 3; ++c) {
        const int channels[] = {c};
        // The accumulate flag is false only for channel 0, so the first call resets hist and the
        // other two add to it, giving counts over all three channels.
        cv::calcHist(&src, 1, channels, cv::Mat(), hist, 1, histSize, ranges, true, c > 0);
    }
    cv::LUT(src, StretchTable(hist), dst);
}

// Yardstick for the text scenes: the luma and a 15 x 15 mean adaptive threshold.
void TextYardstick(const cv::Mat& src, cv::Mat& dst, cv::Mat& grey) {
    cv::cvtColor(src, grey, cv::COLOR_BGR2GRAY);
    // Block 15 and constant 10: a pixel becomes 255 when it is above its 15 x 15 mean minus 10.
    cv::adaptiveThreshold(grey, dst, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY, 15, 10);
}

// The returned body builds both Pages before the timed loop and calls the scene on the whole frame
// with the given option and a last argument of 50.
ovbench::Body OursBody(Scene scene, int w, int h, int option) {
    return [=](benchmark::State& state) {
        Page src(w, h), dst(w, h);
        for (auto _ : state) {
            // The status is kept alive, and ClobberMemory makes the writes into dst count as
            // observed.
            benchmark::DoNotOptimize(scene(src.bytes.data(), src.step, dst.bytes.data(), dst.step, w, h, option, 50));
            benchmark::ClobberMemory();
        }
    };
}

// Gives "what WxH", e.g. 640 and 480 give "what 640x480"; this string is the pair's key in the
// ratio table, so every pair needs its own.
std::string Label(const char* what, int w, int h) {
    std::string label(what);
    label.append(1, ' ');
    label.append(std::to_string(w));
    label.append(1, 'x');
    label.append(std::to_string(h));
    return label;
}

// For each size six pairs are registered: option 0 of both tone scenes against the luma chain,
// option 1 against the colour chain, and both text scenes against the threshold.
const bool registered = [] {
    const int sizes[][2] = {{640, 480}, {1920, 1080}, {3840, 2160}};
    for (const auto& sz : sizes) {
        const int w = sz[0], h = sz[1];
        // The reference bodies capture w and h by value and build their frames per run, outside
        // the timed loop.
        const auto lumaRef = [=](benchmark::State& state) {
            Page src(w, h), dst(w, h);
            cv::Mat out = dst.mat(), yuv;
            std::vector<cv::Mat> planes;
            for (auto _ : state) {
                LumaChain(src.mat(), out, yuv, planes);
                benchmark::ClobberMemory();
            }
        };
        const auto colourRef = [=](benchmark::State& state) {
            Page src(w, h), dst(w, h);
            cv::Mat out = dst.mat();
            for (auto _ : state) {
                ColourChain(src.mat(), out);
                benchmark::ClobberMemory();
            }
        };
        const auto textRef = [=](benchmark::State& state) {
            Page src(w, h);
            // out and grey start empty and are allocated in the first iteration, then reused.
            cv::Mat out, grey;
            for (auto _ : state) {
                TextYardstick(src.mat(), out, grey);
                benchmark::ClobberMemory();
            }
        };
        ovbench::RegisterPair(Label("OvScNormal luma/yuv chain", w, h), OursBody(OvScNormal, w, h, 0), lumaRef);
        ovbench::RegisterPair(Label("OvScSombre luma/yuv chain", w, h), OursBody(OvScSombre, w, h, 0), lumaRef);
        ovbench::RegisterPair(Label("OvScNormal rgb/calcHist+LUT", w, h), OursBody(OvScNormal, w, h, 1), colourRef);
        ovbench::RegisterPair(Label("OvScSombre rgb/calcHist+LUT", w, h), OursBody(OvScSombre, w, h, 1), colourRef);
        ovbench::RegisterPair(Label("OvScTexteImprime/adaptiveThreshold 15", w, h), OursBody(OvScTexteImprime, w, h, 0),
                              textRef);
        ovbench::RegisterPair(Label("OvScTexteManuel/adaptiveThreshold 15", w, h), OursBody(OvScTexteManuel, w, h, 0),
                              textRef);
    }
    // The value only forces the lambda to run during static initialization, before main runs the
    // benchmarks.
    return true;
}();

}  // namespace
