// Sharpen and Laplace filters.
#include "enhance/primitives/checks.h"
#include "enhance/primitives/kernels.h"
#include "enhance/primitives/primitives.h"

namespace ov {
namespace {

// Shared argument check of the filters: null pointers, then size, then both row steps, each
// checked with width and the channel count cs. The first failure found is the status returned, so
// a null source with a bad size reports kErrNull.
int CheckFilter(const u8* src, int srcStep, const u8* dst, int dstStep, int width, int height, int cs) {
    if (src == nullptr || dst == nullptr) return kErrNull;
    if (BadSize(width, height)) return kErrSize;
    if (StepTooSmall(srcStep, width, cs) || StepTooSmall(dstStep, width, cs)) return kErrStep;
    return kOk;
}

}  // namespace

int SharpenImage(const u8* src, int srcStep, u8* dst, int dstStep, int width, int height) {
    const int status = CheckFilter(src, srcStep, dst, dstStep, width, height, 3);
    // The kernel is given 3 * width, the row length in bytes of three-channel samples, together
    // with the channel count 3.
    if (status == kOk) ActiveKernels().sharpen(src, srcStep, dst, dstStep, 3 * width, height, 3);
    return status;
}

int SharpenPlane(const u8* src, int srcStep, u8* dst, int dstStep, int width, int height) {
    const int status = CheckFilter(src, srcStep, dst, dstStep, width, height, 1);
    // A single-channel plane: the row length in bytes is width itself.
    if (status == kOk) ActiveKernels().sharpen(src, srcStep, dst, dstStep, width, height, 1);
    return status;
}

int LaplaceImage(const u8* src, int srcStep, u8* dst, int dstStep, int width, int height, int mask) {
    int status = CheckFilter(src, srcStep, dst, dstStep, width, height, 3);
    // Only masks 33 and 55 are accepted, and the mask is judged only after the argument checks
    // pass, so their errors take precedence over kErrMask.
    if (status == kOk && mask != 33 && mask != 55) status = kErrMask;
    if (status != kOk) return status;
    if (mask == 33)
        ActiveKernels().laplace33(src, srcStep, dst, dstStep, 3 * width, height, 3);
    else
        ActiveKernels().laplace55(src, srcStep, dst, dstStep, 3 * width, height, 3);
    return kOk;
}

}  // namespace ov
