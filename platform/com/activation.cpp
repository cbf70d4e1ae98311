/*
 * Turns a ProgID into a live object by following registry keys to a CLSID and an absolute library
 * path, checking that library before loading it, and asking its exported DllGetClassObject for a
 * class factory. loadLibrary caches handles by resolved path behind a mutex, so LoadTrustedLibrary
 * runs once per path and later requests reuse the handle. The path check in
 * CreateInstanceFromProgID still runs on every call. CreateVideoFilter tries the configured ProgID
 * first and then falls back to a fixed default.
 */
#include "platform/com/activation.h"

#include "platform/paths/own_file.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

namespace platform::com {

namespace {

// Writes the failure sentence only when the caller asked for one.
void say(std::string* detail, std::string text) {
    if (detail != nullptr) *detail = std::move(text);
}

// Loaded libraries by path; never unloaded, as a server may still hold live objects. Loaded as
// checked: the file that the check saw is the one that loads.
void* loadLibrary(const std::string& path, std::string* detail) {
    static std::mutex mutex;
    static std::map<std::string, void*> loaded;
    std::lock_guard<std::mutex> lock(mutex);
    // A cached handle is returned without a second load. Only successful loads are cached, so a
    // refused path is tried again on the next call.
    if (auto it = loaded.find(path); it != loaded.end()) return it->second;
    void* handle = nullptr;
    std::string why;
    const platform::LibraryLoad load = platform::LoadTrustedLibrary(path, handle, why);
    if (load == platform::LibraryLoad::Loaded) {
        loaded.emplace(path, handle);
        return handle;
    }
    say(detail, (load == platform::LibraryLoad::Refused ? "refused " : "cannot load ") + path + ": " + why);
    return nullptr;
}

}  // namespace

HRESULT CreateInstanceFromProgID(const Registry& registry, std::string_view progId, const GUID& iid, void** object,
                                 std::string* detail) {
    // Cleared first, so every failure before the factory is asked leaves *object null.
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    const std::string root = std::string(kClassesRoot) + "\\";
    std::string name(progId);
    if (name.empty() || !registry.KeyExists(root + name)) {
        say(detail, "ProgID \"" + name + "\" is not registered");
        return REGDB_E_CLASSNOTREG;
    }
    // A non-empty CurVer redirects once to the versioned ProgID, so "App.Doc" with CurVer
    // "App.Doc.2" reads "App.Doc.2\CLSID"; a CurVer under that name is not followed.
    if (auto current = registry.Value(root + name + "\\CurVer"); current && !current->empty()) name = *current;
    const auto clsidText = registry.Value(root + name + "\\CLSID");
    if (!clsidText) {
        say(detail, "ProgID \"" + name + "\" names no class");
        return REGDB_E_CLASSNOTREG;
    }
    const auto clsid = GuidFromString(*clsidText);
    if (!clsid) {
        say(detail, "ProgID \"" + name + "\" has a malformed CLSID " + *clsidText);
        return CO_E_CLASSSTRING;
    }
    // The CLSID is rewritten by GuidToString in upper case with braces before the key is built;
    // key lookups ignore case in any event.
    const auto module = registry.Value(root + "CLSID\\" + GuidToString(*clsid) + "\\InprocServer32");
    if (!module || module->empty()) {
        say(detail, "class " + *clsidText + " has no library");
        return REGDB_E_CLASSNOTREG;
    }
    if (module->front() != '/') {
        // A relative name would be searched along the loader's path: only a full path is loaded.
        say(detail, "class " + *clsidText + " names a library without a full path: " + *module);
        return CO_E_DLLNOTFOUND;
    }
    // Its constructors run as it loads: a library that others could have changed is not loaded,
    // nor one whose name cannot be followed to check it. One that is gone is only missing.
    std::string real;
    platform::LibraryFault fault = platform::LibraryFault::None;
    // real receives the resolved path that passed the check, and that path, not module, is the one
    // loaded.
    if (const std::string why = platform::UntrustedLibraryReason(*module, real, fault); !why.empty()) {
        const std::string named = "class " + *clsidText + " names a library that ";
        if (fault == platform::LibraryFault::Missing)
            say(detail, named + "is missing: " + *module);
        else if (fault == platform::LibraryFault::Unresolvable)
            say(detail, named + "cannot be checked, refused: " + *module + ": " + why);
        else
            say(detail, named + "others could have changed, refused: " + *module + ": " + why);
        return CO_E_DLLNOTFOUND;
    }
    void* library = loadLibrary(real, detail);
    if (library == nullptr) return CO_E_DLLNOTFOUND;
    auto getClassObject = reinterpret_cast<GetClassObjectFunction>(dlsym(library, "DllGetClassObject"));
    if (getClassObject == nullptr) {
        say(detail, *module + " has no DllGetClassObject");
        return CO_E_ERRORINDLL;
    }
    IClassFactory* factory = nullptr;
    // A failing result is returned as it stands; a success that gives no factory becomes
    // E_UNEXPECTED.
    HRESULT hr = getClassObject(&*clsid, &IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (Failed(hr) || factory == nullptr) {
        say(detail, *module + " gives no class factory for " + *clsidText);
        return Failed(hr) ? hr : E_UNEXPECTED;
    }
    hr = factory->CreateInstance(nullptr, iid, object);
    // The factory reference from DllGetClassObject is released whether or not CreateInstance
    // succeeded.
    factory->Release();
    if (Failed(hr)) say(detail, "the class factory of " + *clsidText + " refused the object");
    return hr;
}

// Any failure of the configured ProgID falls through to the default. detail is overwritten only by
// a later failure, so after a successful fallback it can still hold the configured ProgID's
// reason.
HRESULT CreateVideoFilter(const Registry& registry, const GUID& iid, void** object, std::string* detail) {
    if (auto chosen = registry.Value(kMediaPlayerKey, kVideoFilterProgIDValue); chosen && !chosen->empty()) {
        const HRESULT hr = CreateInstanceFromProgID(registry, *chosen, iid, object, detail);
        if (Succeeded(hr)) return hr;
    }
    return CreateInstanceFromProgID(registry, kDefaultVideoFilterProgID, iid, object, detail);
}

}  // namespace platform::com
