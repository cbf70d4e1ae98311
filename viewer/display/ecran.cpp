#include "display/ecran.h"

#include <cstdlib>
#include <cstring>

namespace ovdisplay {

void versXrgbScalaire(const unsigned char* s, std::uint32_t* d, int n) {
    for (int x = 0; x < n; ++x, s += 3)
        d[x] = 0xFF000000u | static_cast<std::uint32_t>(s[2]) << 16 | static_cast<std::uint32_t>(s[1]) << 8 | s[0];
}

namespace {

FonctionLigneEcran choisir() {
    const char* force = std::getenv("OVDLL_FORCE_SCALAR");
    if (force && std::strcmp(force, "1") == 0) return versXrgbScalaire;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("ssse3")) return versXrgbSsse3;
#endif
    return versXrgbScalaire;
}

}  // namespace

FonctionLigneEcran ligneEcranActive() {
    static const FonctionLigneEcran active = choisir();
    return active;
}

}  // namespace ovdisplay
