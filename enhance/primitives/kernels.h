// Row kernels behind the primitives. The boundary functions have checked every argument;
// a kernel only asserts its preconditions. Steps are in bytes; `cs` is the distance in bytes
// between horizontal neighbours of one channel (3 for an image, 1 for a plane), and `n` the
// number of bytes of a row (cs x width).
#pragma once

#include <cstddef>

namespace ov {

using u8 = unsigned char;

struct Kernels {
    // 3 x 3 median, minimum, maximum over the neighbours at +-cs and +-step.
    void (*median3x3)(const u8* src, std::ptrdiff_t srcStep, u8* dst, std::ptrdiff_t dstStep, int n,
                      int height, int cs);
    void (*dilate3x3)(const u8* src, std::ptrdiff_t srcStep, u8* dst, std::ptrdiff_t dstStep, int n,
                      int height, int cs);
    void (*erode3x3)(const u8* src, std::ptrdiff_t srcStep, u8* dst, std::ptrdiff_t dstStep, int n,
                     int height, int cs);
    void (*sharpen)(const u8* src, std::ptrdiff_t srcStep, u8* dst, std::ptrdiff_t dstStep, int n, int height,
                    int cs);
    void (*laplace33)(const u8* src, std::ptrdiff_t srcStep, u8* dst, std::ptrdiff_t dstStep, int n,
                      int height, int cs);
    void (*laplace55)(const u8* src, std::ptrdiff_t srcStep, u8* dst, std::ptrdiff_t dstStep, int n,
                      int height, int cs);
    void (*splitYuv)(const u8* src, std::ptrdiff_t srcStep, u8* y, u8* u, u8* v, std::ptrdiff_t planeStep,
                     int width, int height);
    void (*mergeYuv)(const u8* y, const u8* u, const u8* v, std::ptrdiff_t planeStep, u8* dst,
                     std::ptrdiff_t dstStep, int width, int height);
    // Median of any odd mask of at most INT_MAX samples with its anchor; cs as above.
    void (*median)(const u8* src, std::ptrdiff_t srcStep, u8* dst, std::ptrdiff_t dstStep, int width, int height,
                   int cs, int maskWidth, int maskHeight, int anchorX, int anchorY);
    // Return false when they cannot serve (working memory, sums too large); the caller then
    // runs the reference.
    bool (*boxMean)(const u8* src, std::ptrdiff_t srcStep, u8* dst, std::ptrdiff_t dstStep, int width, int height,
                    int maskWidth, int maskHeight, int anchorX, int anchorY);
    bool (*colourMedian)(const u8* src, std::ptrdiff_t srcStep, u8* dst, std::ptrdiff_t dstStep, int width,
                         int height, int radius);
    const char* name;
    char targetCpu[4];
};

// The plain reference kernels, the vectorised ones for the baseline instruction set and for
// AVX2, and the table in use (chosen once when the library loads).
const Kernels& ReferenceKernels();
namespace sse2 {
const Kernels& Table();
}
namespace avx2 {
const Kernels& Table();
}
const Kernels& ActiveKernels();

// Reference kernels that have no faster variant.
void MedianReference(const u8* src, std::ptrdiff_t srcStep, u8* dst, std::ptrdiff_t dstStep, int width,
                     int height, int cs, int maskWidth, int maskHeight, int anchorX, int anchorY);
void ColourMedianReference(const u8* src, std::ptrdiff_t srcStep, u8* dst, std::ptrdiff_t dstStep, int width,
                           int height, int radius);
void BoxMeanReference(const u8* src, std::ptrdiff_t srcStep, u8* dst, std::ptrdiff_t dstStep, int width,
                      int height, int maskWidth, int maskHeight, int anchorX, int anchorY);

}  // namespace ov
