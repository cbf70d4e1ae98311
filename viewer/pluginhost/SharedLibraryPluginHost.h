// The plug-in host: every library of the plug-in folder beside the program that carries the
// plug-in interface ("include/ov/plugin_interface.h") becomes a processing mode from 6 up, with
// an entry of the processing menu, and stays loaded until the shutdown unloads it.
#pragma once

#include "viewer/mainwindow/PluginHost.h"

#include <string>

class SharedLibraryPluginHost final : public PluginHost {
public:
    // folder: the plug-in folder, with its trailing '/'.
    explicit SharedLibraryPluginHost(std::string folder);

    // The folder "plugins/" beside the running program; empty (no plug-ins) when the program's
    // folder is unknown.
    static std::string programPluginFolder();

    // Lists the ".so" files of the folder by name without regard to letter case and examines
    // each in turn: a library that others could have changed is skipped without being loaded,
    // and one that does not load, lacks OvPluginAppName or OvPluginInfo, or names another program
    // is unloaded and skipped, each with a line on stderr. Each accepted one is appended to
    // plugins and to the processing menu: caption its name, "Tag" its mode number, short-cut
    // Shift+6 to Shift+9 for the first four (later ones have none), matched on the key's place
    // whatever the keyboard layout.
    void load(std::vector<PluginEntry>& plugins, QMenu& processings, const SelectMode& select) override;
    // Unloads the libraries in load order, then clears the list.
    void unload(std::vector<PluginEntry>& plugins) override;

    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
};
