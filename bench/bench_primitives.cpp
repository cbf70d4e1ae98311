// The primitive exports against their nearest OpenCV operations on the same frames.
#include <benchmark/benchmark.h>

#include <opencv2/imgproc.hpp>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "enhance/ovdll.h"
#include "enhance/primitives/primitives.h"
#include "bench/ratio.h"

namespace {

// A random frame with the system's row step.
struct Frame {
    Frame(int w, int h, int channels)
        : width(w), height(h), step(((w * 8 * channels + 31) >> 5) << 2), bytes(static_cast<size_t>(step) * h) {
        std::uint32_t seed = 2024;
        for (auto& b : bytes) b = static_cast<unsigned char>((seed = seed * 1103515245u + 12345u) >> 16);
    }
    cv::Mat mat(int type) { return cv::Mat(height, width, type, bytes.data(), static_cast<size_t>(step)); }
    // at gives the byte offset of pixel (x, y) for the given channel count; the multiplication is
    // done in int.
    unsigned char* at(int x, int y, int channels) { return bytes.data() + y * step + x * channels; }
    int width, height, step;
    std::vector<unsigned char> bytes;
};

using Ours = int (*)(Frame& src, Frame& dst);
using Ref = void (*)(const cv::Mat& src, cv::Mat& dst);

// Ours filters the inner part of the frame (the margin is the window's); OpenCV the whole frame.
void Pair(const std::string& name, int w, int h, int channels, Ours ours, Ref ref) {
    const std::string label = name + " " + std::to_string(w) + "x" + std::to_string(h);
    ovbench::RegisterPair(
        label,
        [=](benchmark::State& state) {
            Frame src(w, h, channels), dst(w, h, channels);
            for (auto _ : state) {
                benchmark::DoNotOptimize(ours(src, dst));
                benchmark::ClobberMemory();
            }
        },
        [=](benchmark::State& state) {
            Frame src(w, h, channels), dst(w, h, channels);
            // For three channels this is CV_8UC3, for one CV_8UC1.
            const int type = CV_MAKETYPE(CV_8U, channels);
            cv::Mat out = dst.mat(type);
            for (auto _ : state) {
                // A header over the source bytes is built each iteration without copying the
                // pixels.
                ref(src.mat(type), out);
                benchmark::ClobberMemory();
            }
        });
}

// Offsets both pointers by M pixels into the frame and shrinks each side by 2M; for M = 1 at 1920
// x 1080 the call covers 1918 x 1078. The offsets assume three channels.
template <int M>
int Inner(Frame& s, Frame& d, int (*f)(const unsigned char*, int, unsigned char*, int, int, int)) {
    return f(s.at(M, M, 3), s.step, d.at(M, M, 3), d.step, s.width - 2 * M, s.height - 2 * M);
}

cv::Mat SharpenKernel() {
    // The eight neighbours at -0.125 sum to -1 and the centre is 2, so the weights total 1 and
    // flat areas keep their value.
    cv::Mat k(3, 3, CV_32F, cv::Scalar(-0.125));
    k.at<float>(1, 1) = 2.0f;
    return k;
}

const bool registered = [] {
    // The raw-image mode's copy also at 3840 x 2160.
    for (const auto& sz : {std::pair{640, 480}, std::pair{1920, 1080}, std::pair{3840, 2160}})
        Pair(
            "OvCopy/memcpy", sz.first, sz.second, 3,
            [](Frame& s, Frame& d) {
                return OvCopy(s.bytes.data(), s.step, d.bytes.data(), d.step, s.width, s.height);
            },
            [](const cv::Mat& s, cv::Mat& d) { std::memcpy(d.data, s.data, s.step[0] * static_cast<size_t>(s.rows)); });
    const int sizes[][2] = {{640, 480}, {1920, 1080}};
    for (const auto& sz : sizes) {
        const int w = sz[0], h = sz[1];
        Pair("OvMedian 3x3/medianBlur 3", w, h, 3,
             [](Frame& s, Frame& d) {
                 return OvMedian(s.at(1, 1, 3), s.step, d.at(1, 1, 3), d.step, s.width - 2, s.height - 2, 3, 3, 1, 1);
             },
             [](const cv::Mat& s, cv::Mat& d) { cv::medianBlur(s, d, 3); });
        Pair("OvDilate/dilate", w, h, 3, [](Frame& s, Frame& d) { return Inner<1>(s, d, OvDilate); },
             [](const cv::Mat& s, cv::Mat& d) { cv::dilate(s, d, cv::Mat()); });
        Pair("OvErode/erode", w, h, 3, [](Frame& s, Frame& d) { return Inner<1>(s, d, OvErode); },
             [](const cv::Mat& s, cv::Mat& d) { cv::erode(s, d, cv::Mat()); });
        Pair("OvSharpen/filter2D", w, h, 3, [](Frame& s, Frame& d) { return Inner<1>(s, d, OvSharpen); },
             [](const cv::Mat& s, cv::Mat& d) {
                 // Function-local statics build the kernel once, on the first call, not on every
                 // iteration.
                 static const cv::Mat k = SharpenKernel();
                 cv::filter2D(s, d, -1, k);
             });
        Pair("OvLaplace 33/filter2D", w, h, 3,
             [](Frame& s, Frame& d) {
                 return OvLaplace(s.at(1, 1, 3), s.step, d.at(1, 1, 3), d.step, s.width - 2, s.height - 2, 33);
             },
             [](const cv::Mat& s, cv::Mat& d) {
                 // The Laplacian weights sum to zero, so flat areas go to zero.
                 static const cv::Mat k = (cv::Mat_<float>(3, 3) << -1, -1, -1, -1, 8, -1, -1, -1, -1);
                 cv::filter2D(s, d, -1, k);
             });
        Pair("box mean 5x5/blur", w, h, 1,
             [](Frame& s, Frame& d) {
                 // A single-channel plane with a margin of two on each side for the 5 x 5 window.
                 return ov::BoxMeanPlane(s.at(2, 2, 1), s.step, d.at(2, 2, 1), d.step, s.width - 4, s.height - 4, 5, 5, 2, 2);
             },
             [](const cv::Mat& s, cv::Mat& d) { cv::blur(s, d, cv::Size(5, 5)); });
        Pair("split+merge/cvtColor YUV and back", w, h, 3,
             [](Frame& s, Frame& d) {
                 // Planes at the plane step of the frame, in the destination's buffer and a scratch block.
                 static std::vector<unsigned char> planes;
                 // A third of the three-channel step gives the plane step: 5760 / 3 = 1920 at 1920
                 // wide, and 640 at 640 wide.
                 const int p = s.step / 3;
                 // The static block keeps its size between iterations, so only the first call
                 // allocates.
                 planes.resize(static_cast<size_t>(3) * p * s.height);
                 unsigned char* y = planes.data();
                 // The three planes lie one after another in the block, each p * height bytes
                 // long.
                 ov::SplitYuvPlanes(s.bytes.data(), s.step, y, y + p * s.height, y + 2 * p * s.height, p, s.width, s.height);
                 return ov::MergeYuvPlanes(y, y + p * s.height, y + 2 * p * s.height, p, d.bytes.data(), d.step, s.width,
                                           s.height);
             },
             [](const cv::Mat& s, cv::Mat& d) {
                 // Static, so the intermediate YUV image is allocated once and reused.
                 static cv::Mat yuv;
                 cv::cvtColor(s, yuv, cv::COLOR_BGR2YUV);
                 cv::cvtColor(yuv, d, cv::COLOR_YUV2BGR);
             });
        Pair("OvMedianCouleur 33/medianBlur 3", w, h, 3,
             [](Frame& s, Frame& d) {
                 return OvMedianCouleur(s.at(1, 1, 3), s.step, d.at(1, 1, 3), d.step, s.width - 2, s.height - 2, 33);
             },
             [](const cv::Mat& s, cv::Mat& d) { cv::medianBlur(s, d, 3); });
    }
    return true;
}();

}  // namespace
