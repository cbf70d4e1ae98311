// Row kernels of the resize and the variant chosen for this processor.
//
// Horizontal pass: for each output element k (one channel of one destination pixel) the taps
// are source bytes off[k], off[k] + 3, ... of one row, weighted in steps of 1/16384 and taken
// in pairs; the sum is kept in 16 bits with 6 fractional bits. Vertical pass: the weighted sum
// of n such rows, rounded to a byte. Both variants compute the same integers.
#pragma once

#include <cstdint>
#include <vector>

namespace ov::resize {

// Weights are Q14: 16384 is 1.
constexpr int kWeightBits = 14;
// The horizontal result keeps 6 fractional bits: cubic overshoot (at most -0.32 .. 1.32 of the
// range, Lanczos less) then still fits 16 bits, and a vertical sum of products fits 32 bits.
constexpr int kRowShift = 8;
constexpr int kOutShift = 2 * kWeightBits - kRowShift;

// Byte distance from tap 0 to the first tap of pair p among n taps: an odd last tap is read
// as the second byte of a pair that ends on it, so no pair reads past the last tap.
inline int PairDelta(int p, int n) { return 3 * (2 * p < n - 2 ? 2 * p : n - 2); }
inline int PairCount(int n) { return (n + 1) / 2; }

// row: first byte of the source row, rowBytes of them readable. off[count]: byte offset of
// tap 0 per element, count = 3 x pixels. w: pairs of int16 weights, pair p of element k at
// w[2 * (p * count + k)]. out holds count + kRowSlack values; the slack may be overwritten.
using HPassFn = void (*)(const unsigned char* row, int rowBytes, const int32_t* off, const int16_t* w, int n, int count,
                         int16_t* out);
// rows[n]: horizontal results; w[n]: Q14 weights of this destination row.
using VPassFn = void (*)(const int16_t* const* rows, const int32_t* w, int n, int count, unsigned char* out);

constexpr int kRowSlack = 8;

// Area average of 2 x 2 blocks: output pixel i from pixels 2i, 2i+1 of rows a and b,
// (sum + 2) / 4, which is what the two passes give for the factor 0.5. `available` bytes are
// readable from a and b.
using HalveFn = void (*)(const unsigned char* a, const unsigned char* b, int available, int pixels, unsigned char* out);

// Two taps whose weights add up to one (linear interpolation): s0 w0 + s1 w1 = s0 x 16384 +
// (s1 - s0) w1, so the horizontal result is 64 s0 + ((s1 - s0) w1 + 128) >> 8 and the vertical
// one (r0 x 16384 + (r1 - r0) w1 + 2^19) >> 20, the same integers as the general passes with
// one multiplication in 16 bits. The horizontal gather is planned once per call: for each
// chunk of 16 elements, two lanes of 8, the taps are picked by byte shuffles out of one or two
// 16-byte windows of the row.
struct LinearPlan {
    static constexpr int kChunk = 16;
    // Kinds of chunk, by the windows that their lanes read.
    enum Windows {
        kOne,     // one window a lane
        kTwo,     // two windows a lane, anywhere
        kBlocks,  // two windows a lane: lane 0's and lane 1's are the halves of two 32-byte blocks
    };
    int chunks = 0;
    int groupEnd[3] = {};          // the chunks of each kind, in this order: ends of the groups
    std::vector<int32_t> first;    // per chunk: its first element; the last chunk may overlap
    std::vector<int32_t> window;   // per chunk: lane 0 and lane 1 starts of window A, then of B
    std::vector<uint8_t> shuffle;  // per chunk: 32 bytes picking from A, then 32 from B
    std::vector<int16_t> weight;   // per chunk: twice the 16 second-tap weights
};

// Plans the two-tap pass of off / w (as for HPassFn, n = 2); false when some element's
// weights do not add up to one, the row is shorter than a chunk or two windows, or some lane's
// taps do not fit in two windows (strong shrinking): the general pass then serves.
bool PlanLinear(const int32_t* off, const int16_t* w, int count, int rowBytes, LinearPlan& plan);

using LinearHPassFn = void (*)(const unsigned char* row, const LinearPlan& plan, int16_t* out);
// Rows r0 and r1 with the weights 16384 - w1 and w1; every value of the rows lies in 0 .. 16320
// (the horizontal result of convex weights).
using LinearVPassFn = void (*)(const int16_t* r0, const int16_t* r1, int w1, int count, unsigned char* out);
// Both passes of one destination row from source rows row0 and row1 (weights 16384 - w1, w1)
// without keeping their horizontal results: for rows that no other destination row reads.
using LinearBothFn = void (*)(const unsigned char* row0, const unsigned char* row1, int w1, const LinearPlan& plan,
                              unsigned char* out);

struct Kernels {
    HPassFn hpass;
    VPassFn vpass;
    HalveFn halve;  // null: the two passes do the factor 0.5 too
    const char* name;
    LinearHPassFn hpassLinear = nullptr;  // null: the general passes do the two taps too
    LinearVPassFn vpassLinear = nullptr;
    LinearBothFn bothLinear = nullptr;
};

const Kernels& ScalarKernels();
// Null where the processor or the build lacks AVX2.
const Kernels* Avx2Kernels();
// Chosen once when the library loads; OVDLL_FORCE_SCALAR=1 keeps the scalar pair.
const Kernels& ActiveKernels();

void HPassAvx2(const unsigned char* row, int rowBytes, const int32_t* off, const int16_t* w, int n, int count,
               int16_t* out);
void VPassAvx2(const int16_t* const* rows, const int32_t* w, int n, int count, unsigned char* out);
void HalveAvx2(const unsigned char* a, const unsigned char* b, int available, int pixels, unsigned char* out);
void HPassLinearAvx2(const unsigned char* row, const LinearPlan& plan, int16_t* out);
void VPassLinearAvx2(const int16_t* r0, const int16_t* r1, int w1, int count, unsigned char* out);
void BothPassesLinearAvx2(const unsigned char* row0, const unsigned char* row1, int w1, const LinearPlan& plan,
                          unsigned char* out);

}  // namespace ov::resize

namespace ov {

// ResizeImage with a given kernel pair; lets the tests compare the variants.
int ResizeImageWith(const resize::Kernels& kernels, const unsigned char* src, int srcWidth, int srcHeight, int srcStep,
                    int x, int y, int regionWidth, int regionHeight, unsigned char* dst, int dstStep, int dstWidth,
                    int dstHeight, double xFactor, double yFactor, int interpolation);

}  // namespace ov
