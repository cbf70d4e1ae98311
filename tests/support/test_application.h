// The one application object of a Qt test program, on the offscreen platform unless the caller
// chose another.
#pragma once

#include "platform/qt/application.h"

#include <QCoreApplication>
#include <QtGlobal>

namespace ovtest {

inline platform::Application& TestApplication() {
    static int argc = 1;
    static char name[] = "ovelio_test";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: tearing the application down among the static destructors crashes the toolkit.
    static auto* app = new platform::Application(argc, argv);
    return *app;
}

// Lets the posted events and what they post in turn run, a few rounds deep.
inline void Drain() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

}  // namespace ovtest
