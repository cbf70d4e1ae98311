// CLAHE with its luma smoothing, the temporal filter and the homomorphic contrast scene against
// the nearest OpenCV chains on the same frames.
#include "include/ov/frame.h"
#include <benchmark/benchmark.h>

#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "enhance/ovdll.h"
#include "bench/ratio.h"

namespace {

// A camera-like frame with the system's row step: gradients with a little noise.
struct Frame {
    // The bytes vector is value-initialised, so any row padding past 3 * w bytes stays zero; only
    // the pixel bytes are filled.
    Frame(int w, int h) : width(w), height(h), step(static_cast<int>(ov::frameRowStep(w))), bytes(static_cast<size_t>(step) * h) {
        std::uint32_t seed = 2024;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                seed = seed * 1103515245u + 12345u;
                // Noise is bits 16 to 19 of the state, so it runs from 0 to 15.
                const int noise = static_cast<int>((seed >> 16) & 15);
                unsigned char* p = bytes.data() + static_cast<size_t>(y) * step + 3 * x;
                // Each channel stays within a byte: blue peaks at 199 + 15 = 214, and red below at
                // 99 + 60 + 15 = 174.
                p[0] = static_cast<unsigned char>((x * 200) / w + noise);
                p[1] = static_cast<unsigned char>((y * 200) / h + noise);
                p[2] = static_cast<unsigned char>(((x + y) * 100) / (w + h) + 60 + noise);
            }
    }
    // The Mat wraps the frame's own bytes at its row step without copying, so the Frame must
    // outlive it and writes through the Mat land in bytes.
    cv::Mat mat() { return cv::Mat(height, width, CV_8UC3, bytes.data(), static_cast<size_t>(step)); }
    int width, height, step;
    std::vector<unsigned char> bytes;
};

std::string Label(const char* name, int w, int h) { return std::string(name) + " " + std::to_string(w) + "x" + std::to_string(h); }

void RegisterClahe(int w, int h) {
    ovbench::RegisterPair(
        Label("contrast/OvClahe", w, h),
        [=](benchmark::State& state) {
            Frame src(w, h), dst(w, h);
            for (auto _ : state) {
                benchmark::DoNotOptimize(OvClahe(src.bytes.data(), src.step, dst.bytes.data(), dst.step, w, h, 0.05));
            }
        },
        [=](benchmark::State& state) {
            // Luma out of a YUV conversion, CLAHE on 16 x 16 tiles, running average, back.
            Frame src(w, h), dst(w, h);
            cv::Mat in = src.mat(), out = dst.mat();
            // The float accumulator starts at zero, so after the first iteration it holds 0.25
            // times the luma and only rises towards it over later frames.
            cv::Mat yuv, luma, acc(h, w, CV_32F, cv::Scalar(0));
            // Clip limit 4 with a grid of 16 by 16 tiles over the whole frame.
            cv::Ptr<cv::CLAHE> clahe = cv::createCLAHE(4.0, cv::Size(16, 16));
            for (auto _ : state) {
                cv::cvtColor(in, yuv, cv::COLOR_BGR2YUV);
                cv::extractChannel(yuv, luma, 0);
                clahe->apply(luma, luma);
                cv::accumulateWeighted(luma, acc, 0.25);
                // The conversion back to 8 bits rounds and saturates the running average.
                acc.convertTo(luma, CV_8U);
                cv::insertChannel(luma, yuv, 0);
                cv::cvtColor(yuv, out, cv::COLOR_YUV2BGR);
                benchmark::DoNotOptimize(out.data);
            }
        });
}

void RegisterTemporal(int w, int h) {
    ovbench::RegisterPair(
        Label("contrast/FiltreTemporel", w, h),
        [=](benchmark::State& state) {
            Frame frame(w, h);
            // The first call sits outside the timed loop, so whatever it does with state 1 is not
            // counted.
            int filterState = 1;
            FiltreTemporel(&filterState, frame.bytes.data(), w, h, 0.2f);
            for (auto _ : state) {
                FiltreTemporel(&filterState, frame.bytes.data(), w, h, 0.2f);
                benchmark::DoNotOptimize(frame.bytes.data());
            }
            // The closing call with the state at 0 comes after timing and adds nothing to the
            // measurement.
            filterState = 0;
            FiltreTemporel(&filterState, frame.bytes.data(), w, h, 0.2f);
        },
        [=](benchmark::State& state) {
            Frame frame(w, h);
            cv::Mat m = frame.mat();
            cv::Mat acc;
            // The accumulator starts from the frame itself, not from zero, so the running average
            // begins at the first frame's values.
            m.convertTo(acc, CV_32FC3);
            for (auto _ : state) {
                cv::accumulateWeighted(m, acc, 0.2);
                // The average is written back into the frame's own bytes, so each iteration
                // filters the previous result, as the in-place FiltreTemporel calls do on one
                // buffer.
                acc.convertTo(m, CV_8U);
                benchmark::DoNotOptimize(m.data);
            }
        });
}

void RegisterHomomorphic(int w, int h) {
    ovbench::RegisterPair(
        Label("contrast/OvScContrasteLumiere option 0", w, h),
        [=](benchmark::State& state) {
            Frame src(w, h), dst(w, h);
            for (auto _ : state) {
                benchmark::DoNotOptimize(
                    OvScContrasteLumiere(src.bytes.data(), src.step, dst.bytes.data(), dst.step, w, h, 0, 50));
            }
        },
        [=](benchmark::State& state) {
            // YUV planes, 5 x 5 mean of the luma, a tone table, 3 x 3 medians of the colour
            // differences, back.
            Frame src(w, h), dst(w, h);
            cv::Mat in = src.mat(), out = dst.mat();
            cv::Mat yuv, mean;
            std::vector<cv::Mat> planes;
            cv::Mat lut(1, 256, CV_8U);
            // The tone table maps 0 to 64 and 255 to 63 + 64 = 127.
            for (int i = 0; i < 256; ++i) lut.at<unsigned char>(i) = static_cast<unsigned char>(i / 4 + 64);
            for (auto _ : state) {
                cv::cvtColor(in, yuv, cv::COLOR_BGR2YUV);
                cv::split(yuv, planes);
                cv::blur(planes[0], mean, cv::Size(5, 5));
                cv::LUT(mean, lut, planes[0]);
                // medianBlur accepts the same Mat as source and destination, so the colour planes
                // are filtered in place.
                cv::medianBlur(planes[1], planes[1], 3);
                cv::medianBlur(planes[2], planes[2], 3);
                cv::merge(planes, yuv);
                cv::cvtColor(yuv, out, cv::COLOR_YUV2BGR);
                benchmark::DoNotOptimize(out.data);
            }
        });
}

const bool registered = [] {
    // Each of the three sizes gets all three pairs, nine registrations in all.
    for (const auto& size : {std::pair{640, 480}, std::pair{1920, 1080}, std::pair{3840, 2160}}) {
        RegisterClahe(size.first, size.second);
        RegisterTemporal(size.first, size.second);
        RegisterHomomorphic(size.first, size.second);
    }
    return true;
}();

}  // namespace
