// The library's entries: the class object, the unload check and self-registration into the
// component registry (platform/com/registry.h).
#include "videotransform/Transform.h"
#include "videotransform/identity.h"

#include "platform/com/registry.h"

#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#include <string>

namespace com = platform::com;
using namespace videotransform;

// C linkage and default visibility keep the entries under their plain names, as dlsym in ov_regsvr
// looks them up.
#define OV_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Static: never deleted, so its AddRef and Release count server locks instead of its lifetime.
TransformFactory g_factory;

// Full path of this library file.
std::string modulePath() {
    // dladdr on a function inside this library yields the file it was loaded from; realpath turns
    // it into an absolute path, and either failure returns empty.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&modulePath), &info) == 0 || info.dli_fname == nullptr) return {};
    char resolved[PATH_MAX];
    if (realpath(info.dli_fname, resolved) == nullptr) return {};
    return resolved;
}

// Registry keys are separated by backslashes, under the classes root.
std::string classesKey(const std::string& sub) { return std::string(com::kClassesRoot) + "\\" + sub; }

const std::string kAppID = com::GuidToString(APPID_QNRClientVideoFilter);
const std::string kClsid = com::GuidToString(CLSID_Transform);
const std::string kLibid = com::GuidToString(LIBID_QNRClientVideoFilterLib);

// Used before registering too, so subkeys left from an earlier registration do not survive.
void removeClassEntries(com::Registry& r) {
    r.DeleteTree(classesKey(kProgID));
    r.DeleteTree(classesKey(kVersionIndependentProgID));
    r.DeleteTree(classesKey("CLSID\\" + kClsid));
}

// Only this version's subkey goes; the library key is deleted only once no other version remains
// under it.
void removeTypeLib(com::Registry& r) {
    const std::string key = classesKey("TypeLib\\" + kLibid);
    r.DeleteTree(key + "\\" + kTypeLibVersion);
    if (!r.HasSubkeys(key)) r.DeleteTree(key);
}

void removeAppIdEntries(com::Registry& r) {
    r.DeleteTree(classesKey("AppID\\" + kAppID));
    r.DeleteTree(classesKey(std::string("AppID\\") + kModuleEntry));
}

}  // namespace

OV_EXPORT com::HRESULT DllGetClassObject(const com::GUID* clsid, const com::GUID* iid, void** object) {
    if (clsid == nullptr || iid == nullptr || object == nullptr) return com::E_POINTER;
    *object = nullptr;
    // Any other class is refused; object stays null on every failure.
    if (!(*clsid == CLSID_Transform)) return com::CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(*iid, object);
}

// S_FALSE while any Transform lives or the factory holds any reference or lock.
OV_EXPORT com::HRESULT DllCanUnloadNow() {
    return g_objectCount.load() == 0 && g_lockCount.load() == 0 ? com::S_OK : com::S_FALSE;
}

OV_EXPORT com::HRESULT DllRegisterServer() {
    const std::string module = modulePath();
    // Without its own path the class cannot be registered, as InprocServer32 and the type library
    // point at it.
    if (module.empty()) return com::E_UNEXPECTED;
    const bool ok = com::Registry::Update(com::Registry::DefaultPath(), [&](com::Registry& r) {
        // AppID entries.
        r.SetValue(classesKey("AppID\\" + kAppID), "", kAppIDName);
        r.SetValue(classesKey(std::string("AppID\\") + kModuleEntry), "AppID", kAppID);
        // Class entries; older contents of the class key go first.
        removeClassEntries(r);
        r.SetValue(classesKey(kProgID), "", kClassDescription);
        r.SetValue(classesKey(std::string(kProgID) + "\\CLSID"), "", kClsid);
        r.SetValue(classesKey(kVersionIndependentProgID), "", kClassDescription);
        r.SetValue(classesKey(std::string(kVersionIndependentProgID) + "\\CLSID"), "", kClsid);
        r.SetValue(classesKey(std::string(kVersionIndependentProgID) + "\\CurVer"), "", kProgID);
        const std::string cls = classesKey("CLSID\\" + kClsid);
        r.SetValue(cls, "", kClassDescription);
        r.SetValue(cls, "AppID", kAppID);
        r.SetValue(cls + "\\ProgID", "", kProgID);
        r.SetValue(cls + "\\VersionIndependentProgID", "", kVersionIndependentProgID);
        r.SetValue(cls + "\\InprocServer32", "", module);
        r.SetValue(cls + "\\InprocServer32", "ThreadingModel", kThreadingModel);
        r.SetValue(cls + "\\TypeLib", "", kTypeLibValue);
        // The type library: it describes the class only; its resource is 1 of this library.
        const std::string lib = classesKey("TypeLib\\" + kLibid + "\\" + kTypeLibVersion);
        r.SetValue(lib, "", kTypeLibHelpString);
        r.SetValue(lib + "\\FLAGS", "", "0");
        r.SetValue(lib + "\\0\\linux64", "", module);
        // The folder part of the path; realpath returns an absolute path, so a '/' is always
        // found.
        r.SetValue(lib + "\\HELPDIR", "", module.substr(0, module.rfind('/')));
        return true;
    });
    return ok ? com::S_OK : com::REGDB_E_WRITEREGDB;
}

OV_EXPORT com::HRESULT DllUnregisterServer() {
    // Removes by identifiers only, so it works wherever the library file now lies.
    const bool ok = com::Registry::Update(com::Registry::DefaultPath(), [](com::Registry& r) {
        removeClassEntries(r);
        removeTypeLib(r);
        removeAppIdEntries(r);
        return true;
    });
    return ok ? com::S_OK : com::REGDB_E_WRITEREGDB;
}
