// Sizing the main window by its client area, the picture zone, for the tests that paint into it.
#pragma once

#include "tests/support/test_application.h"

#include <gtest/gtest.h>

#include <QSize>

namespace ovtest {

// Sizes the window so that its client area (its zoneImage) is exactly w x h; the frame around it
// is what the platform makes it, so a few rounds settle it.
template <class MainWindow>
void SizeClientArea(MainWindow& window, int w, int h) {
    for (int i = 0; i < 3; ++i) {
        const QSize zone = window.zoneImage->size();
        window.resize(window.width() + w - zone.width(), window.height() + h - zone.height());
        Drain();
    }
    ASSERT_EQ(window.zoneImage->size(), QSize(w, h));
}

}  // namespace ovtest
