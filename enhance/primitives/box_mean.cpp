// Truncated mean of a plane over a mask window.
#include "enhance/primitives/checks.h"
#include "enhance/primitives/kernels.h"
#include "enhance/primitives/primitives.h"

namespace ov {

int BoxMeanPlane(const u8* src, int srcStep, u8* dst, int dstStep, int width, int height, int maskWidth,
                 int maskHeight, int anchorX, int anchorY) {
    if (src == nullptr || dst == nullptr) return kErrNull;
    if (srcStep <= 0 || dstStep <= 0) return kErrStep;
    if (BadSize(width, height)) return kErrSize;
    if (StepTooSmall(srcStep, width, 1) || StepTooSmall(dstStep, width, 1)) return kErrStep;
    if (maskWidth <= 0 || maskHeight <= 0) return kErrMask;
    // The anchor must be a cell of the mask, e.g. 0 ... 4 on each axis for a 5 x 5 mask with
    // anchor 2, 2.
    if (anchorX < 0 || anchorX >= maskWidth || anchorY < 0 || anchorY >= maskHeight) return kErrAnchor;
    // A vector kernel that returns false has declined the case, and the reference kernel writes
    // dst instead; the status is kOk either way.
    if (!ActiveKernels().boxMean(src, srcStep, dst, dstStep, width, height, maskWidth, maskHeight, anchorX, anchorY))
        BoxMeanReference(src, srcStep, dst, dstStep, width, height, maskWidth, maskHeight, anchorX, anchorY);
    return kOk;
}

}  // namespace ov
