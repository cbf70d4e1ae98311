// Region of interest and scale of the zoomed picture, in pixels of the displayed frame.
// Rows count from the first row in memory, the bottom row of the picture, so `top` is the
// region's lower edge on the screen and `bottom` its upper edge.
#pragma once

#include "include/ov/rect.h"

namespace ovdisplay {

struct Region {
    int centreX = 0;
    int centreY = 0;
    int halfWidth = 0;
    int halfHeight = 0;
    ov::Rect roi;
};

// The zoom the display works with: 1 to 8. A zoom outside is brought to the nearer bound and
// one that is not a number to 1, so that no zoom-derived value overflows an integer. Every
// computation below takes its zoom through this rule.
inline constexpr float kZoomMin = 1.0f;
inline constexpr float kZoomMax = 8.0f;
float zoomBorne(float zoom);

// Sizes the region to the client area's aspect ratio at the given zoom, then clamps it into a
// frameWidth x frameHeight frame, writing the clamped centre back. Client sizes must be > 0.
void calculerRegion(Region& region, float zoom, int clientWidth, int clientHeight, int frameWidth,
                    int frameHeight);

struct Echelle {
    double sx = 0;
    double sy = 0;
    double s = 0;           // the larger of the two, used in both directions
    bool nonMiseAEchelle = false;  // both factors in [1, 1.1): the frame is copied as it is
};

Echelle calculerEchelle(float zoom, int clientWidth, int clientHeight, int frameWidth, int frameHeight);

}  // namespace ovdisplay
