// Identity of the client video transform as it registers itself.
#pragma once

#include "platform/com/com.h"

namespace videotransform {

// Identifiers under which the transform registers its class, its application and its type library.
inline constexpr platform::com::GUID CLSID_Transform{
    0xD061F922, 0xE690, 0x4632, {0x9A, 0x71, 0x79, 0xE9, 0xF9, 0x8E, 0xFF, 0x2A}};
inline constexpr platform::com::GUID APPID_QNRClientVideoFilter{
    0xD90D7DAF, 0x60C8, 0x4985, {0xB8, 0x99, 0x1B, 0x86, 0xDB, 0x13, 0xA3, 0x63}};
// kTypeLibValue spells this same GUID as text, so a change here must be made there too.
inline constexpr platform::com::GUID LIBID_QNRClientVideoFilterLib{
    0x23B5F4ED, 0x94B6, 0x45CA, {0x88, 0xAB, 0x03, 0xA9, 0x1D, 0x4D, 0x6B, 0x37}};

inline constexpr const char* kClassDescription = "Transform Class";
inline constexpr const char* kProgID = "QNRClientVideoFilter.Transform.1";
// This is the versioned ProgID without its ".1" suffix.
inline constexpr const char* kVersionIndependentProgID = "QNRClientVideoFilter.Transform";
inline constexpr const char* kAppIDName = "QNRClientVideoFilter";
inline constexpr const char* kModuleEntry = "QNRClientVideoFilter.DLL";
// This is the COM threading-model value: the class may be created in both single-threaded and
// multithreaded apartments.
inline constexpr const char* kThreadingModel = "Both";
// The class entry's TypeLib value, spelled as the type library declares it.
inline constexpr const char* kTypeLibValue = "{23B5F4ED-94B6-45ca-88AB-03A91D4D6B37}";
inline constexpr const char* kTypeLibName = "QNRClientVideoFilterLib";
// Two-part version of the type library entry.
inline constexpr const char* kTypeLibVersion = "1.0";
inline constexpr const char* kTypeLibHelpString = "QNRClientVideoFilter 1.0 Type Library";
inline constexpr int kTypeLibLocale = 1033;
inline constexpr const char* kProjectName = "QNRClientVideoFilter";  // string resource 100
// Four-part file version, kept apart from the type library's two-part kTypeLibVersion.
inline constexpr const char* kFileVersion = "1.0.0.1";
inline constexpr const char* kFileDescription = "Custom client video filter for UMediaPlayer";

}  // namespace videotransform
