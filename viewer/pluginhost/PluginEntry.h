// The host's record of an accepted plug-in, one per processing mode from 6 up, in load order.
#pragma once

#include "include/ov/plugin_interface.h"

#include <string>

struct PluginEntry {
    std::string fileName;                   // as the folder listing gave it; kept, never read
    void* module = nullptr;                 // the handle that loading the library returned
    OvPluginFunctionFn function = nullptr;  // null: the mode shows the frame unprocessed
    // Filled in place by the library's OvPluginInfo; the texts stay the library's.
    PluginDescription description{};
    OvPluginDialogFn dialog = nullptr;  // null: F8 opens nothing in this mode
};
