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
const Kernels kAvx2{HPassAvx2, VPassAvx2, HalveAvx2, "avx2", HPassLinearAvx2, VPassLinearAvx2, BothPassesLinearAvx2};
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

// Shuffles of one lane of a chunk from its windows A and B: tap 0 of element e to byte 2e, tap 1
// to byte 2e + 1. An element whose second tap has all the weight reads that tap twice, with the
// weight 0. False when a tap lies in neither window.
bool PickLane(const int32_t* off, const int16_t* w, int32_t a, int32_t b, uint8_t* pickA, uint8_t* pickB) {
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

// Lowest and highest byte that the eight elements of a lane read.
void LaneSpan(const int32_t* off, int32_t& lo, int32_t& hi) {
    lo = off[0];
    hi = off[0];
    for (int e = 1; e < 8; ++e) {
        lo = std::min(lo, off[e]);
        hi = std::max(hi, off[e]);
    }
    hi += 3;  // tap 1, the next pixel's byte of the same channel
}

}  // namespace

bool PlanLinear(const int32_t* off, const int16_t* w, int count, int rowBytes, LinearPlan& plan) {
    constexpr int kChunk = LinearPlan::kChunk;
    constexpr int kOne = 1 << kWeightBits;
    if (count < kChunk || rowBytes < 2 * kWindow) return false;
    for (int k = 0; k < count; ++k)
        if (w[2 * k] < 0 || w[2 * k + 1] < 0 || w[2 * k] + w[2 * k + 1] != kOne) return false;
    const int chunks = (count + kChunk - 1) / kChunk;
    // Chunks planned in a group per kind of window, each group in the order of the row.
    struct Planned {
        int first;
        int32_t window[4];
        uint8_t pick[64];
    };
    std::vector<Planned> groups[3];
    for (int c = 0; c < chunks; ++c) {
        // The last chunk ends on the last element, recomputing a few of the one before.
        Planned p{std::min(c * kChunk, count - kChunk), {}, {}};
        const int32_t* o = off + p.first;
        const int16_t* ow = w + 2 * p.first;
        int32_t lo[2];
        int32_t hi[2];
        LaneSpan(o, lo[0], hi[0]);
        LaneSpan(o + 8, lo[1], hi[1]);
        // One window a lane where its taps fit, else two: A from the lowest tap, B up to the
        // highest, both inside the row.
        bool one = true;
        for (int lane = 0; lane < 2; ++lane) {
            const int32_t a = std::min(lo[lane], rowBytes - kWindow);
            const int32_t b = hi[lane] < a + kWindow ? a : hi[lane] - (kWindow - 1);
            if (!PickLane(o + 8 * lane, ow + 16 * lane, a, b, p.pick + 16 * lane, p.pick + 32 + 16 * lane))
                return false;
            p.window[lane] = a;
            p.window[2 + lane] = b;
            one = one && a == b;
        }
        if (one) {
            groups[LinearPlan::kOne].push_back(p);
            continue;
        }
        // Shrinking: lane 0's and lane 1's windows as the halves of two 32-byte blocks, where
        // the lanes' taps allow it.
        Planned q{p.first, {}, {}};
        const int32_t a = std::min({lo[0], lo[1] - kWindow, rowBytes - 2 * kWindow});
        const int32_t b = std::max(hi[1] - (2 * kWindow - 1), hi[0] - (kWindow - 1));
        bool blocks = a >= 0 && b >= 0 && b + 2 * kWindow <= rowBytes;
        for (int lane = 0; lane < 2 && blocks; ++lane)
            blocks = PickLane(o + 8 * lane, ow + 16 * lane, a + kWindow * lane, b + kWindow * lane, q.pick + 16 * lane,
                              q.pick + 32 + 16 * lane);
        if (blocks) {
            q.window[0] = a;
            q.window[1] = a + kWindow;
            q.window[2] = b;
            q.window[3] = b + kWindow;
            groups[LinearPlan::kBlocks].push_back(q);
        } else {
            groups[LinearPlan::kTwo].push_back(p);
        }
    }
    plan.chunks = chunks;
    plan.first.assign(chunks, 0);
    plan.window.assign(static_cast<size_t>(4) * chunks, 0);
    plan.shuffle.assign(static_cast<size_t>(64) * chunks, 0);
    plan.weight.assign(static_cast<size_t>(kChunk) * chunks, 0);
    int c = 0;
    for (int kind = 0; kind < 3; ++kind) {
        for (const Planned& p : groups[kind]) {
            plan.first[c] = p.first;
            std::copy(p.window, p.window + 4, &plan.window[static_cast<size_t>(4) * c]);
            std::copy(p.pick, p.pick + 64, &plan.shuffle[static_cast<size_t>(64) * c]);
            // Twice the weight, below 32768 once a whole weight has become 0.
            for (int e = 0; e < kChunk; ++e) {
                const int w1 = w[2 * (p.first + e) + 1];
                plan.weight[static_cast<size_t>(kChunk) * c + e] = static_cast<int16_t>(w1 == kOne ? 0 : 2 * w1);
            }
            ++c;
        }
        plan.groupEnd[kind] = c;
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
