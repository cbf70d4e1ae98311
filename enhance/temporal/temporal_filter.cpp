// FiltreTemporel and the luma smoothing of OvClahe.
#include "enhance/temporal/temporal_filter.h"

#include "include/ov/frame.h"

#include <climits>
#include <cstddef>
#include <cstdint>

#include "enhance/ovdll.h"
#include "include/ov/cpu_features.h"

namespace ov {

void ReleaseAccumulator(Accumulator& acc) {
    FreeImage(acc.data);
    acc = Accumulator{};
}

void AverageRow(u8* samples, float* acc, int n, float weight) {
    // The accumulators' rows, with their int steps, hold the n floats: 4n fits.
    const int floatBytes = n * static_cast<int>(sizeof(float));
    AccumulateWeighted(samples, n, acc, floatBytes, n, 1, weight);
    // Mode 1: nearest, halves to even, clamped to 0 ... 255.
    FloatToPlane(acc, floatBytes, samples, n, n, 1, 1);
}

bool AverageRowAvx2Available() {
#if OV_VECTOR_AVX2
    return cpuHas(CpuFeature::Avx2);
#else
    return false;
#endif
}

AverageRowFn ActiveAverageRow() {
    static const AverageRowFn active = [] {
#if OV_VECTOR_AVX2
        if (vectorPathUsable(CpuFeature::Avx2)) return &AverageRowAvx2;
#endif
        return &AverageRow;
    }();
    return active;
}

namespace {

const bool gChosenAtLoad = (ActiveAverageRow(), true);

// Without memory no accumulator is left, and running calls leave the samples alone until
// the next restart.
void Seed(Accumulator& acc, float* (*alloc)(int, int, int*), int allocWidth, const u8* samples, int step,
          int sampleWidth, int height) {
    ReleaseAccumulator(acc);
    int accStep = 0;
    float* data = alloc(allocWidth, height, &accStep);
    if (data == nullptr) return;
    if (PlaneToFloat(samples, step, data, accStep, sampleWidth, height) != kOk) {
        FreeImage(data);
        return;
    }
    acc = Accumulator{data, accStep, sampleWidth, height};
}

}  // namespace

void RunTemporalFilter(int* state, Accumulator& acc, float* (*alloc)(int, int, int*), int allocWidth,
                       u8* samples, int step, int sampleWidth, int height, float weight) {
    switch (*state) {
    case 0:
        ReleaseAccumulator(acc);
        return;
    case 1:
        Seed(acc, alloc, allocWidth, samples, step, sampleWidth, height);
        *state = 2;
        return;
    case 2:
        if (acc.data == nullptr) return;
        // A frame of another size would run past the accumulator: start afresh from it.
        if (acc.width != sampleWidth || acc.height != height) {
            Seed(acc, alloc, allocWidth, samples, step, sampleWidth, height);
            return;
        }
        // Row by row, so that each accumulator row is still in cache when it is rounded back.
        for (int y = 0; y < height; ++y) {
            u8* row = samples + static_cast<ptrdiff_t>(y) * step;
            float* accRow = reinterpret_cast<float*>(reinterpret_cast<u8*>(acc.data) + static_cast<ptrdiff_t>(y) * acc.step);
            ActiveAverageRow()(row, accRow, sampleWidth, weight);
        }
        return;
    default:
        return;
    }
}

void LuminanceTemporalFilter(int* state, u8* plane, int planeStep, int width, int height, float weight) {
    if (state == nullptr || plane == nullptr) return;
    RunTemporalFilter(state, ModuleTemporalState().luminance, AllocFloatPlane, width, plane, planeStep, width,
                      height, weight);
}

}  // namespace ov

extern "C" void FiltreTemporel(int* state, unsigned char* frame, int width, int height, float weight) {
    if (state == nullptr || frame == nullptr) return;
    ov::Accumulator& acc = ov::ModuleTemporalState().frame;
    const int64_t step = ov::frameRowStep(width);
    if (step > INT_MAX && (*state == 1 || *state == 2)) {
        // No accumulator can hold such a frame: as a restart whose allocation failed.
        ov::ReleaseAccumulator(acc);
        *state = 2;
        return;
    }
    const int samples = width > 0 ? 3 * width : 0;
    ov::RunTemporalFilter(state, acc, ov::AllocFloatImage, width, frame, static_cast<int>(step), samples, height,
                          weight);
}
