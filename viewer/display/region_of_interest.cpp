#include "viewer/display/region_of_interest.h"

#include <algorithm>
#include <cmath>

namespace ovdisplay {

float zoomBorne(float zoom) {
    if (std::isnan(zoom)) return kZoomMin;
    return std::clamp(zoom, kZoomMin, kZoomMax);
}

void calculerRegion(Region& r, float zoomDemande, int cw, int ch, int wd, int hd) {
    const float zoom = zoomBorne(zoomDemande);
    // Integer products and divisions truncate toward zero; the half size along the frame's
    // limiting dimension is truncated from a real.
    if ((cw * hd) / ch < wd) {
        r.halfHeight = static_cast<int>(hd / (2.0 * zoom));
        r.halfWidth = (cw * r.halfHeight) / ch;
    } else {
        r.halfWidth = static_cast<int>(wd / (2.0 * zoom));
        r.halfHeight = (ch * r.halfWidth) / cw;
    }
    ov::Rect& q = r.roi;
    q = {r.centreX - r.halfWidth, r.centreY - r.halfHeight, r.centreX + r.halfWidth,
         r.centreY + r.halfHeight};
    if (q.left < 0) {
        q.left = 0;
        q.right = 2 * r.halfWidth;
        r.centreX = r.halfWidth;
    }
    if (q.right > wd) {
        q.right = wd;
        q.left = wd - 2 * r.halfWidth;
        r.centreX = wd - r.halfWidth;
    }
    if (q.top < 0) {
        q.top = 0;
        q.bottom = 2 * r.halfHeight;
        r.centreY = r.halfHeight;
    }
    if (q.bottom > hd) {
        q.bottom = hd;
        q.top = hd - 2 * r.halfHeight;
        r.centreY = hd - r.halfHeight;
    }
    // A region taller than the frame keeps its lower edge on the frame's first row.
    if (q.top < 0) q.top = 0;
}

Echelle calculerEchelle(float zoomDemande, int cw, int ch, int wd, int hd) {
    const float zoom = zoomBorne(zoomDemande);
    Echelle e;
    e.sx = cw * static_cast<double>(zoom) / wd;
    e.sy = ch * static_cast<double>(zoom) / hd;
    e.s = e.sx > e.sy ? e.sx : e.sy;
    e.nonMiseAEchelle = e.sx >= 1.0 && e.sy >= 1.0 && e.s - 1.0 < 0.1;
    return e;
}

}  // namespace ovdisplay
