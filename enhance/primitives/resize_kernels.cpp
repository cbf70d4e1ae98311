// Scalar row kernels of the resize (the reference) and the choice of variant at load.
#include "enhance/primitives/resize_kernels.h"

#include "include/ov/cpu_features.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace ov::resize {
namespace {

constexpr int32_t kRowRound = 1 << (kRowShift - 1);
constexpr int32_t kOutRound = 1 << (kOutShift - 1);

// N > 0 fixes the tap count at compile time; N == 0 takes n at run time.
template <int N>
void HPass(const unsigned char* row, const int32_t* off, const int16_t* w, int n, int count, int16_t* out) {
    const int taps = N > 0 ? N : n;
    const int pairs = PairCount(taps);
    for (int k = 0; k < count; ++k) {
        const unsigned char* s = row + off[k];
        int32_t sum = 0;
        for (int p = 0; p < pairs; ++p) {
            const int d = PairDelta(p, taps);
            const int16_t* wp = w + 2 * (static_cast<std::ptrdiff_t>(p) * count + k);
            sum += s[d] * wp[0] + s[d + 3] * wp[1];
        }
        // Arithmetic shift: cubic and Lanczos sums may be negative.
        out[k] = static_cast<int16_t>((sum + kRowRound) >> kRowShift);
    }
}

template <int N>
void VPass(const int16_t* const* rows, const int32_t* w, int n, int count, unsigned char* out) {
    const int taps = N > 0 ? N : n;
    for (int k = 0; k < count; ++k) {
        int32_t sum = kOutRound;
        for (int t = 0; t < taps; ++t) sum += rows[t][k] * w[t];
        out[k] = static_cast<unsigned char>(std::clamp(sum >> kOutShift, 0, 255));
    }
}

void HPassScalar(const unsigned char* row, int /*rowBytes*/, const int32_t* off, const int16_t* w, int n, int count,
                 int16_t* out) {
    switch (n) {
        case 2: HPass<2>(row, off, w, n, count, out); break;
        case 4: HPass<4>(row, off, w, n, count, out); break;
        case 6: HPass<6>(row, off, w, n, count, out); break;
        default: HPass<0>(row, off, w, n, count, out); break;
    }
}

void VPassScalar(const int16_t* const* rows, const int32_t* w, int n, int count, unsigned char* out) {
    switch (n) {
        case 2: VPass<2>(rows, w, n, count, out); break;
        case 4: VPass<4>(rows, w, n, count, out); break;
        case 6: VPass<6>(rows, w, n, count, out); break;
        default: VPass<0>(rows, w, n, count, out); break;
    }
}

void HalveScalar(const unsigned char* a, const unsigned char* b, int /*available*/, int pixels, unsigned char* out) {
    for (int k = 0; k < 3 * pixels; ++k) {
        const int e = 2 * k - k % 3;  // byte of the first pixel of the block, same channel
        out[k] = static_cast<unsigned char>((a[e] + a[e + 3] + b[e] + b[e + 3] + 2) >> 2);
    }
}

const Kernels kScalar{HPassScalar, VPassScalar, HalveScalar, "scalar"};
#if OV_VECTOR_AVX2
const Kernels kAvx2{HPassAvx2, VPassAvx2, HalveAvx2, "avx2"};
#endif

// Runs from a static constructor, before the runtime's own.
const Kernels* Choose() {
    if (forceScalar()) return &kScalar;
    const Kernels* fast = Avx2Kernels();
    return fast != nullptr ? fast : &kScalar;
}

const Kernels* const gActive = Choose();

}  // namespace

const Kernels& ScalarKernels() { return kScalar; }

const Kernels* Avx2Kernels() {
#if OV_VECTOR_AVX2
    if (cpuHas(CpuFeature::Avx2)) return &kAvx2;
#endif
    return nullptr;
}

const Kernels& ActiveKernels() {
    // Another library constructor may resize before ours has run.
    return gActive != nullptr ? *gActive : *Choose();
}

}  // namespace ov::resize
