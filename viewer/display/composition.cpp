#include "viewer/display/composition.h"

#include "viewer/display/ecran.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ovdisplay {

int codeInterpolation(int mode) { return 1 << mode; }

Etendue etendueEcrite(int srcWidth, int srcHeight, const ov::Rect& roi, double s, int dstWidth,
                      int dstHeight) {
    if (roi.left < 0 || roi.top < 0 || roi.left >= srcWidth || roi.top >= srcHeight) return {};
    const int rw = std::min(roi.right, srcWidth - roi.left);
    const int rh = std::min(roi.bottom, srcHeight - roi.top);
    if (rw <= 0 || rh <= 0 || s <= 0) return {};
    // The library's own rounding of the scaled size: floor with a 1e-7 nudge, and a single
    // pixel when the scaled size is at least one half.
    auto ecrit = [s](int n, int limit) {
        const double exact = s * n + 1e-7;
        int w = static_cast<int>(std::floor(exact));
        if (w <= 0) w = exact >= 0.5 ? 1 : 0;
        return std::min(w, limit);
    };
    Etendue e{ecrit(rw, dstWidth), ecrit(rh, dstHeight)};
    if (e.width == 0 || e.height == 0) return {};
    return e;
}

namespace {

void noircirHorsEtendue(Image24& back, int writtenWidth, int writtenHeight) {
    const std::size_t rowBytes = 3UL * back.width;
    for (int r = 0; r < back.height; ++r) {
        unsigned char* row = back.rows + static_cast<long>(r) * back.step;
        if (r < writtenHeight)
            std::memset(row + 3L * writtenWidth, 0, 3UL * (back.width - writtenWidth));
        else
            std::memset(row, 0, rowBytes);
    }
}

void copierSansEchelle(const Image24& frame, Image24& back, const ov::Rect& roi) {
    // The frame's top-left corner goes to the client's top-left corner; when the frame is
    // larger than the client (zoom above 1), the window onto it follows the region instead.
    const int x0 = std::clamp(roi.left, 0, std::max(0, frame.width - back.width));
    const int y0 = std::clamp(frame.height - roi.bottom, 0, std::max(0, frame.height - back.height));
    const int w = std::min(back.width, frame.width - x0);
    const int h = std::min(back.height, frame.height - y0);
    // Screen row y of the back buffer is memory row back.height - 1 - y; of the frame,
    // frame.height - 1 - (y0 + y).
    for (int y = 0; y < h; ++y) {
        const unsigned char* s =
            frame.rows + static_cast<long>(frame.height - 1 - y0 - y) * frame.step + 3L * x0;
        unsigned char* d = back.rows + static_cast<long>(back.height - 1 - y) * back.step;
        std::memcpy(d, s, 3UL * w);
        std::memset(d + 3L * w, 0, 3UL * (back.width - w));
    }
    for (int y = h; y < back.height; ++y)
        std::memset(back.rows + static_cast<long>(back.height - 1 - y) * back.step, 0,
                    3UL * back.width);
}

}  // namespace

void composerTampon(const Image24& frame, Image24& back, const ov::Rect& roi, const Echelle& echelle,
                    int interpolation, FonctionResize resize) {
    if (echelle.nonMiseAEchelle) {
        copierSansEchelle(frame, back, roi);
        return;
    }
    resize(frame.rows, frame.width, frame.height, frame.step, roi.left, roi.top, roi.right,
           roi.bottom, back.rows, back.step, back.width, back.height, echelle.s, echelle.s,
           interpolation);
    const Etendue e = etendueEcrite(frame.width, frame.height, roi, echelle.s, back.width, back.height);
    noircirHorsEtendue(back, e.width, e.height);
}

void versEcran(const Image24& back, std::uint32_t* dst, long stride) {
    const FonctionLigneEcran ligne = ligneEcranActive();
    for (int y = 0; y < back.height; ++y)
        ligne(back.rows + static_cast<long>(back.height - 1 - y) * back.step, dst + y * stride, back.width);
}

}  // namespace ovdisplay
