// 3 x 3 dilation and erosion of an image.
#include <cstdint>

#include "enhance/primitives/checks.h"
#include "enhance/primitives/kernels.h"
#include "enhance/primitives/primitives.h"

namespace ov {
namespace {

// A step of zero or less is reported as kErrStep before the size is checked, while a positive step
// that is too short gives kErrMorphStep. For width 100, the source step must reach 306 bytes and
// the destination step 300.
int CheckMorphology(const u8* src, int srcStep, const u8* dst, int dstStep, int width, int height) {
    if (src == nullptr || dst == nullptr) return kErrNull;
    if (srcStep <= 0 || dstStep <= 0) return kErrStep;
    if (BadSize(width, height)) return kErrSize;
    // The source rows hold one pixel more on each side.
    if (srcStep < std::int64_t{3} * width + 6 || dstStep < std::int64_t{3} * width) return kErrMorphStep;
    return kOk;
}

}  // namespace

int Dilate3x3(const u8* src, int srcStep, u8* dst, int dstStep, int width, int height) {
    const int status = CheckMorphology(src, srcStep, dst, dstStep, width, height);
    // The kernel runs only on success, over 3 x width bytes with neighbours 3 bytes apart; a
    // failing check returns its status and leaves dst untouched.
    if (status == kOk) ActiveKernels().dilate3x3(src, srcStep, dst, dstStep, 3 * width, height, 3);
    return status;
}

int Erode3x3(const u8* src, int srcStep, u8* dst, int dstStep, int width, int height) {
    const int status = CheckMorphology(src, srcStep, dst, dstStep, width, height);
    if (status == kOk) ActiveKernels().erode3x3(src, srcStep, dst, dstStep, 3 * width, height, 3);
    return status;
}

}  // namespace ov
