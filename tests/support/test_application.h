// The one application object of a Qt test program, on the offscreen platform unless the caller
// chose another.
#pragma once

#include "platform/qt/application.h"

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

}  // namespace ovtest
