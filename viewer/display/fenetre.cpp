/*
 * Decides whether the window's geometry is stored and which geometry that is. It also turns a
 * mouse drag into a new region centre at the current zoom.
 */
#include "viewer/display/fenetre.h"

#include "viewer/display/region_of_interest.h"

namespace ovdisplay {

bool garderGeometrie(int w, int h, int dw, int dh, int modeSource, bool minimised) {
    if (minimised || modeSource == 1) return false;
    // The geometry is kept unless both sides come within 40 pixels of the desktop. On a 1920 x
    // 1080 desktop, 1880 x 900 is kept and 1900 x 1050 is not.
    return !(h >= dh - 40 && w >= dw - 40);
}

std::optional<Geometrie> geometrieAStocker(const EtatFenetre& f) {
    if (f.minimisee || f.modeSource == 1) return std::nullopt;
    if (f.agrandie) {
        if (f.normale.width <= 0 || f.normale.height <= 0) return std::nullopt;
        return f.normale;
    }
    if (!garderGeometrie(f.largeurCadre, f.hauteurCadre, f.largeurBureau, f.hauteurBureau, f.modeSource, false))
        return std::nullopt;
    return f.actuelle;
}

Centre centreGlisse(Centre a, int ax, int ay, int mx, int my, float zoomDemande) {
    const double zoom = zoomBorne(zoomDemande);
    // Mouse travel in screen pixels is travel in frame pixels divided by the zoom; truncated.
    return {static_cast<int>((ax - mx) / zoom + a.x), static_cast<int>((my - ay) / zoom + a.y)};
}

}  // namespace ovdisplay
