// State that the temporal filters keep between calls (all zero when the library loads).
// The library serves one caller at a time, so none of it is locked.
#pragma once

namespace ov {

// A float accumulator with the size of the frame that seeded it.
struct Accumulator {
    float* data = nullptr;
    int step = 0;    // bytes
    int width = 0;   // samples a row
    int height = 0;
};

struct TemporalState {
    Accumulator frame;           // FiltreTemporel: 3 x width floats a row
    Accumulator luminance;       // OvClahe's luma smoothing
    int luminanceState = 0;      // 0 new, 1 restart on the next call, 2 running
    int lastLuminanceWidth = 0;  // size of the last OvClahe frame
    int lastLuminanceHeight = 0;
};

TemporalState& ModuleTemporalState();

// The contrast scene's option 10 restarts the luma smoothing before every frame.
void SetLuminanceSmoothingState(int state);

}  // namespace ov
