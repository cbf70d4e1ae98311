// What the main window asks of the navigator: follow the region of interest within the
// displayed frame after a resize, a press and every drag move, the keyboard's panning, zoom and
// rotation, and the remote zoom; hide when the zoom returns to 1, a picture or a page is loaded
// and on Reinit.
#pragma once

struct ViewRegion;

class Navigator {
public:
    virtual ~Navigator() = default;

    // Decides whether the navigator shows for the view, and shows it as the view stands.
    // frameWidth x frameHeight: the displayed frame, turned when the view is.
    virtual void follow(const ViewRegion& view, int frameWidth, int frameHeight) = 0;
    // Hides the navigator at once. A navigator that never shows has nothing to hide.
    virtual void hide() {}
};
