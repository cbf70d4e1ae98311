// Bounds of the main window for its window-size mode (the F5 command).
#pragma once

namespace ovdisplay {

// Modes: 0 fit the picture, 1 the desktop's full width and its top two thirds, 2 the whole
// desktop. A mode outside 0 to 2 (from an edited settings file) counts as 0.
inline constexpr int kWindowSizeModes = 3;
int effectiveWindowSizeMode(int modeWin);
// The mode after the F5 command: the next one, 2 wrapping to 0; one outside 0 to 2 becomes 0.
int nextWindowSizeMode(int modeWin);

// Factor of one shrink step of mode 0 (a little above the square root of one half).
inline constexpr double kFitShrinkFactor = 0.70721357850070725;

struct WindowBounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// pictureWidth x pictureHeight: the displayed frame (turned by the rotation) in window units;
// desktopWidth x desktopHeight: the desktop; borderWidth x borderHeight: the window's size minus
// its picture area's (frame, caption, menu bar). Mode 0 shrinks the picture by the shrink factor
// until picture and borders fit the desktop, then centres the window; the shrink stops at a
// picture of size zero, so a desktop smaller than the borders ends it too.
WindowBounds windowSizeBounds(int modeWin, int pictureWidth, int pictureHeight, int desktopWidth, int desktopHeight,
                              int borderWidth, int borderHeight);

}  // namespace ovdisplay
