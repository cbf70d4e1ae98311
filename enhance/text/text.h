// Serpentine local-background enhancers, in place on 3-byte-pixel images.
#pragma once

namespace ov {

// polarity 0: light page with dark ink; 1: dark board with light ink.
void EnhanceText(unsigned char* image, int step, int width, int height, unsigned char polarity, int threshold);
// Local contrast around mid-grey; returns 0, or kErrMemory when its working rows are not available.
int EnhanceRelief(unsigned char* image, int step, int width, int height, int level);

// The text threshold for a processing level 0 ... 100.
int TextThreshold(int level);

}  // namespace ov
