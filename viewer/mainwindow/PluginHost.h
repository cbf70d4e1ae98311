// What the main window asks of the plug-in host. The plug-in list is the window's own: the host
// fills it once at construction and empties it at shutdown. Entry i serves processing mode i + 6.
#pragma once

#include "viewer/pluginhost/PluginEntry.h"

#include <functional>
#include <vector>

class QAction;
class QMenu;

class PluginHost {
public:
    // What choosing a processing entry does: the main window's fTraitement with that entry.
    using SelectMode = std::function<void(QAction* item)>;

    virtual ~PluginHost() = default;

    // Loads every accepted library of the plug-in folder, in order, appending one entry each and
    // one item to the end of the processing menu, whose "Tag" is the entry's mode number and
    // whose choice calls select.
    virtual void load(std::vector<PluginEntry>& plugins, QMenu& processings, const SelectMode& select) = 0;
    // Frees the libraries in load order and clears the list; each writes its settings section.
    virtual void unload(std::vector<PluginEntry>& plugins) = 0;
};
