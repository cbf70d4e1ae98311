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
    // The viewer loads what is registered: only a library that nobody but the user or root can
    // change, checked before it loads here (its constructors run at loading), and loaded as it was
    // checked. Unregistering asks the same: the entries to remove are the library's own to name,
    // and an untrusted one would run its code here; its entries stay, refused by the viewer too.
    void* handle = nullptr;
    std::string why;
    const platform::LibraryLoad load = platform::LoadTrustedLibrary(library, handle, why);
    if (load == platform::LibraryLoad::Refused) {
        std::fprintf(stderr, "ov_regsvr: refused %s: %s\n", library, why.c_str());
        return 1;
    }
    // A library that is gone is not refused, for nothing was there to trust: it cannot be loaded.
    if (load == platform::LibraryLoad::Failed || load == platform::LibraryLoad::Missing) {
        std::fprintf(stderr, "ov_regsvr: cannot load %s: %s\n", library, why.c_str());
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
