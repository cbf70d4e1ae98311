// Border replication of a 3-byte-pixel image, in place. Both return 1.
#pragma once

namespace ov {

// Rows 0 and height-1 copy their inner neighbours, then pixels 0 and width-1 of every row.
// Needs width >= 2 and height >= 2; a smaller image is left untouched.
int ReplicateBorder1(unsigned char* image, int step, int width, int height);
// The two outer rows and columns take row / pixel 2 and height-3 / width-3.
// Needs width >= 3 and height >= 3; a smaller image is left untouched.
int ReplicateBorder2(unsigned char* image, int step, int width, int height);

}  // namespace ov
