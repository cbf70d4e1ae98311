// The library's exports (enhance/ovdll.h) with sizes, steps, masks, options, levels and factors
// drawn from the input, over buffers of exactly the size the arguments claim: the window's
// margins around a source that needs them, nothing past the last pixel of the last row. A call
// that fails leaves its destination as it was.
//
// Input: a byte choosing the export, then its arguments front to back (see Dimensions, Step).
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "include/ov/frame.h"
#include "enhance/ovdll.h"

namespace {

constexpr unsigned char kMarker = 0xA5;
constexpr std::int64_t kMaxBytes = std::int64_t{1} << 20;

[[noreturn]] void Fail(const char* what, int status) {
    std::fprintf(stderr, "fuzz_library: %s (status %d)\n", what, status);
    std::abort();
}

// A block of exactly `bytes` bytes (heap, so that the sanitizer sees both ends), filled from
// the input and then with a pattern.
struct Block {
    Block(std::int64_t bytes, FuzzInput& in, unsigned char fill) : data(static_cast<std::size_t>(bytes)) {
        std::uint32_t seed = in.Byte() * 2654435761u + 1;
        for (auto& b : data) b = fill == kMarker ? kMarker : static_cast<unsigned char>((seed = seed * 1103515245u + 12345u) >> 16);
    }
    unsigned char* at(std::int64_t offset) { return data.data() + offset; }
    std::vector<unsigned char> data;
};

// Mostly small sizes (the ones that reach every edge case), sometimes any int.
int Dimension(FuzzInput& in) {
    const std::uint8_t how = in.Byte();
    if (how < 240) return in.Int(-1, 40);
    return in.Raw<int>();
}

// A row step from the least one for `rowBytes`: a few bytes less or more, or any int.
int Step(FuzzInput& in, std::int64_t rowBytes) {
    const std::uint8_t how = in.Byte();
    if (how < 240) {
        const std::int64_t step = rowBytes + in.Int(-4, 12);
        return step > INT_MAX ? INT_MAX : static_cast<int>(step < INT_MIN ? INT_MIN : step);
    }
    return in.Raw<int>();
}

// The bytes from the first to the last one a window reads: `rows` rows of `step`, the last
// holding `lastRowBytes`. Negative when the arguments claim no buffer at all.
std::int64_t Extent(std::int64_t rows, std::int64_t step, std::int64_t lastRowBytes) {
    if (rows <= 0 || step <= 0 || lastRowBytes <= 0) return -1;
    return (rows - 1) * step + lastRowBytes;
}

bool Fits(std::int64_t a, std::int64_t b = 1) { return a > 0 && b > 0 && a <= kMaxBytes && b <= kMaxBytes; }

bool Untouched(const Block& b) {
    for (unsigned char v : b.data)
        if (v != kMarker) return false;
    return true;
}

using Filter = int (*)(const unsigned char*, int, unsigned char*, int, int, int);

// One filter of a fixed window around each pixel (margin pixels on every side).
void RunWindowed(FuzzInput& in, int margin, int channels, const auto& call) {
    const int width = Dimension(in), height = Dimension(in);
    const int srcStep = Step(in, std::int64_t{channels} * (std::int64_t{width} + 2 * margin));
    const int dstStep = Step(in, std::int64_t{channels} * width);
    const std::int64_t srcBytes = Extent(std::int64_t{height} + 2 * margin, srcStep, std::int64_t{channels} * (std::int64_t{width} + 2 * margin));
    const std::int64_t dstBytes = Extent(height, dstStep, std::int64_t{channels} * width);
    if (!Fits(srcBytes, dstBytes)) {
        // Arguments that claim no buffer are refused before any byte is touched.
        if (width > 0 && height > 0 && srcStep > 0 && dstStep > 0) return;
        unsigned char tiny[1] = {kMarker};
        const int status = call(tiny, srcStep, tiny, dstStep, width, height);
        if (status >= 0 || tiny[0] != kMarker) Fail("arguments of no buffer accepted", status);
        return;
    }
    Block src(srcBytes, in, 0), dst(dstBytes, in, kMarker);
    const int status = call(src.at(std::int64_t{margin} * srcStep + std::int64_t{margin} * channels), srcStep,
                            dst.at(0), dstStep, width, height);
    if (status < 0 && !Untouched(dst)) Fail("a failed call wrote its destination", status);
}

void RunMedian(FuzzInput& in) {
    const bool small = in.Byte() < 224;
    const int maskWidth = small ? in.Int(-1, 9) : in.Raw<int>(), maskHeight = small ? in.Int(-1, 9) : in.Raw<int>();
    const int anchorX = small ? in.Int(-1, 9) : in.Raw<int>(), anchorY = small ? in.Int(-1, 9) : in.Raw<int>();
    const bool shaped = maskWidth > 0 && maskHeight > 0 && maskWidth % 2 == 1 && maskHeight % 2 == 1 &&
                        anchorX >= 0 && anchorX < maskWidth && anchorY >= 0 && anchorY < maskHeight;
    // The window's samples are counted in int: a larger window is refused before it is read.
    if (shaped && std::int64_t{maskWidth} * maskHeight > INT_MAX) {
        unsigned char tiny[1] = {kMarker};
        const int status = OvMedian(tiny, INT_MAX, tiny, 3, 1, 1, maskWidth, maskHeight, anchorX, anchorY);
        if (status >= 0 || tiny[0] != kMarker) Fail("a window beyond the count accepted", status);
        return;
    }
    const bool valid = shaped;
    const int width = Dimension(in), height = Dimension(in);
    const int left = valid ? anchorX : 0, right = valid ? maskWidth - 1 - anchorX : 0;
    const int top = valid ? anchorY : 0, bottom = valid ? maskHeight - 1 - anchorY : 0;
    const int srcStep = Step(in, 3 * (std::int64_t{width} + left + right));
    const int dstStep = Step(in, 3 * std::int64_t{width});
    const std::int64_t srcBytes = Extent(std::int64_t{height} + top + bottom, srcStep, 3 * (std::int64_t{width} + left + right));
    const std::int64_t dstBytes = Extent(height, dstStep, 3 * std::int64_t{width});
    if (!Fits(srcBytes, dstBytes)) return;
    Block src(srcBytes, in, 0), dst(dstBytes, in, kMarker);
    const int status = OvMedian(src.at(std::int64_t{top} * srcStep + 3 * left), srcStep, dst.at(0), dstStep, width,
                                height, maskWidth, maskHeight, anchorX, anchorY);
    if (!valid && status >= 0) Fail("a bad mask or anchor accepted", status);
    if (status < 0 && !Untouched(dst)) Fail("a failed median wrote its destination", status);
}

void RunResize(FuzzInput& in) {
    const int srcWidth = Dimension(in), srcHeight = Dimension(in);
    const int srcStep = Step(in, 3 * std::int64_t{srcWidth});
    const int regionX = in.Int(-2, 42), regionY = in.Int(-2, 42);
    const int regionWidth = Dimension(in), regionHeight = Dimension(in);
    const int dstWidth = Dimension(in), dstHeight = Dimension(in);
    const int dstStep = Step(in, 3 * std::int64_t{dstWidth});
    const std::uint8_t how = in.Byte();
    double xFactor, yFactor;
    if (how < 128) {
        xFactor = in.Int(1, 64) / 8.0;
        yFactor = in.Int(1, 64) / 8.0;
    } else {
        xFactor = in.Raw<double>();
        yFactor = in.Raw<double>();
    }
    const int interpolation = in.Int(-1, 8);
    const std::int64_t srcBytes = Extent(srcHeight, srcStep, 3 * std::int64_t{srcWidth});
    const std::int64_t dstBytes = Extent(dstHeight, dstStep, 3 * std::int64_t{dstWidth});
    if (!Fits(srcBytes, dstBytes)) return;
    Block src(srcBytes, in, 0), dst(dstBytes, in, kMarker);
    const int status = OvResize(src.at(0), srcWidth, srcHeight, srcStep, regionX, regionY, regionWidth, regionHeight,
                                dst.at(0), dstStep, dstWidth, dstHeight, xFactor, yFactor, interpolation);
    if (status < 0 && !Untouched(dst)) Fail("a failed resize wrote its destination", status);
}

void RunClean(FuzzInput& in) {
    const int width = Dimension(in), height = Dimension(in);
    const int srcStep = Step(in, 3 * std::int64_t{width});
    const int dstStep = in.Byte() < 128 ? srcStep : Step(in, 3 * std::int64_t{width});
    const int planeRows = static_cast<int>(std::clamp<std::int64_t>(std::int64_t{height} + in.Int(-2, 4), INT_MIN, INT_MAX));
    const int mode = in.Int(-1, 3);
    // Each buffer holds the three colour planes of planeRows rows at the source's step / 3, and
    // its own frame.
    const std::int64_t planes = std::int64_t{3} * planeRows * (srcStep / 3);
    const std::int64_t srcBytes = std::max(planes, Extent(height, srcStep, 3 * std::int64_t{width}));
    const std::int64_t dstBytes = std::max(planes, Extent(height, dstStep, 3 * std::int64_t{width}));
    if (!Fits(srcBytes, dstBytes)) return;
    Block src(srcBytes, in, 0), dst(dstBytes, in, kMarker);
    const std::vector<unsigned char> before = src.data;
    const int status = OvClean(src.at(0), srcStep, dst.at(0), dstStep, width, height, 0, planeRows, mode);
    if (status < 0 && (!Untouched(dst) || src.data != before)) Fail("a failed clean wrote its buffers", status);
}

void RunScene(FuzzInput& in, int (*scene)(const unsigned char*, int, unsigned char*, int, int, int, int, int)) {
    const int option = in.Byte() < 224 ? in.Int(-1, 4) : in.Raw<int>();
    const int level = in.Byte() < 224 ? in.Int(-2, 102) : in.Raw<int>();
    RunWindowed(in, 0, 3, [&](const unsigned char* s, int ss, unsigned char* d, int ds, int w, int h) {
        return scene(s, ss, d, ds, w, h, option, level);
    });
}

void RunHomo(FuzzInput& in) {
    const int coring = in.Byte() < 224 ? in.Int(-2, 260) : in.Raw<int>();
    const float lowGain = in.Byte() < 128 ? static_cast<float>(in.Int(0, 40)) / 10.0f : in.Raw<float>();
    const float detailGain = in.Byte() < 128 ? static_cast<float>(in.Int(0, 40)) / 10.0f : in.Raw<float>();
    const int offset = in.Byte() < 224 ? in.Int(-300, 300) : in.Raw<int>();
    RunWindowed(in, 0, 3, [&](const unsigned char* s, int ss, unsigned char* d, int ds, int w, int h) {
        return OvHomo(s, ss, d, ds, w, h, w, h, coring, lowGain, detailGain, offset);
    });
}

void RunClahe(FuzzInput& in) {
    const double clip = in.Byte() < 128 ? in.Int(0, 400) / 100.0 : in.Raw<double>();
    RunWindowed(in, 0, 3, [&](const unsigned char* s, int ss, unsigned char* d, int ds, int w, int h) {
        return OvClahe(s, ss, d, ds, w, h, clip);
    });
}

// A few frames in a row, sizes changing or not, ending with the release of the filter.
void RunTemporal(FuzzInput& in) {
    int state = 0;
    for (int frame = 0; frame < 4 && !in.Empty(); ++frame) {
        const int width = in.Int(-1, 40), height = in.Int(-1, 40);
        const std::uint8_t s = in.Byte();
        state = s < 200 ? state : s % 4;
        const float weight = in.Byte() < 128 ? static_cast<float>(in.Int(0, 100)) / 100.0f : in.Raw<float>();
        const std::int64_t bytes = ov::frameRowStep(width) * height;
        if (!Fits(bytes)) continue;
        Block image(bytes, in, 0);
        FiltreTemporel(&state, image.at(0), width, height, weight);
    }
    state = 0;
    unsigned char pixel[4] = {};
    FiltreTemporel(&state, pixel, 1, 1, 0.5f);
}

void RunMalloc(FuzzInput& in) {
    const int width = Dimension(in), height = Dimension(in);
    int step = -1;
    // Large blocks only where their row step leaves the int range (refused): any other size is
    // a fair request, which the sanitizer's allocator would end the run for.
    const bool large = width > 0 && height > 0 && ov::frameRowStep(width) > kMaxBytes / height;
    if (large && std::int64_t{3} * width + 31 <= INT_MAX) return;
    unsigned char* block = OvMalloc(width, height, in.Byte() < 16 ? nullptr : &step);
    if (block != nullptr) {
        if (large) Fail("a block whose row step leaves the int range", step);
        if (step < 3 * width) Fail("a block with a step below its row", step);
        std::memset(block, 1, static_cast<std::size_t>(step) * height);
    }
    OvFree(block);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    switch (in.Byte() % 19) {
        case 0: RunMedian(in); break;
        case 1: {
            const int mask = in.Byte() < 200 ? (in.Byte() % 2 == 0 ? 33 : 55) : in.Raw<int>();
            RunWindowed(in, mask == 55 ? 2 : 1, 3, [mask](const unsigned char* s, int ss, unsigned char* d, int ds, int w, int h) {
                return OvMedianCouleur(s, ss, d, ds, w, h, mask);
            });
            break;
        }
        case 2: RunWindowed(in, 1, 3, static_cast<Filter>(OvDilate)); break;
        case 3: RunWindowed(in, 1, 3, static_cast<Filter>(OvErode)); break;
        case 4: RunWindowed(in, 1, 3, static_cast<Filter>(OvSharpen)); break;
        case 5: RunWindowed(in, 0, 3, static_cast<Filter>(OvCopy)); break;
        case 6: {
            const int mask = in.Byte() < 200 ? (in.Byte() % 2 == 0 ? 33 : 55) : in.Raw<int>();
            RunWindowed(in, mask == 55 ? 2 : 1, 3, [mask](const unsigned char* s, int ss, unsigned char* d, int ds, int w, int h) {
                return OvLaplace(s, ss, d, ds, w, h, mask);
            });
            break;
        }
        case 7: RunResize(in); break;
        case 8: RunClean(in); break;
        case 9: RunScene(in, OvScNormal); break;
        case 10: RunScene(in, OvScSombre); break;
        case 11: RunScene(in, OvScTexteImprime); break;
        case 12: RunScene(in, OvScTexteManuel); break;
        case 13: RunScene(in, OvScContrasteLumiere); break;
        case 14: RunHomo(in); break;
        case 15: RunClahe(in); break;
        case 16: RunTemporal(in); break;
        case 17: RunMalloc(in); break;
        default: {
            const PrimitiveVersion* version = OvGetVersion();
            if (version == nullptr || version->name == nullptr || OvDllVersion() == nullptr) Fail("no version", 0);
            break;
        }
    }
    return 0;
}
