// The plug-in folder and its libraries, free of the window toolkit: the listing, the acceptance
// rule and the binding of the four functions by name.
#pragma once

#include "viewer/pluginhost/PluginEntry.h"

#include <string>
#include <vector>

// Names of the regular files of folder (or links to one) ending in ".so", sorted by name without
// regard to letter case (a to z), ties by their bytes. No folder: an empty list.
std::vector<std::string> listPluginFiles(const std::string& folder);

// The name check of a plug-in: its answer, upper-cased (a to z only), is exactly "OVELIO". A null
// answer fails; the text is never read past its seventh byte.
bool isOvelioName(const char* appName);

// Refuses, without loading it, a library that others could have changed: folder itself must be
// owned by the user or root and writable by neither group nor others, and folder + fileName with
// its links resolved must be trusted as code ("platform/paths/own_file.h": the file, every
// folder above it and every folder its name passes through). Otherwise loads the file that was
// checked (LoadTrustedLibrary) and accepts it when it exports
// OvPluginAppName answering the plug-in name and OvPluginInfo; fills entry (OvPluginInfo called
// once, on entry.description) and returns true. Otherwise the library is unloaded (or was never
// loaded), entry is left as it was, reason says why, and the result is false.
bool loadPlugin(const std::string& folder, const std::string& fileName, PluginEntry& entry, std::string& reason);

// Unloads an accepted library; false with reason when the loader refuses.
bool unloadPlugin(PluginEntry& entry, std::string& reason);
