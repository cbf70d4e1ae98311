// The rendering stage of a 1920 x 1080 frame (colour, black and white, false colours) against
// a table look-up of the same frame by OpenCV, and the whole-frame copy against memcpy.
#include "include/ov/frame.h"
#include <opencv2/core.hpp>

#include <cstdint>
#include <cstring>
#include <vector>

#include "viewer/pipeline/buffers.h"
#include "viewer/pipeline/frame_copy.h"
#include "viewer/pipeline/rendu.h"
#include "bench/ratio.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

struct Frames {
    // Members initialise in declaration order, so step is declared before source, whose size in
    // the initialiser list depends on it.
    std::int64_t step = ov::frameRowStep(kWidth);
    std::vector<std::uint8_t> source;
    std::vector<std::uint8_t> destination;
    std::uint8_t table[256];
    cv::Mat lut;

    Frames()
        : source(static_cast<std::size_t>(step * kHeight))
        , destination(source.size())
        , lut(1, 256, CV_8UC1)
    {
        unsigned seed = 7;
        for (auto& b : source)
            b = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
        construireTable(table, 10, 1.3f, 0);
        // The lut Mat gets a copy of the same table, so the OpenCV reference applies the same
        // mapping as the rendering calls.
        std::memcpy(lut.ptr(), table, 256);
    }

    // The frame as rows of 3 * width bytes at the row step.
    cv::Mat sourceMat() { return cv::Mat(kHeight, kWidth, CV_8UC3, source.data(), static_cast<std::size_t>(step)); }
    // Wraps the destination bytes without copying, with the same row step as the source.
    cv::Mat destinationMat()
    {
        return cv::Mat(kHeight, kWidth, CV_8UC3, destination.data(), static_cast<std::size_t>(step));
    }
};

// Shared by the three rendering pairs: cv::LUT with a single-channel table of 256 entries applies
// that table to each of the three channels.
void lutReference(benchmark::State& state)
{
    Frames f;
    cv::Mat src = f.sourceMat();
    cv::Mat dst = f.destinationMat();
    for (auto _ : state) {
        cv::LUT(src, f.lut, dst);
        benchmark::DoNotOptimize(f.destination.data());
    }
}

const bool registered = [] {
    ovbench::RegisterPair(
        "pipeline/renduCouleur_1920x1080",
        [](benchmark::State& state) {
            Frames f;
            for (auto _ : state) {
                // The rendering calls write from source to destination at the shared row step,
                // using the table built in the constructor.
                renduCouleur(f.source.data(), f.destination.data(), f.step, kWidth, kHeight, f.table);
                benchmark::DoNotOptimize(f.destination.data());
            }
        },
        lutReference);
    ovbench::RegisterPair(
        "pipeline/renduNoirBlanc_1920x1080",
        [](benchmark::State& state) {
            Frames f;
            for (auto _ : state) {
                renduNoirBlanc(f.source.data(), f.destination.data(), f.step, kWidth, kHeight, f.table);
                benchmark::DoNotOptimize(f.destination.data());
            }
        },
        lutReference);
    ovbench::RegisterPair(
        "pipeline/renduFaussesCouleurs_1920x1080",
        [](benchmark::State& state) {
            Frames f;
            for (auto _ : state) {
                renduFaussesCouleurs(f.source.data(), f.destination.data(), f.step, kWidth, kHeight, f.table,
                                     8421376, 65535);
                benchmark::DoNotOptimize(f.destination.data());
            }
        },
        lutReference);
    ovbench::RegisterPair(
        "pipeline/copierRegion_1920x1080",
        [](benchmark::State& state) {
            Frames f;
            for (auto _ : state) {
                // The region 0, 0, kWidth, kHeight covers the whole frame, so it copies as much as
                // the memcpy reference.
                copierRegion(f.source.data(), f.destination.data(), f.step, 0, 0, kWidth, kHeight);
                benchmark::DoNotOptimize(f.destination.data());
            }
        },
        [](benchmark::State& state) {
            Frames f;
            for (auto _ : state) {
                // The memcpy copies source.size(), row padding included.
                std::memcpy(f.destination.data(), f.source.data(), f.source.size());
                benchmark::DoNotOptimize(f.destination.data());
            }
        });
    return true;
}();

} // namespace
