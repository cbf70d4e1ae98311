// ov_regsvr [-u] LIBRARY: loads a component library and runs its DllRegisterServer (or, with
// -u, its DllUnregisterServer) against the registry file of this program folder.
#include "platform/com/com.h"
#include "platform/com/registry.h"
#include "platform/paths/own_file.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    const bool unregister = argc == 3 && std::strcmp(argv[1], "-u") == 0;
    if (argc != 2 && !unregister) {
        std::fprintf(stderr, "usage: ov_regsvr [-u] LIBRARY\n");
        return 2;
    }
    const char* library = argv[argc - 1];
    std::string load = library;
    if (!unregister) {
        // The viewer loads what is registered: only a library that nobody but the user or root can
        // change, checked before it loads here (its constructors run at loading).
        std::string real;
        if (const std::string why = platform::UntrustedLibraryReason(library, real); !why.empty()) {
            std::fprintf(stderr, "ov_regsvr: refused %s: %s\n", library, why.c_str());
            return 1;
        }
        load = real;
    }
    void* handle = dlopen(load.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "ov_regsvr: cannot load %s: %s\n", library, dlerror());
        return 1;
    }
    const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    auto function = reinterpret_cast<platform::com::ServerFunction>(dlsym(handle, entry));
    if (function == nullptr) {
        std::fprintf(stderr, "ov_regsvr: %s has no %s\n", library, entry);
        return 1;
    }
    const platform::com::HRESULT hr = function();
    if (platform::com::Failed(hr)) {
        std::fprintf(stderr, "ov_regsvr: %s failed (0x%08X) for %s\n", entry, static_cast<unsigned>(hr),
                     platform::com::Registry::DefaultPath().c_str());
        return 1;
    }
    std::printf("ov_regsvr: %s %s in %s\n", library, unregister ? "unregistered" : "registered",
                platform::com::Registry::DefaultPath().c_str());
    return 0;
}
