// OvClahe: CLAHE of the luma of a frame, smoothed over time.
#include <climits>
#include <cstddef>
#include <cstdint>

#include "enhance/ovdll.h"
#include "enhance/primitives/primitives.h"
#include "enhance/temporal/clahe.h"
#include "enhance/temporal/temporal_filter.h"
#include "enhance/temporal/temporal_state.h"

namespace ov {

namespace {

constexpr float kLuminanceWeight = 0.25f;

// Fills columns width ... planeWidth - 1 and rows height ... planeHeight - 1 with the nearest
// frame sample, so that the border regions' statistics stay close to the frame's own.
void ReplicateFill(u8* plane, int planeWidth, int planeHeight, int width, int height) {
    for (int y = 0; y < height; ++y) {
        u8* row = plane + static_cast<ptrdiff_t>(y) * planeWidth;
        for (int x = width; x < planeWidth; ++x) row[x] = row[width - 1];
    }
    const u8* last = plane + static_cast<ptrdiff_t>(height - 1) * planeWidth;
    for (int y = height; y < planeHeight; ++y) {
        u8* row = plane + static_cast<ptrdiff_t>(y) * planeWidth;
        for (int x = 0; x < planeWidth; ++x) row[x] = last[x];
    }
}

int RoundUp32(int v) { return static_cast<int>((int64_t{v} + 31) & ~int64_t{31}); }

}  // namespace

}  // namespace ov

extern "C" int OvClahe(const unsigned char* src, int srcStep, unsigned char* dst, int dstStep, int width, int height,
                       double clipFactor) {
    using namespace ov;
    if (src == nullptr || dst == nullptr) return kErrNull;
    if (width <= 0 || height <= 0) return kErrSize;
    if (srcStep <= 0 || dstStep <= 0 || srcStep / 3 < width || dstStep / 3 < width) return kErrStep;
    // A scratch block whose size would leave the int range cannot be had.
    if (width > INT_MAX / 3 - 32 || height > INT_MAX - 64 ||
        int64_t{RoundUp32(width)} * 3 * (int64_t{RoundUp32(height)} + 1) > INT_MAX) {
        return kErrMemory;
    }

    // Three planes of step W32, one after another; the luma's H32 rows come first.
    const int w32 = RoundUp32(width);
    const int h32 = RoundUp32(height);
    int scratchStep = 0;
    u8* scratch = AllocImage(w32, h32 + 1, &scratchStep);
    if (scratch == nullptr) return kErrMemory;
    u8* luma = scratch;
    u8* u = scratch + static_cast<ptrdiff_t>(w32) * h32;
    u8* v = u + static_cast<ptrdiff_t>(w32) * h32;

    TemporalState& state = ModuleTemporalState();
    if (state.luminanceState == 0) state.luminanceState = 1;
    if (state.luminanceState == 2 && (width != state.lastLuminanceWidth || height != state.lastLuminanceHeight)) {
        state.luminanceState = 1;
    }
    state.lastLuminanceWidth = width;
    state.lastLuminanceHeight = height;

    SplitYuvPlanes(src, srcStep, luma, u, v, w32, width, height);
    ReplicateFill(luma, w32, h32, width, height);
    const int result = Clahe(luma, w32, h32, 0, 255, kClaheMaxRegions, kClaheMaxRegions, kClaheDefaultBins, clipFactor);
    LuminanceTemporalFilter(&state.luminanceState, luma, w32, width, height, kLuminanceWeight);
    MergeYuvPlanes(luma, u, v, w32, dst, dstStep, width, height);
    FreeImage(scratch);
    return result;
}
