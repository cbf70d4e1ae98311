// Image statistics and the tone curves built from them.
#pragma once

namespace ov {

struct ImageStats {
    int lowPoint;        // first level whose cumulative share exceeds 2 %
    int highPoint;       // last level whose share counted from 255 down exceeds 2 %
    double mean;
    unsigned char darkBackground;  // 1 when (low + high) / 2 lies above the mean
    double histogram[256];         // shares of the levels; they add up to 1
};

// channels: 3 for 3-byte pixels, 1 for a plane; all bytes of a pixel count alike.
void RegionHistogram(const unsigned char* image, int step, int x0, int y0, int regionWidth, int regionHeight,
                     double* histogram, int channels);
// Statistics of the image minus margins of width / 20 and height / 20 on each side.
void ComputeImageStats(const unsigned char* image, int step, int width, int height, ImageStats* stats,
                       int channels);

// Each computes the image's statistics, builds its 256-entry curve and maps the width x channels
// bytes of every row in place; the filler after them is left alone.
void StretchLut(unsigned char* image, int step, int width, int height, int channels);
void DarkLut(unsigned char* image, int step, int width, int height, int channels);
void EqualizeLut(unsigned char* image, int step, int width, int height, int channels);
void EqualizeBrightLut(unsigned char* image, int step, int width, int height, int channels);

}  // namespace ov
