// OvScContrasteLumiere: the "Brightness contrast" processing mode.
#include "enhance/contrast/contrast.h"
#include "enhance/interface/border.h"
#include "enhance/ovdll.h"
#include "enhance/primitives/primitives.h"
#include "enhance/temporal/temporal_state.h"
#include "enhance/text/text.h"

namespace ov {

namespace {

enum ContrastOption : int {
    kHomomorphic = 0,
    kRelief = 1,
    kFilteredClahe = 2,
    kRestartedClahe = 10,
};

constexpr float kHomoLowGain = 0.25f;
constexpr float kHomoDetailGain = 1.0f;
constexpr int kHomoOffset = 64;

// Relief and the plain copy work on a scratch copy of the source, so that the destination may
// be the source buffer itself.
int ReliefOrCopy(const u8* src, int srcStep, u8* dst, int dstStep, int width, int height, bool relief, int level) {
    int step = 0;
    u8* copy = AllocImage(width, height, &step);
    if (copy == nullptr) return kErrMemory;
    CopyImage(src, srcStep, copy, step, width, height);
    int status = kOk;
    if (relief) status = EnhanceRelief(copy, step, width, height, level);
    if (status == kOk) status = CopyImage(copy, step, dst, dstStep, width, height);
    FreeImage(copy);
    return status;
}

}  // namespace

}  // namespace ov

extern "C" int OvScContrasteLumiere(const unsigned char* src, int srcStep, unsigned char* dst, int dstStep, int width,
                                    int height, int option, int level) {
    using namespace ov;
    if (src == nullptr || dst == nullptr) return kErrNull;
    if (width <= 0 || height <= 0) return kErrSize;
    if (srcStep <= 0 || dstStep <= 0 || srcStep / 3 < width || dstStep / 3 < width) return kErrStep;

    // OvHomo and OvClahe read their whole source into scratch planes before they write the
    // destination, so they take the source directly.
    switch (option) {
    case kHomomorphic: {
        const int status = OvHomo(src, srcStep, dst, dstStep, width, height, width, height, HomoCoring(level),
                                  kHomoLowGain, kHomoDetailGain, kHomoOffset);
        // Without its scratch images OvHomo wrote nothing, and the destination stays as it was.
        if (status == kErrMemory) return status;
        // The two-pixel frame rests on samples the box mean and the medians do not reach.
        ReplicateBorder2(dst, dstStep, width, height);
        return status;
    }
    case kRelief:
        return ReliefOrCopy(src, srcStep, dst, dstStep, width, height, true, level);
    case kRestartedClahe:
        // Every frame seeds the luma smoothing afresh; a later option 2 runs on from it.
        SetLuminanceSmoothingState(1);
        return OvClahe(src, srcStep, dst, dstStep, width, height, ContrastClipFactor(level));
    case kFilteredClahe:
        return OvClahe(src, srcStep, dst, dstStep, width, height, ContrastClipFactor(level));
    default:
        return ReliefOrCopy(src, srcStep, dst, dstStep, width, height, false, level);
    }
}
