// The host's record of an accepted plug-in.
#pragma once

#include "include/ov/plugin_interface.h"

#include <string>

struct PluginEntry {
    std::string fileName;
    void* module = nullptr;
    OvPluginFunctionFn function = nullptr;
    PluginDescription description{};  // filled by the library; its texts stay the library's
};
