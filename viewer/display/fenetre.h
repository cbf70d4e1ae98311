// Rules of the main window's geometry and panning, apart from the window itself.
#pragma once

namespace ovdisplay {

// Whether the window's position and size are stored: not for a window within 40 pixels of the
// desktop's size in both directions, not while a still image is shown (source mode 1), and
// not while minimised, when the window has no size of its own.
bool garderGeometrie(int width, int height, int desktopWidth, int desktopHeight, int modeSource,
                     bool minimised);

// Region centre while dragging: the picture follows the mouse, so a drag to the right shows
// parts further left and a drag down shows parts higher up (rows count from the bottom). The
// zoom goes through zoomBorne (region_of_interest.h).
struct Centre {
    int x = 0;
    int y = 0;
};
Centre centreGlisse(Centre ancreCentre, int ancreSourisX, int ancreSourisY, int sourisX, int sourisY,
                    float zoom);

}  // namespace ovdisplay
