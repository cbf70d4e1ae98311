// OvResize in its five modes against cv::resize on the same region and output size: the
// viewer's display cases (a 720 x 576 frame filling 1920 x 1080, the centre half of a
// 1920 x 1080 frame zoomed x2, a 1080p frame on a 720p screen, a 4K frame on a 1080p screen)
// and downscales for super-sampling.
#include "include/ov/frame.h"
#include <benchmark/benchmark.h>

#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "enhance/ovdll.h"
#include "bench/ratio.h"

namespace {

// A frame as the viewer holds it: rows padded to a multiple of 4 bytes.
struct Frame {
    Frame(int w, int h) : width(w), height(h), step(static_cast<int>(ov::frameRowStep(w))), bytes(static_cast<size_t>(step) * h) {
        unsigned seed = 12345u;
        for (auto& b : bytes) b = static_cast<unsigned char>((seed = seed * 1103515245u + 12345u) >> 16);
    }
    cv::Mat mat() { return cv::Mat(height, width, CV_8UC3, bytes.data(), static_cast<size_t>(step)); }
    int width, height, step;
    std::vector<unsigned char> bytes;
};

struct Case {
    const char* name;
    int srcWidth, srcHeight;
    int x, y, regionWidth, regionHeight;
    int dstWidth, dstHeight;
    double factor;
    int outWidth, outHeight;  // what the factor writes
};

void Register(const Case& c, int code, int cvInterpolation, const char* mode) {
    const std::string name = std::string("resize/") + c.name + "/" + mode;
    ovbench::RegisterPair(
        name,
        [c, code](benchmark::State& state) {
            Frame src(c.srcWidth, c.srcHeight);
            Frame dst(c.dstWidth, c.dstHeight);
            for (auto _ : state) {
                const int status =
                    OvResize(src.bytes.data(), src.width, src.height, src.step, c.x, c.y, c.regionWidth, c.regionHeight,
                             dst.bytes.data(), dst.step, dst.width, dst.height, c.factor, c.factor, code);
                if (status != 0) state.SkipWithError("OvResize failed");
                benchmark::DoNotOptimize(dst.bytes.data());
            }
        },
        [c, cvInterpolation](benchmark::State& state) {
            Frame src(c.srcWidth, c.srcHeight);
            Frame dst(c.dstWidth, c.dstHeight);
            const cv::Mat region = src.mat()(cv::Rect(c.x, c.y, c.regionWidth, c.regionHeight));
            cv::Mat out = dst.mat()(cv::Rect(0, 0, c.outWidth, c.outHeight));
            for (auto _ : state) {
                cv::resize(region, out, out.size(), 0, 0, cvInterpolation);
                benchmark::DoNotOptimize(out.data);
            }
        });
}

const bool registered = [] {
    const Case fill{"fill720x576->1350x1080", 720, 576, 0, 0, 720, 576, 1920, 1080, 1.875, 1350, 1080};
    const Case zoom{"zoom960x540->1920x1080", 1920, 1080, 480, 270, 960, 540, 1920, 1080, 2.0, 1920, 1080};
    for (const Case& c : {fill, zoom}) {
        Register(c, 1, cv::INTER_NEAREST, "nearest");
        Register(c, 2, cv::INTER_LINEAR, "linear");
        Register(c, 4, cv::INTER_CUBIC, "cubic");
        Register(c, 16, cv::INTER_LANCZOS4, "lanczos");
    }
    // Shrinking display cases: every mode, super-sampling included.
    const Case screen720{"shrink1920x1080->1280x720", 1920, 1080, 0, 0, 1920, 1080, 1280, 720, 2.0 / 3.0, 1280, 720};
    const Case screen4k{"shrink3840x2160->1920x1080", 3840, 2160, 0, 0, 3840, 2160, 1920, 1080, 0.5, 1920, 1080};
    for (const Case& c : {screen720, screen4k}) {
        Register(c, 1, cv::INTER_NEAREST, "nearest");
        Register(c, 2, cv::INTER_LINEAR, "linear");
        Register(c, 4, cv::INTER_CUBIC, "cubic");
        Register(c, 16, cv::INTER_LANCZOS4, "lanczos");
        Register(c, 8, cv::INTER_AREA, "area");
    }
    const Case half{"shrink1920x1080->960x540", 1920, 1080, 0, 0, 1920, 1080, 960, 540, 0.5, 960, 540};
    const Case shrink{"shrink1920x1080->1344x756", 1920, 1080, 0, 0, 1920, 1080, 1344, 756, 0.7, 1344, 756};
    Register(half, 8, cv::INTER_AREA, "area");
    Register(shrink, 8, cv::INTER_AREA, "area");
    return true;
}();

}  // namespace
