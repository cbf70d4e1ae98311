/*
 * Holds the one module-wide temporal state the filters share, with direct setting of the luma
 * smoothing state.
 */
#include "enhance/temporal/temporal_state.h"

namespace ov {

namespace {
TemporalState g_state;
}  // namespace

TemporalState& ModuleTemporalState() { return g_state; }

void SetLuminanceSmoothingState(int state) { g_state.luminanceState = state; }

}  // namespace ov
