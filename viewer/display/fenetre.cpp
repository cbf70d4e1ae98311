#include "viewer/display/fenetre.h"

#include "viewer/display/region_of_interest.h"

namespace ovdisplay {

bool garderGeometrie(int w, int h, int dw, int dh, int modeSource, bool minimised) {
    if (minimised || modeSource == 1) return false;
    return !(h >= dh - 40 && w >= dw - 40);
}

Centre centreGlisse(Centre a, int ax, int ay, int mx, int my, float zoomDemande) {
    const double zoom = zoomBorne(zoomDemande);
    // Mouse travel in screen pixels is travel in frame pixels divided by the zoom; truncated.
    return {static_cast<int>((ax - mx) / zoom + a.x), static_cast<int>((my - ay) / zoom + a.y)};
}

}  // namespace ovdisplay
