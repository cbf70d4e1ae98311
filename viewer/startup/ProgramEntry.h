// The program entry of the viewer: command line, single instance, splash window, creation of
// the windows, message loop, and the teardown in an order that keeps "Ovelio.ini" safe.
#pragma once

#include "viewer/startup/CommandLine.h"

#include <memory>

class TFMain;
class TFAfficheur;
class TOvSettings;

namespace platform {
class NamedMutex;
}

// Program-wide values set by the entry from the command line (the remote-command server
// reads the flag and the port).
ProgramOptions& programOptions();

// The program's windows, once created.
extern TFMain* FMain;
extern TFAfficheur* FAfficheur;

// Whole run of the program; returns its exit code (1 after a normal end).
int OvelioMain(int argc, char** argv);

// The teardown after the message loop: the network client goes, the main window's shutdown
// work runs (first write of the settings), the main window and the settings object are
// deleted (second write), and only then is the mutex released. Returns the exit code: 1 when
// a main window existed, else 0.
int TerminerProgramme(std::unique_ptr<TFMain>& main, std::unique_ptr<TOvSettings>& settings,
                      platform::NamedMutex& mutex);
