// Split of an image into luma and colour-difference planes, and the merge back.
#include "enhance/primitives/checks.h"
#include "enhance/primitives/kernels.h"
#include "enhance/primitives/primitives.h"

namespace ov {

// Nothing is written unless every check passes. The source step is checked with three channels and
// the single planeStep with one, so the y, u and v planes all share that step.
int SplitYuvPlanes(const u8* src, int srcStep, u8* y, u8* u, u8* v, int planeStep, int width, int height) {
    if (src == nullptr || y == nullptr || u == nullptr || v == nullptr) return kErrNull;
    if (BadSize(width, height)) return kErrSize;
    if (StepTooSmall(srcStep, width, 3) || StepTooSmall(planeStep, width, 1)) return kErrStep;
    ActiveKernels().splitYuv(src, srcStep, y, u, v, planeStep, width, height);
    return kOk;
}

int MergeYuvPlanes(const u8* y, const u8* u, const u8* v, int planeStep, u8* dst, int dstStep, int width,
                   int height) {
    if (y == nullptr || u == nullptr || v == nullptr || dst == nullptr) return kErrNull;
    if (BadSize(width, height)) return kErrSize;
    // Mirror of the split: the one planeStep serves y, u and v alike, and dst is checked with
    // three channels.
    if (StepTooSmall(planeStep, width, 1) || StepTooSmall(dstStep, width, 3)) return kErrStep;
    ActiveKernels().mergeYuv(y, u, v, planeStep, dst, dstStep, width, height);
    return kOk;
}

}  // namespace ov
