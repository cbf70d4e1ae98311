// The program entry of the viewer: command line, single instance, splash window, creation of
// the windows, message loop, and the teardown in an order that keeps "Ovelio.ini" safe.
#pragma once

#include "viewer/app/command_line.h"

#include <memory>

class TFMain;
class TOvSettings;

namespace platform {
class NamedMutex;
}

// Whole run of the program; returns its exit code (1 after a normal end).
int OvelioMain(int argc, char** argv);

// The teardown after the message loop: the network client goes, the main window's shutdown
// work runs (first write of the settings), the main window and the settings object are
// deleted (second write), and only then is the mutex released. Returns the exit code: 1 when
// a main window existed, else 0.
int TerminerProgramme(std::unique_ptr<TFMain>& main, std::unique_ptr<TOvSettings>& settings,
                      platform::NamedMutex& mutex);
