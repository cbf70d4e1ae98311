// Where the running program lives: settings, plug-ins and data folders sit beside it.
#pragma once

#include <string>

namespace platform {

// Folder of the running executable, with a trailing '/'; empty when it cannot be found.
std::string ProgramFolder();

}  // namespace platform
