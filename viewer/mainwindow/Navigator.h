// What the main window asks of the navigator: follow the region of interest within the
// displayed frame after a resize, a press and every drag move.
#pragma once

struct ViewRegion;

class Navigator {
public:
    virtual ~Navigator() = default;

    // frameWidth x frameHeight: the displayed frame, turned when the view is.
    virtual void follow(const ViewRegion& view, int frameWidth, int frameHeight) = 0;
    // Hides the navigator at once (the zoom back at 1). A navigator that never shows has nothing
    // to hide.
    virtual void hide() {}
};
