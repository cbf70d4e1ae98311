// Contrast-limited adaptive histogram equalisation (after Zuiderveld) of one plane.
#pragma once

#include <cstdint>

#include "enhance/primitives/primitives.h"

namespace ov {

// Clahe's own results; a non-negative result is the clip limit.
enum ClaheStatus : int {
    kClaheTooManyX = -1,       // nrX > 16
    kClaheTooManyY = -2,       // nrY > 16
    kClaheXRes = -3,           // xres not a positive multiple of nrX
    kClaheYRes = -4,           // yres not a positive multiple of nrY
    kClaheMaxLevel = -5,       // max above 255; cannot arise with byte levels
    kClaheLevels = -6,         // min >= max
    kClaheTooFewRegions = -7,  // nrX < 2 or nrY < 2
    kClaheMemory = -8,         // region histograms not available
};

inline constexpr int kClaheMaxRegions = 16;
inline constexpr int kClaheDefaultBins = 128;

// lut[level] = the bin of the level; 256 entries. Levels below min take bin 0, above max the last.
void ClaheMakeLut(u8* lut, int min, int max, int nrBins);
// Counts the bins of the width x height samples of a region.
void ClaheMakeHistogram(const u8* region, int step, int width, int height, uint32_t* histogram, int nrBins,
                        const u8* lut);
// Clips every bin to the limit and spreads the excess over the bins below it. The limit must
// leave room for the whole count (nrBins x limit >= total).
void ClaheClipHistogram(uint32_t* histogram, int nrBins, uint32_t limit);
// Turns the histogram in place into the region's mapping from bin to level.
void ClaheMapHistogram(uint32_t* histogram, int min, int max, int nrBins, uint32_t nrPixels);
// Maps a block of subX x subY samples through the bilinear blend of four regions' mappings
// (LU, RU above, LB, RB below in memory order; the same region repeated at the plane's edges).
void ClaheInterpolate(u8* block, int step, const uint32_t* mapLU, const uint32_t* mapRU, const uint32_t* mapLB,
                      const uint32_t* mapRB, int subX, int subY, const u8* lut);

// The same blend over level tables (each region's mapping composed with the level-to-bin
// table: 256 bytes, the mapping of each level), as Clahe runs it. The variants give identical
// results.
using ClaheBlockInterpolator = void (*)(u8* block, int step, const u8* lu, const u8* ru, const u8* lb, const u8* rb,
                                        int subX, int subY);
void ClaheInterpolateLevels(u8* block, int step, const u8* lu, const u8* ru, const u8* lb, const u8* rb, int subX,
                            int subY);
void ClaheInterpolateLevelsAvx2(u8* block, int step, const u8* lu, const u8* ru, const u8* lb, const u8* rb,
                                int subX, int subY);
// AVX2 where the processor has it and OVDLL_FORCE_SCALAR=1 is not set; chosen once.
ClaheBlockInterpolator ActiveClaheInterpolator();
bool ClaheAvx2Available();

// The clip limit for regions of nrPixels samples.
int ClaheClipLimit(int nrPixels, int nrBins, double clipFactor);

// In place on xres x yres samples of a plane whose row step is xres; nrBins 0 means 128.
// Returns the clip limit (0 when clipFactor is 0: plane unchanged) or a ClaheStatus.
int Clahe(u8* plane, int xres, int yres, u8 min, u8 max, int nrX, int nrY, int nrBins, double clipFactor);

}  // namespace ov
