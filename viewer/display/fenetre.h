// Rules of the main window's geometry and panning, apart from the window itself.
#pragma once

#include <optional>

namespace ovdisplay {

// Whether the window's position and size are stored: not for a window within 40 pixels of the
// desktop's size in both directions, not while a still image is shown (source mode 1), and
// not while minimised, when the window has no size of its own.
bool garderGeometrie(int width, int height, int desktopWidth, int desktopHeight, int modeSource,
                     bool minimised);

// A window's place as the settings keep it: the position of its frame, the size of its client.
struct Geometrie {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The window as the geometry rule sees it.
struct EtatFenetre {
    Geometrie actuelle;    // as it is now
    Geometrie normale;     // as it is restored to, when maximised or full screen (empty if unknown)
    int largeurCadre = 0;  // the whole window, frame included
    int hauteurCadre = 0;
    int largeurBureau = 0;
    int hauteurBureau = 0;
    bool agrandie = false;  // maximised or full screen
    bool minimisee = false;
    int modeSource = 0;
};

// What is stored of the window's place, if anything. A maximised or full-screen window stores
// the geometry it is restored to: its frame can be far smaller than the desktop where panels or
// docks take room, and its own size is not one to start with. Otherwise the current geometry,
// by garderGeometrie on the whole window.
std::optional<Geometrie> geometrieAStocker(const EtatFenetre& fenetre);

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
