// A component library that shows whether its code ran: as it loads, it appends a line to the file
// named by OV_TEST_LIBRARY_RAN, if set (built with TEST_QUIET, it does not). It makes no class;
// its registration entries succeed without writing anything.
#include "platform/com/com.h"

#include <cstdio>
#include <cstdlib>

#define TEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace com = platform::com;

namespace {

#ifndef TEST_QUIET
__attribute__((constructor)) void Loaded() {
    const char* ran = std::getenv("OV_TEST_LIBRARY_RAN");
    if (ran == nullptr || *ran == '\0') return;
    if (std::FILE* file = std::fopen(ran, "a")) {
        std::fputs("marker component loaded\n", file);
        std::fclose(file);
    }
}
#endif

}  // namespace

TEST_EXPORT com::HRESULT DllGetClassObject(const com::GUID*, const com::GUID*, void** object) {
    if (object != nullptr) *object = nullptr;
    return com::CLASS_E_CLASSNOTAVAILABLE;
}

TEST_EXPORT com::HRESULT DllRegisterServer() { return com::S_OK; }

TEST_EXPORT com::HRESULT DllUnregisterServer() { return com::S_OK; }
