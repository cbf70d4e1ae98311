// Serpentine local-background enhancers on 3-byte-pixel images.
#pragma once

namespace ov {

// polarity 0: light page with dark ink; 1: dark board with light ink.
// Returns 0, or kErrMemory with the image unchanged when its working rows are not available.
int EnhanceText(unsigned char* image, int step, int width, int height, unsigned char polarity, int threshold);
// The same from src into dst (which may be src), row 0 copied; dst is untouched on kErrMemory.
int EnhanceTextInto(const unsigned char* src, int srcStep, unsigned char* dst, int dstStep, int width, int height,
                    unsigned char polarity, int threshold);
// Local contrast around mid-grey; returns 0, or kErrMemory when its working rows are not available.
int EnhanceRelief(unsigned char* image, int step, int width, int height, int level);

// The text threshold for a processing level 0 ... 100.
int TextThreshold(int level);

}  // namespace ov
