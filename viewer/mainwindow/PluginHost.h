// What the main window asks of the plug-in host. The plug-in list is the window's own: the host
// fills it once at construction and empties it at shutdown. Entry i serves processing mode i + 6.
#pragma once

#include "viewer/pluginhost/PluginEntry.h"

#include <vector>

class PluginHost {
public:
    virtual ~PluginHost() = default;

    // Loads every accepted library of the plug-in folder, in order, appending one entry each.
    virtual void load(std::vector<PluginEntry>& plugins) = 0;
    // Frees the libraries in load order and clears the list; each writes its settings section.
    virtual void unload(std::vector<PluginEntry>& plugins) = 0;
};
