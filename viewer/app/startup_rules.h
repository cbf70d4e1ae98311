// Rules of the main window's start-up that need no window: the camera menu items shown for
// the capture object's capability flags, and the placing of the window.
#pragma once

#include <QList>
#include <QRect>

struct CameraMenuVisibility {
    bool reglagesCamera = false;  // flag 1 or 4
    bool formatVideo = false;     // flag 2 or 8
    bool crossBar = false;        // flag 16
};

CameraMenuVisibility VisibiliteMenusCamera(int flags);

// The window's rectangle at start-up from the stored one: centred on screen at the first
// launch; otherwise where it was stored, brought back onto screen when it lies off every
// screen of screens.
QRect PlacerFenetre(QRect wanted, bool firstLaunch, const QRect& screen, const QList<QRect>& screens);
