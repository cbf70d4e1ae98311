// The automatic and dark-ambiance scenes: a tone curve on the luma (colour differences cleaned by a
// 3 x 3 median) or on the three colour bytes.
#include "enhance/interface/border.h"
#include "enhance/ovdll.h"
#include "enhance/primitives/primitives.h"
#include "enhance/primitives/status.h"
#include "enhance/tone/scene_arguments.h"
#include "enhance/tone/tone.h"

namespace ov {
namespace {

using Curve = void (*)(unsigned char*, int, int, int, int);

// The plane's outer ring, which the inner median does not produce, keeps its unfiltered samples.
void CopyPlaneRing(const u8* from, u8* to, int step, int width, int height) {
    const std::ptrdiff_t last = static_cast<std::ptrdiff_t>(height - 1) * step;
    for (int x = 0; x < width; ++x) {
        to[x] = from[x];
        to[last + x] = from[last + x];
    }
    for (int y = 1; y < height - 1; ++y) {
        const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(y) * step;
        to[row] = from[row];
        to[row + width - 1] = from[row + width - 1];
    }
}

int ToneScene(const u8* src, int srcStep, u8* dst, int dstStep, int width, int height, int option, Curve stretch,
              Curve equalize) {
    const int bad = CheckSceneArguments(src, srcStep, dst, dstStep, width, height);
    if (bad != kOk) return bad;
    const Curve curve = (option & 2) != 0 ? equalize : stretch;

    if ((option & 1) != 0) {
        const int status = CopyImage(src, srcStep, dst, dstStep, width, height);
        curve(dst, dstStep, width, height, 3);
        return status;
    }

    // Three planes of the scratch images' own plane step, one after another.
    int stepA = 0;
    int stepB = 0;
    u8* a = AllocImage(width, height, &stepA);
    u8* b = AllocImage(width, height, &stepB);
    if (a == nullptr || b == nullptr) {
        FreeImage(a);
        FreeImage(b);
        return kErrMemory;
    }
    const int planeStep = stepA / 3;
    const std::ptrdiff_t planeBytes = static_cast<std::ptrdiff_t>(height) * planeStep;
    u8* const ya = a;
    u8* const ua = a + planeBytes;
    u8* const va = a + 2 * planeBytes;
    u8* const ub = b + planeBytes;
    u8* const vb = b + 2 * planeBytes;

    SplitYuvPlanes(src, srcStep, ya, ua, va, planeStep, width, height);
    curve(ya, planeStep, width, height, 1);

    int status;
    if (width >= 3 && height >= 3) {
        const std::ptrdiff_t inner = planeStep + 1;
        MedianPlane(ua + inner, planeStep, ub + inner, planeStep, width - 2, height - 2, 3, 3, 1, 1);
        MedianPlane(va + inner, planeStep, vb + inner, planeStep, width - 2, height - 2, 3, 3, 1, 1);
        CopyPlaneRing(ua, ub, planeStep, width, height);
        CopyPlaneRing(va, vb, planeStep, width, height);
        // The luma merges straight from A: a luma plane in B would only be a copy of it.
        status = MergeYuvPlanes(ya, ub, vb, planeStep, dst, dstStep, width, height);
        // The one-pixel frame takes its inner neighbours, as the medians covered the inside only.
        ReplicateBorder1(dst, dstStep, width, height);
    } else {
        // No inner region to clean: the colour differences pass as they are.
        status = MergeYuvPlanes(ya, ua, va, planeStep, dst, dstStep, width, height);
    }
    FreeImage(a);
    FreeImage(b);
    return status;
}

}  // namespace
}  // namespace ov

extern "C" {

int OvScNormal(const unsigned char* src, int srcStep, unsigned char* dst, int dstStep, int width, int height,
               int option, int /*level*/) {
    return ov::ToneScene(src, srcStep, dst, dstStep, width, height, option, ov::StretchLut, ov::EqualizeLut);
}

int OvScSombre(const unsigned char* src, int srcStep, unsigned char* dst, int dstStep, int width, int height,
               int option, int /*level*/) {
    return ov::ToneScene(src, srcStep, dst, dstStep, width, height, option, ov::DarkLut, ov::EqualizeBrightLut);
}

}  // extern "C"
