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
const Kernels kAvx2{HPassAvx2, VPassAvx2, HalveAvx2, "avx2", HPassLinearAvx2, VPassLinearAvx2};
#endif

// Runs from a static constructor, before the runtime's own.
const Kernels* Choose() {
    if (forceScalar()) return &kScalar;
    const Kernels* fast = Avx2Kernels();
    return fast != nullptr ? fast : &kScalar;
}

const Kernels* const gActive = Choose();

constexpr int kWindow = 16;
constexpr uint8_t kNoByte = 0x80;  // a shuffle index with the top bit set gives 0

// One lane of a chunk: the windows A and B that hold its eight elements' taps, and the shuffles
// that put tap 0 of element e at byte 2e and tap 1 at byte 2e + 1. An element whose second tap
// has all the weight reads that tap twice, with the weight 0.
bool PlanLane(const int32_t* off, const int16_t* w, int rowBytes, int32_t& a, int32_t& b, uint8_t* pickA,
              uint8_t* pickB) {
    int32_t lo = off[0];
    int32_t hi = off[0];
    for (int e = 1; e < 8; ++e) {
        lo = std::min(lo, off[e]);
        hi = std::max(hi, off[e]);
    }
    hi += 3;  // tap 1, the next pixel's byte of the same channel
    // Both windows stay inside the row: A from the lowest tap, B up to the highest.
    a = std::min(lo, rowBytes - kWindow);
    b = hi < a + kWindow ? a : hi - (kWindow - 1);
    for (int p = 0; p < kWindow; ++p) {
        const int e = p / 2;
        const bool second = p % 2 == 1 || w[2 * e + 1] == (1 << kWeightBits);
        const int32_t q = off[e] + (second ? 3 : 0);
        pickA[p] = kNoByte;
        pickB[p] = kNoByte;
        if (q >= a && q < a + kWindow)
            pickA[p] = static_cast<uint8_t>(q - a);
        else if (q >= b && q < b + kWindow)
            pickB[p] = static_cast<uint8_t>(q - b);
        else
            return false;
    }
    return true;
}

}  // namespace

bool PlanLinear(const int32_t* off, const int16_t* w, int count, int rowBytes, LinearPlan& plan) {
    constexpr int kChunk = LinearPlan::kChunk;
    constexpr int kOne = 1 << kWeightBits;
    if (count < kChunk || rowBytes < kWindow) return false;
    for (int k = 0; k < count; ++k)
        if (w[2 * k] < 0 || w[2 * k + 1] < 0 || w[2 * k] + w[2 * k + 1] != kOne) return false;
    const int chunks = (count + kChunk - 1) / kChunk;
    plan.chunks = chunks;
    plan.twoWindows = false;
    plan.first.assign(chunks, 0);
    plan.window.assign(static_cast<size_t>(4) * chunks, 0);
    plan.shuffle.assign(static_cast<size_t>(64) * chunks, 0);
    plan.weight.assign(static_cast<size_t>(kChunk) * chunks, 0);
    for (int c = 0; c < chunks; ++c) {
        // The last chunk ends on the last element, recomputing a few of the one before.
        const int first = std::min(c * kChunk, count - kChunk);
        plan.first[c] = first;
        int32_t* window = &plan.window[static_cast<size_t>(4) * c];
        uint8_t* pick = &plan.shuffle[static_cast<size_t>(64) * c];
        for (int lane = 0; lane < 2; ++lane) {
            const int e = first + 8 * lane;
            if (!PlanLane(off + e, w + 2 * e, rowBytes, window[lane], window[2 + lane], pick + 16 * lane,
                          pick + 32 + 16 * lane))
                return false;
            if (window[2 + lane] != window[lane]) plan.twoWindows = true;
        }
        // Twice the weight, below 32768 once a whole weight has become 0.
        for (int e = 0; e < kChunk; ++e) {
            const int w1 = w[2 * (first + e) + 1];
            plan.weight[static_cast<size_t>(kChunk) * c + e] = static_cast<int16_t>(w1 == kOne ? 0 : 2 * w1);
        }
    }
    return true;
}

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
