#include "viewer/app/startup_rules.h"

#include <algorithm>

CameraMenuVisibility VisibiliteMenusCamera(int flags) {
    return {(flags & (1 | 4)) != 0, (flags & (2 | 8)) != 0, (flags & 16) != 0};
}

QRect PlacerFenetre(QRect wanted, bool firstLaunch, const QRect& screen, const QList<QRect>& screens) {
    if (firstLaunch) {
        // Integer divisions truncate toward zero, also for a window larger than the screen.
        wanted.moveTo(screen.x() + (screen.width() - wanted.width()) / 2,
                      screen.y() + (screen.height() - wanted.height()) / 2);
        return wanted;
    }
    for (const QRect& s : screens)
        if (s.intersects(wanted)) return wanted;
    // A position stored on a screen that is gone: bring the window back onto the main screen.
    const int x = std::clamp(wanted.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - wanted.width()));
    const int y = std::clamp(wanted.y(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - wanted.height()));
    wanted.moveTo(x, y);
    return wanted;
}
