/*
 * Converts rows of 24-bit blue-green-red pixels into opaque 32-bit pixels. It uses the SSSE3 row
 * when that row is built in and the processor allows it, and the scalar loop otherwise.
 */
#include "viewer/display/ecran.h"

#include "include/ov/cpu_features.h"

namespace ovdisplay {

void versXrgbScalaire(const unsigned char* s, std::uint32_t* d, int n) {
    for (int x = 0; x < n; ++x, s += 3)
        d[x] = 0xFF000000u | static_cast<std::uint32_t>(s[2]) << 16 | static_cast<std::uint32_t>(s[1]) << 8 | s[0];
}

namespace {

FonctionLigneEcran choisir() {
#if OV_VECTOR_SSSE3
    if (ov::vectorPathUsable(ov::CpuFeature::Ssse3)) return versXrgbSsse3;
#endif
    return versXrgbScalaire;
}

}  // namespace

FonctionLigneEcran ligneEcranActive() {
    // Initialised on the first call only; every later call reuses that choice.
    static const FonctionLigneEcran active = choisir();
    return active;
}

}  // namespace ovdisplay
