// The one place where the main window and its collaborators are made. Each part that comes
// into the program replaces its empty implementation here.
#pragma once

#include "viewer/app/command_line.h"
#include "viewer/mainwindow/collaborators.h"

#include <memory>

class TFMain;
class TOvSettings;

// The network client, capture object, plug-in host, command server and statistics window, in
// the order the program makes them; the settings live longer than each of them.
MainWindowCollaborators createCollaborators(TOvSettings& settings, const ProgramOptions& options);

// The main window with its collaborators, then its navigator (over the client area, in its
// bottom-right corner) and its on-screen label (a child of the window, placed above its status
// bar).
std::unique_ptr<TFMain> createMainWindow(TOvSettings& settings, const ProgramOptions& options);
