// Exports of the library that wrap one primitive each.
#include "enhance/ovdll.h"
#include "enhance/primitives/primitives.h"

extern "C" {

// Returns a string literal with static storage; the caller must not free it.
const char* OvDllVersion(void) { return "4.1.0"; }

const PrimitiveVersion* OvGetVersion(void) { return ov::GetPrimitiveVersion(); }

int OvMedian(const unsigned char* src, int srcStep, unsigned char* dst, int dstStep, int width, int height,
             int maskWidth, int maskHeight, int anchorX, int anchorY) {
    // The status of ov::MedianImage, including its argument checks, is passed back unchanged.
    return ov::MedianImage(src, srcStep, dst, dstStep, width, height, maskWidth, maskHeight, anchorX, anchorY);
}

int OvMedianCouleur(const unsigned char* src, int srcStep, unsigned char* dst, int dstStep, int width,
                    int height, int mask) {
    // mask is a code, not a size: ov::ColourMedian takes 33 for a radius of 1 and 55 for a radius
    // of 2, and returns kErrMask for any other value.
    return ov::ColourMedian(src, srcStep, dst, dstStep, width, height, mask);
}

int OvDilate(const unsigned char* src, int srcStep, unsigned char* dst, int dstStep, int width, int height) {
    return ov::Dilate3x3(src, srcStep, dst, dstStep, width, height);
}

int OvErode(const unsigned char* src, int srcStep, unsigned char* dst, int dstStep, int width, int height) {
    return ov::Erode3x3(src, srcStep, dst, dstStep, width, height);
}

int OvSharpen(const unsigned char* src, int srcStep, unsigned char* dst, int dstStep, int width, int height) {
    return ov::SharpenImage(src, srcStep, dst, dstStep, width, height);
}

int OvCopy(const unsigned char* src, int srcStep, unsigned char* dst, int dstStep, int width, int height) {
    return ov::CopyImage(src, srcStep, dst, dstStep, width, height);
}

int OvResize(const unsigned char* src, int srcWidth, int srcHeight, int srcStep, int regionX, int regionY,
             int regionWidth, int regionHeight, unsigned char* dst, int dstStep, int dstWidth, int dstHeight,
             double xFactor, double yFactor, int interpolation) {
    return ov::ResizeImage(src, srcWidth, srcHeight, srcStep, regionX, regionY, regionWidth, regionHeight, dst,
                           dstStep, dstWidth, dstHeight, xFactor, yFactor, interpolation);
}

int OvLaplace(const unsigned char* src, int srcStep, unsigned char* dst, int dstStep, int width, int height,
              int mask) {
    return ov::LaplaceImage(src, srcStep, dst, dstStep, width, height, mask);
}

// The step is the row bytes rounded up to a multiple of 32, e.g. width 10 gives 30 bytes and step
// 32; a non-positive size or a step above INT_MAX sets it to 0 and returns null.
unsigned char* OvMalloc(int width, int height, int* step) { return ov::AllocImage(width, height, step); }

// Frees a block from OvMalloc with std::free, so a null block is accepted.
void OvFree(void* block) { ov::FreeImage(block); }

}  // extern "C"
