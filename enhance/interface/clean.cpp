// OvClean: noise cleaning of the colour planes, using both buffers as scratch.
#include <cstddef>

#include "enhance/ovdll.h"
#include "enhance/primitives/primitives.h"

namespace {

using ov::u8;

// Copies the one-sample frame of a plane, which the 3 x 3 filters of the inner samples leave out.
void CopyFrame(const u8* from, u8* to, std::ptrdiff_t step, int width, int height) {
    for (int x = 0; x < width; ++x) {
        to[x] = from[x];
        to[(height - 1) * step + x] = from[(height - 1) * step + x];
    }
    for (int y = 0; y < height; ++y) {
        to[y * step] = from[y * step];
        to[y * step + width - 1] = from[y * step + width - 1];
    }
}

}  // namespace

extern "C" int OvClean(unsigned char* src, int srcStep, unsigned char* dst, int dstStep, int width, int height,
                       int ignored, int planeRows, int mode) {
    (void)ignored;
    if (src == nullptr || dst == nullptr) return ov::kErrNull;
    if (width <= 0 || height <= 0) return ov::kErrSize;
    // The split and the merge would refuse these steps, but only after the other buffer is written.
    if (srcStep < 3LL * width || dstStep < 3LL * width) return ov::kErrStep;
    // Planes of fewer rows than the frame would overlap and run past the caller's buffers.
    if (planeRows < height) return ov::kErrSize;
    const int planeStep = srcStep / 3;
    const std::ptrdiff_t planeBytes = std::ptrdiff_t{planeRows} * planeStep;
    u8* const dstPlanes[3] = {dst, dst + planeBytes, dst + 2 * planeBytes};
    u8* const srcPlanes[3] = {src, src + planeBytes, src + 2 * planeBytes};
    const std::ptrdiff_t inner = planeStep + 1;  // one sample in from the top and left edges

    ov::SplitYuvPlanes(src, srcStep, dstPlanes[0], dstPlanes[1], dstPlanes[2], planeStep, width, height);
    switch (mode) {
        case 0:
            ov::SharpenPlane(dstPlanes[0] + inner, planeStep, srcPlanes[0] + inner, planeStep, width - 2,
                             height - 2);
            break;
        case 2:
            ov::MedianPlane(dstPlanes[0] + inner, planeStep, srcPlanes[0] + inner, planeStep, width - 2,
                            height - 2, 3, 3, 1, 1);
            break;
        default:  // 1, and any other mode: the luma as it was
            ov::CopyPlane(dstPlanes[0], planeStep, srcPlanes[0], planeStep, width, height);
            break;
    }
    for (int p = 1; p < 3; ++p)
        ov::MedianPlane(dstPlanes[p] + inner, planeStep, srcPlanes[p] + inner, planeStep, width - 2, height - 2,
                        3, 3, 1, 1);
    // The filters leave the one-sample frame out; it keeps the unfiltered planes.
    if (planeStep >= width) {
        const int first = (mode == 0 || mode == 2) ? 0 : 1;
        for (int p = first; p < 3; ++p) CopyFrame(dstPlanes[p], srcPlanes[p], planeStep, width, height);
    }
    return ov::MergeYuvPlanes(srcPlanes[0], srcPlanes[1], srcPlanes[2], planeStep, dst, dstStep, width, height);
}
