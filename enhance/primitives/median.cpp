// Per-channel medians of an image and of a plane.
#include <climits>
#include <cstdint>

#include "enhance/primitives/checks.h"
#include "enhance/primitives/kernels.h"
#include "enhance/primitives/primitives.h"

namespace ov {
namespace {

// Checks its arguments in a fixed order (pointers, size, step, mask, anchor), so when several are
// wrong, the first in that order is reported, and nothing is written unless all pass. The step
// check takes the width in pixels with cs bytes each.
int Median(const u8* src, int srcStep, u8* dst, int dstStep, int width, int height, int cs, int maskWidth,
           int maskHeight, int anchorX, int anchorY) {
    if (src == nullptr || dst == nullptr) return kErrNull;
    if (BadSize(width, height)) return kErrSize;
    if (StepTooSmall(srcStep, width, cs) || StepTooSmall(dstStep, width, cs)) return kErrStep;
    if (maskWidth <= 0 || maskHeight <= 0 || maskWidth % 2 == 0 || maskHeight % 2 == 0) return kErrMask;
    // The kernels count the window's samples in int: a window of more samples cannot be counted.
    if (static_cast<std::int64_t>(maskWidth) * maskHeight > INT_MAX) return kErrMask;
    if (anchorX < 0 || anchorX >= maskWidth || anchorY < 0 || anchorY >= maskHeight) return kErrAnchor;
    // Only the centred 3 x 3 window goes to the dedicated kernel, which takes the row length in
    // bytes: an image 10 pixels wide gives n = 30. Other masks, and a 3 x 3 with an off-centre
    // anchor, take the general kernel.
    if (maskWidth == 3 && maskHeight == 3 && anchorX == 1 && anchorY == 1)
        ActiveKernels().median3x3(src, srcStep, dst, dstStep, width * cs, height, cs);
    else
        ActiveKernels().median(src, srcStep, dst, dstStep, width, height, cs, maskWidth, maskHeight, anchorX, anchorY);
    return kOk;
}

}  // namespace

// cs = 3: each byte of a pixel is filtered against the same byte of its neighbours.
int MedianImage(const u8* src, int srcStep, u8* dst, int dstStep, int width, int height, int maskWidth,
                int maskHeight, int anchorX, int anchorY) {
    return Median(src, srcStep, dst, dstStep, width, height, 3, maskWidth, maskHeight, anchorX, anchorY);
}

int MedianPlane(const u8* src, int srcStep, u8* dst, int dstStep, int width, int height, int maskWidth,
                int maskHeight, int anchorX, int anchorY) {
    return Median(src, srcStep, dst, dstStep, width, height, 1, maskWidth, maskHeight, anchorX, anchorY);
}

}  // namespace ov
