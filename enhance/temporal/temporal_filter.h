// Running averages of frames and planes over time, kept in the module's accumulators.
#pragma once

#include "enhance/primitives/primitives.h"
#include "enhance/temporal/temporal_state.h"

namespace ov {

void ReleaseAccumulator(Accumulator& acc);

// One row of a running average: acc = acc + weight x (sample - acc) in float, then the sample
// becomes acc rounded half to even and clamped to 0 ... 255. The reference runs
// AccumulateWeighted and FloatToPlane on the row; the AVX2 variant gives identical bytes and
// floats in one pass.
using AverageRowFn = void (*)(u8* samples, float* acc, int n, float weight);
void AverageRow(u8* samples, float* acc, int n, float weight);
void AverageRowAvx2(u8* samples, float* acc, int n, float weight);
bool AverageRowAvx2Available();
// AVX2 where the processor has it and OVDLL_FORCE_SCALAR=1 is not set; chosen once.
AverageRowFn ActiveAverageRow();

// state 0 releases the accumulator, 1 frees it and seeds a new one with the samples (left
// unchanged) and becomes 2, 2 replaces the samples by acc + weight x (sample - acc) rounded
// half to even; any other state does nothing. A running call whose size differs from the
// accumulator's seeds a new one instead, as a restart does.
void RunTemporalFilter(int* state, Accumulator& acc, float* (*alloc)(int, int, int*), int allocWidth,
                       u8* samples, int step, int sampleWidth, int height, float weight);

// The protocol of FiltreTemporel on width x height samples of one plane, with the luminance
// accumulator.
void LuminanceTemporalFilter(int* state, u8* plane, int planeStep, int width, int height, float weight);

}  // namespace ov
