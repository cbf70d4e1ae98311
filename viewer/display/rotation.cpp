#include "viewer/display/rotation.h"

#include <cstring>

namespace ovdisplay {

int largeurTournee(int rotation, int width, int height) { return rotation % 2 ? height : width; }
int hauteurTournee(int rotation, int width, int height) { return rotation % 2 ? width : height; }

namespace {

inline void copierPixel(unsigned char* d, const unsigned char* s) {
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
}

}  // namespace

// In memory rows (r counts from the bottom of the picture) the screen-space rules become:
//   1 (clockwise):          dst row r, column x <- src row x,         column W-1-r
//   2 (half turn):          dst row r, column x <- src row H-1-r,     column W-1-x
//   3 (counter-clockwise):  dst row r, column x <- src row H-1-x,     column r
// A destination row reads one column down the whole source; the next row reads the column
// beside it, mostly from the same cache lines.
void tournerImage(const unsigned char* src, int srcStep, int w, int h, unsigned char* dst,
                  int dstStep, int rotation) {
    const long ss = srcStep;
    const long ds = dstStep;
    switch (rotation) {
        case 1:
            for (int r = 0; r < w; ++r) {
                unsigned char* d = dst + r * ds;
                const unsigned char* s = src + 3L * (w - 1 - r);
                for (int x = 0; x < h; ++x) copierPixel(d + 3L * x, s + x * ss);
            }
            break;
        case 2:
            for (int r = 0; r < h; ++r) {
                unsigned char* d = dst + r * ds;
                const unsigned char* s = src + (h - 1 - r) * ss + 3L * (w - 1);
                for (int x = 0; x < w; ++x) copierPixel(d + 3L * x, s - 3L * x);
            }
            break;
        case 3:
            for (int r = 0; r < w; ++r) {
                unsigned char* d = dst + r * ds;
                const unsigned char* s = src + 3L * r + (h - 1) * ss;
                for (int x = 0; x < h; ++x) copierPixel(d + 3L * x, s - x * ss);
            }
            break;
        default:
            for (int r = 0; r < h; ++r) std::memcpy(dst + r * ds, src + r * ss, 3UL * w);
            break;
    }
}

}  // namespace ovdisplay
