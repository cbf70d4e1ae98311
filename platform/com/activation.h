// Creating a component object from the registry: ProgID -> CurVer -> CLSID ->
// InprocServer32 (the library's absolute path) -> check and load the library ->
// DllGetClassObject -> IClassFactory::CreateInstance. Libraries stay loaded for the rest of the
// process.
#pragma once

#include "platform/com/com.h"
#include "platform/com/registry.h"

#include <string>
#include <string_view>

namespace platform::com {

// Creates the class that progId names and asks it for iid. REGDB_E_CLASSNOTREG when the
// registry lacks a step, CO_E_DLLNOTFOUND when the library cannot be loaded or is refused
// unloaded (with its links resolved, it or a folder above it is not owned by the user or root, or
// is writable by group or others: "platform/paths/own_file.h"), CO_E_ERRORINDLL when it has no
// DllGetClassObject, else the factory's answer. `detail`, when given, receives a sentence for the
// developer on failure (the loader's message or the refusal's reason included).
HRESULT CreateInstanceFromProgID(const Registry& registry, std::string_view progId, const GUID& iid, void** object,
                                 std::string* detail = nullptr);

// The video transform of the network player: the ProgID in the value "VideoFilterProgID" of
// the player's key, else (missing, or naming no creatable class) "QNRClientVideoFilter.Transform".
inline constexpr const char* kMediaPlayerKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\DIDEDI\\CLIENT\\MEDIAPLAYER";
inline constexpr const char* kVideoFilterProgIDValue = "VideoFilterProgID";
inline constexpr const char* kDefaultVideoFilterProgID = "QNRClientVideoFilter.Transform";

HRESULT CreateVideoFilter(const Registry& registry, const GUID& iid, void** object, std::string* detail = nullptr);

}  // namespace platform::com
