/*
 * Finds, checks, loads and releases plug-in libraries: listPluginFiles gives the candidate names
 * in a fixed order, loadPlugin checks the folder before the loader sees the file, then binds the
 * exported functions through dlsym and keeps the library only when the name check passes, and
 * unloadPlugin clears the record before releasing it.
 */
#include "viewer/pluginhost/plugin_library.h"

#include "platform/paths/own_file.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool lessIgnoringCase(const std::string& a, const std::string& b) {
    const auto lowerLess = [](char x, char y) {
        return static_cast<unsigned char>(lowerAscii(x)) < static_cast<unsigned char>(lowerAscii(y));
    };
    // Case-blind order comes first; names equal but for case fall back to byte order, so "A.so"
    // sorts before "a.so" and the order is total.
    if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), lowerLess)) return true;
    if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), lowerLess)) return false;
    return a < b;
}

// Why the plug-in folder (where the library's name lies, a link perhaps) must not be trusted, or
// empty: it must be changeable by the user or root only.
std::string untrustedFolder(const std::string& folder) {
    std::string named = folder;
    while (named.size() > 1 && named.back() == '/') named.pop_back();
    struct stat st {};
    // stat follows a link, so the folder a linked name leads to is the one examined.
    if (stat(named.c_str(), &st) != 0) return "the folder " + named + " cannot be examined: " + std::strerror(errno);
    if (const std::string why = platform::NotPrivateReason(st, platform::TrustedOwner::UserOrRoot); !why.empty())
        return "the folder " + named + " " + why;
    return {};
}

template <typename F>
F lookUp(void* module, const char* name) {
    // dlsym gives null for a name the library does not export.
    return reinterpret_cast<F>(dlsym(module, name));
}

}  // namespace

std::vector<std::string> listPluginFiles(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code error;
    fs::directory_iterator it(fs::path(folder), error);
    // A folder that cannot be opened gives an empty list.
    if (error) return names;
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        // An error mid-listing keeps the names gathered so far.
        if (error) break;
        const std::string name = it->path().filename().string();
        // A bare ".so" of three bytes is no library name.
        if (name.size() <= 3 || name.compare(name.size() - 3, 3, ".so") != 0) continue;
        // Only files (a link to one included): opening a pipe or a device would block or worse.
        std::error_code kind;
        if (!it->is_regular_file(kind)) continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end(), lessIgnoringCase);
    return names;
}

bool isOvelioName(const char* appName) {
    static constexpr char kName[] = "OVELIO";
    if (appName == nullptr) return false;
    // The loop stops at the first mismatch, so a shorter answer fails at its own zero byte and a
    // longer one at the seventh byte; "Ovelio" matches.
    for (std::size_t i = 0; i < sizeof kName; ++i)  // the terminating zero included
        if (upperAscii(appName[i]) != kName[i]) return false;
    return true;
}

bool loadPlugin(const std::string& folder, const std::string& fileName, PluginEntry& entry, std::string& reason) {
    const std::string path = folder + fileName;
    // Checked before loading: a library's constructors run as it loads, before any refusal.
    if (const std::string why = untrustedFolder(folder); !why.empty()) {
        reason = path + ": " + why;
        return false;
    }
    void* module = nullptr;
    std::string refusal;
    if (platform::LoadTrustedLibrary(path, module, refusal) != platform::LibraryLoad::Loaded) {
        reason = path + ": " + refusal;
        return false;
    }
    // Every refusal after loading unloads the library; a failure to unload is not reported.
    const auto refuse = [&](std::string why) {
        reason = path + ": " + std::move(why);
        std::string ignored;
        platform::UnloadTrustedLibrary(module, ignored);
        return false;
    };

    // Nothing the library answers is trusted before it is checked, and nothing it throws
    // goes further than its own examination.
    PluginEntry accepted;
    // The entry is built in a local record, so the caller's entry stays untouched on any refusal.
    try {
        const auto appName = lookUp<OvPluginAppNameFn>(module, "OvPluginAppName");
        if (appName == nullptr) return refuse("no OvPluginAppName");
        if (!isOvelioName(appName())) return refuse("OvPluginAppName does not answer \"Ovelio\"");
        const auto info = lookUp<OvPluginInfoFn>(module, "OvPluginInfo");
        if (info == nullptr) return refuse("no OvPluginInfo");
        accepted.fileName = fileName;
        accepted.module = module;
        info(&accepted.description);
        accepted.function = lookUp<OvPluginFunctionFn>(module, "OvPluginFunction");
        accepted.dialog = lookUp<OvPluginDialogFn>(module, "OvPluginDialog");
    } catch (...) {
        return refuse("an exception while it was examined");
    }
    entry = std::move(accepted);
    return true;
}

bool unloadPlugin(PluginEntry& entry, std::string& reason) {
    if (entry.module == nullptr) return true;
    void* module = entry.module;
    // The record is emptied before unloading, so it no longer names the module even when the
    // loader refuses.
    entry = PluginEntry{};
    return platform::UnloadTrustedLibrary(module, reason);
}
