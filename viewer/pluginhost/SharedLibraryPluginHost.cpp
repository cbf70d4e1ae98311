/*
 * Turns each library accepted by loadPlugin into a menu action and a PluginEntry: load walks the
 * folder listing in order and numbers accepted plug-ins from 6 in acceptance order, so skipped
 * files leave no gaps, and unload releases them all before emptying the list.
 */
#include "viewer/pluginhost/SharedLibraryPluginHost.h"

#include "platform/paths/program_folder.h"
#include "viewer/mainwindow/main_menu.h"
#include "viewer/mainwindow/menu_checks.h"
#include "viewer/pluginhost/plugin_library.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QWidget>

#include <iostream>
#include <utility>

namespace {

constexpr int kFirstPluginMode = 6;
constexpr int kLastModeWithShortcut = 9;  // Shift+9: the digit keys end there

// The processing entry of an accepted plug-in, last in the menu.
void addProcessingEntry(QMenu& processings, const PluginEntry& entry, int mode, const PluginHost::SelectMode& select) {
    const char* name = entry.description.name;
    // A null name from the library gives an empty caption.
    auto* item = new QAction(QString::fromUtf8(name != nullptr ? name : ""), &processings);
    item->setProperty(kTagProperty, mode);
    setMenuItemOwner(item, MenuItemOwner::PlugIns);
    item->setCheckable(true);
    // Modes 6 to 9 get Shift plus that digit; mode 10 and later get none.
    if (mode <= kLastModeWithShortcut)
        item->setShortcut(QKeySequence(QKeyCombination(Qt::ShiftModifier, static_cast<Qt::Key>(Qt::Key_0 + mode))));
    // The action is the connection's context, so the slot goes when the action does; an empty
    // select is not called.
    QObject::connect(item, &QAction::triggered, item, [select, item] {
        if (select) select(item);
    });
    processings.addAction(item);
}

}  // namespace

SharedLibraryPluginHost::SharedLibraryPluginHost(std::string folder) : folder_(std::move(folder)) {}

std::string SharedLibraryPluginHost::programPluginFolder() {
    const std::string program = platform::ProgramFolder();
    return program.empty() ? std::string() : program + "plugins/";
}

void SharedLibraryPluginHost::load(std::vector<PluginEntry>& plugins, QMenu& processings, const SelectMode& select) {
    if (folder_.empty()) return;
    for (const std::string& fileName : listPluginFiles(folder_)) {
        PluginEntry entry;
        std::string reason;
        if (!loadPlugin(folder_, fileName, entry, reason)) {
            std::cerr << "plug-in skipped: " << reason << '\n';
            continue;
        }
        // Counted before the append: with two accepted already, this one is mode 8.
        const int mode = kFirstPluginMode + static_cast<int>(plugins.size());
        try {
            plugins.reserve(plugins.size() + 1);  // the append below cannot fail once the item exists
            addProcessingEntry(processings, entry, mode, select);
        } catch (...) {
            std::cerr << "plug-in skipped: " << folder_ << fileName << ": no room for its entry\n";
            // The library is unloaded so that a plug-in without a menu entry is never kept loaded.
            unloadPlugin(entry, reason);
            continue;
        }
        plugins.push_back(std::move(entry));
    }
}

void SharedLibraryPluginHost::unload(std::vector<PluginEntry>& plugins) {
    for (PluginEntry& entry : plugins) {
        // The name is copied because unloadPlugin resets the entry, emptying its fileName.
        const std::string fileName = entry.fileName;
        std::string reason;
        if (!unloadPlugin(entry, reason)) std::cerr << "plug-in " << fileName << " not unloaded: " << reason << '\n';
    }
    plugins.clear();
}
