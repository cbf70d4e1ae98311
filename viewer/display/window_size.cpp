/*
 * Cycles and applies the window-size modes. Mode 1 is the desktop's width by two thirds of its
 * height, and mode 2 is the whole desktop. Mode 0, also used for any out-of-range mode, takes the
 * picture plus border, shrinks it until it fits, and centres it on the desktop.
 */
#include "viewer/display/window_size.h"

#include <algorithm>

namespace ovdisplay {

int effectiveWindowSizeMode(int modeWin) { return modeWin >= 0 && modeWin < kWindowSizeModes ? modeWin : 0; }

// Wraps from the last mode, or from any invalid one, back to 0.
int nextWindowSizeMode(int modeWin) { return modeWin >= 0 && modeWin < kWindowSizeModes - 1 ? modeWin + 1 : 0; }

WindowBounds windowSizeBounds(int modeWin, int pictureWidth, int pictureHeight, int desktopWidth, int desktopHeight,
                              int borderWidth, int borderHeight) {
    const int dW = desktopWidth;
    const int dH = desktopHeight;
    switch (effectiveWindowSizeMode(modeWin)) {
        case 1: return {0, 0, dW, static_cast<int>((2LL * dH) / 3)};
        case 2: return {0, 0, dW, dH};
        default: break;
    }
    long long w = std::max(pictureWidth, 0);
    long long h = std::max(pictureHeight, 0);
    const long long roomW = static_cast<long long>(dW) - borderWidth;
    const long long roomH = static_cast<long long>(dH) - borderHeight;
    // Each step makes a non-zero side smaller, so the loop ends; at 0 x 0 nothing shrinks more.
    while ((w > roomW || h > roomH) && (w > 0 || h > 0)) {
        w = static_cast<long long>(static_cast<double>(w) * kFitShrinkFactor);
        h = static_cast<long long>(static_cast<double>(h) * kFitShrinkFactor);
    }
    // The window is centred in the room the border leaves, never left of or above the desktop's
    // corner. The far edges are capped at the desktop, so a border wider than the room yields a
    // smaller size.
    const long long left = std::max(0LL, (static_cast<long long>(dW) - w - borderWidth) / 2);
    const long long top = std::max(0LL, (static_cast<long long>(dH) - h - borderHeight) / 2);
    const long long right = std::min(left + w + borderWidth, static_cast<long long>(dW));
    const long long bottom = std::min(top + h + borderHeight, static_cast<long long>(dH));
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
            static_cast<int>(bottom - top)};
}

}  // namespace ovdisplay
