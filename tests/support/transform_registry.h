// The network video transform registered as the installer registers it, in a registry file of
// the test's own.
#pragma once

#include "platform/com/com.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>

namespace ovtest {

// Points OV_REGISTRY_FILE at "registry.reg" in folder and registers the transform library
// there; the caller unsets the variable when done.
inline void RegisterTransform(const std::string& folder, const char* library) {
    setenv("OV_REGISTRY_FILE", (folder + "/registry.reg").c_str(), 1);
    void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto registerServer = reinterpret_cast<platform::com::ServerFunction>(dlsym(handle, "DllRegisterServer"));
    ASSERT_NE(registerServer, nullptr) << dlerror();
    ASSERT_EQ(registerServer(), platform::com::S_OK);
}

}  // namespace ovtest
