// The homomorphic filter's tables and the contrast scene's parameters from the level.
#pragma once

namespace ov {

inline constexpr int kHomoDetailEntries = 512;  // differences -256 ... 255

// low[i] = trunc(i x min(lowGain, 1)); detail[d + 256] is 0 inside the dead zone -coring ... coring
// and detailGain x (d -/+ coring) outside it, truncated; each product first rounded to a float.
// coring is taken as 0 ... 255.
void BuildHomoTables(int coring, float lowGain, float detailGain, int* low, int* detail);

// Option 0: the dead zone trunc(0.002 x L^2 x (1 + 0.01 x L)), held to 0 ... 255.
int HomoCoring(int level);
// Options 2 and 10: 2e-5 x L^2.
double ContrastClipFactor(int level);

}  // namespace ov
