// The printed-text and handwritten-text scenes: page flattening by the text enhancer, the
// handwritten variant with strokes thickened by a 3 x 3 dilation or erosion.
#include "enhance/interface/border.h"
#include "enhance/ovdll.h"
#include "enhance/primitives/primitives.h"
#include "enhance/primitives/status.h"
#include "enhance/text/text.h"
#include "enhance/tone/scene_arguments.h"
#include "enhance/tone/tone.h"

namespace ov {
namespace {

// The frame's polarity from its statistics, the threshold from the level, then the enhancer from
// src into dst. The enhancer reads each pixel before it writes it, so dst may be src.
int FlattenPage(const u8* src, int srcStep, u8* dst, int dstStep, int width, int height, int level,
                unsigned char* darkBackground) {
    ImageStats stats;
    ComputeImageStats(src, srcStep, width, height, &stats, 3);
    *darkBackground = stats.darkBackground;
    return EnhanceTextInto(src, srcStep, dst, dstStep, width, height, stats.darkBackground, TextThreshold(level));
}

}  // namespace
}  // namespace ov

extern "C" {

int OvScTexteImprime(const unsigned char* src, int srcStep, unsigned char* dst, int dstStep, int width,
                     int height, int /*option*/, int level) {
    using namespace ov;
    const int bad = CheckSceneArguments(src, srcStep, dst, dstStep, width, height);
    if (bad != kOk) return bad;
    unsigned char darkBackground = 0;
    // The enhancer copies row 0 and writes every other pixel: no separate copy pass.
    return FlattenPage(src, srcStep, dst, dstStep, width, height, level, &darkBackground);
}

int OvScTexteManuel(const unsigned char* src, int srcStep, unsigned char* dst, int dstStep, int width,
                    int height, int /*option*/, int level) {
    using namespace ov;
    const int bad = CheckSceneArguments(src, srcStep, dst, dstStep, width, height);
    if (bad != kOk) return bad;
    int step = 0;
    u8* scratch = AllocImage(width, height, &step);
    if (scratch == nullptr) return kErrMemory;
    unsigned char darkBackground = 0;
    if (FlattenPage(src, srcStep, scratch, step, width, height, level, &darkBackground) != kOk) {
        FreeImage(scratch);
        return kErrMemory;
    }
    int status;
    if (width >= 3 && height >= 3) {
        // Light strokes grow on a dark board, dark strokes on a light page.
        const u8* from = scratch + step + 3;
        u8* to = dst + dstStep + 3;
        status = darkBackground != 0 ? Dilate3x3(from, step, to, dstStep, width - 2, height - 2)
                                     : Erode3x3(from, step, to, dstStep, width - 2, height - 2);
        ReplicateBorder1(dst, dstStep, width, height);
    } else {
        // Too small for a 3 x 3 neighbourhood: the enhanced page as it is.
        status = CopyImage(scratch, step, dst, dstStep, width, height);
    }
    FreeImage(scratch);
    return status;
}

}  // extern "C"
