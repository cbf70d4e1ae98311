// Vector median of whole pixels.
#include "enhance/primitives/checks.h"
#include "enhance/primitives/kernels.h"
#include "enhance/primitives/primitives.h"

namespace ov {

int ColourMedian(const u8* src, int srcStep, u8* dst, int dstStep, int width, int height, int mask) {
    if (src == nullptr || dst == nullptr) return kErrNull;
    if (BadSize(width, height)) return kErrSize;
    if (StepTooSmall(srcStep, width, 3) || StepTooSmall(dstStep, width, 3)) return kErrStep;
    // The mask is a code for a square window: 33 maps to radius 1, 55 to radius 2.
    if (mask != 33 && mask != 55) return kErrMask;
    const int radius = mask == 33 ? 1 : 2;
    // Falls back to the reference kernel when the active table's kernel returns false.
    if (!ActiveKernels().colourMedian(src, srcStep, dst, dstStep, width, height, radius))
        ColourMedianReference(src, srcStep, dst, dstStep, width, height, radius);
    return kOk;
}

}  // namespace ov
