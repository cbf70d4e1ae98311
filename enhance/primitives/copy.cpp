// Row copies.
#include <cstring>

#include "enhance/primitives/checks.h"
#include "enhance/primitives/primitives.h"

namespace ov {
namespace {

// Copies rows as memmove would: when the destination lies after the source, the last row goes
// first, so overlapping blocks (the destination being the source) come out right.
void CopyRows(const u8* src, int srcStep, u8* dst, int dstStep, int rowBytes, int height) {
    if (srcStep == rowBytes && dstStep == rowBytes) {  // rows without filler: one block
        std::memmove(dst, src, static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(height));
    } else if (dst > src) {
        for (int y = height - 1; y >= 0; --y)
            std::memmove(dst + std::ptrdiff_t{y} * dstStep, src + std::ptrdiff_t{y} * srcStep, rowBytes);
    } else {
        for (int y = 0; y < height; ++y)
            std::memmove(dst + std::ptrdiff_t{y} * dstStep, src + std::ptrdiff_t{y} * srcStep, rowBytes);
    }
}

int Copy(const u8* src, int srcStep, u8* dst, int dstStep, int width, int height, int bytesPerPixel) {
    if (src == nullptr || dst == nullptr) return kErrNull;
    if (BadSize(width, height)) return kErrSize;
    if (StepTooSmall(srcStep, width, bytesPerPixel) || StepTooSmall(dstStep, width, bytesPerPixel))
        return kErrStep;
    CopyRows(src, srcStep, dst, dstStep, width * bytesPerPixel, height);
    return kOk;
}

}  // namespace

int CopyImage(const u8* src, int srcStep, u8* dst, int dstStep, int width, int height) {
    return Copy(src, srcStep, dst, dstStep, width, height, 3);
}

int CopyPlane(const u8* src, int srcStep, u8* dst, int dstStep, int width, int height) {
    return Copy(src, srcStep, dst, dstStep, width, height, 1);
}

}  // namespace ov
