// The image primitive layer under the library's exports.
//
// Every primitive works on a rectangle of width x height pixels given by a pointer to its
// first pixel and a row step in bytes, reads only inside the memory the caller names, checks
// its arguments in the documented order before writing anything, and returns a status code.
// A row step below the bytes of a row (3 x width for an image, width for a plane, 4 x width for
// a float plane) is a bad step (-14).
// Neighbourhood primitives do not treat image edges: the caller passes pointers inside its
// image so that every window lies in memory.
#pragma once

#include <cstdint>

#include "enhance/ovdll.h"
#include "enhance/primitives/status.h"

namespace ov {

using u8 = unsigned char;

// Allocation: blocks start on a 32-byte boundary; row steps are multiples of 32. A null step
// pointer gives null; a size <= 0, or a step beyond int, writes step 0 and gives null.
u8* AllocImage(int width, int height, int* step);          // step (3w+31) & ~31
float* AllocFloatImage(int width, int height, int* step);  // step (12w+31) & ~31, bytes
float* AllocFloatPlane(int width, int height, int* step);  // step (4w+31) & ~31, bytes
void FreeImage(void* block);

const PrimitiveVersion* GetPrimitiveVersion();

// Copies behave as memmove: the destination may overlap the source.
int CopyImage(const u8* src, int srcStep, u8* dst, int dstStep, int width, int height);
int CopyPlane(const u8* src, int srcStep, u8* dst, int dstStep, int width, int height);

// The mask is odd in both directions and holds at most INT_MAX samples (kErrMask otherwise).
int MedianImage(const u8* src, int srcStep, u8* dst, int dstStep, int width, int height, int maskWidth,
                int maskHeight, int anchorX, int anchorY);
int MedianPlane(const u8* src, int srcStep, u8* dst, int dstStep, int width, int height, int maskWidth,
                int maskHeight, int anchorX, int anchorY);
int ColourMedian(const u8* src, int srcStep, u8* dst, int dstStep, int width, int height, int mask);

int Dilate3x3(const u8* src, int srcStep, u8* dst, int dstStep, int width, int height);
int Erode3x3(const u8* src, int srcStep, u8* dst, int dstStep, int width, int height);

int SharpenImage(const u8* src, int srcStep, u8* dst, int dstStep, int width, int height);
int SharpenPlane(const u8* src, int srcStep, u8* dst, int dstStep, int width, int height);
int LaplaceImage(const u8* src, int srcStep, u8* dst, int dstStep, int width, int height, int mask);

int BoxMeanPlane(const u8* src, int srcStep, u8* dst, int dstStep, int width, int height, int maskWidth,
                 int maskHeight, int anchorX, int anchorY);

// Byte 0 of a pixel is taken as red, byte 2 as blue.
int SplitYuvPlanes(const u8* src, int srcStep, u8* y, u8* u, u8* v, int planeStep, int width, int height);
int MergeYuvPlanes(const u8* y, const u8* u, const u8* v, int planeStep, u8* dst, int dstStep, int width,
                   int height);

int ResizeImage(const u8* src, int srcWidth, int srcHeight, int srcStep, int x, int y, int regionWidth,
                int regionHeight, u8* dst, int dstStep, int dstWidth, int dstHeight, double xFactor,
                double yFactor, int interpolation);

// Float planes: steps in bytes. A float image is handled as a plane of 3 x width samples.
int PlaneToFloat(const u8* src, int srcStep, float* dst, int dstStep, int width, int height);
// Nearest integer, halves to even, saturated to 0 ... 255 (NaN gives 0), whatever roundMode.
int FloatToPlane(const float* src, int srcStep, u8* dst, int dstStep, int width, int height, int roundMode);
int AccumulateWeighted(const u8* src, int srcStep, float* acc, int accStep, int width, int height,
                       float weight);

}  // namespace ov
