// Plug-in folders for the host's tests: the test libraries built beside the tests, copied under
// the names a test chooses into a fresh folder, and whether the loader still holds a library.
#pragma once

#include "tests/platform/profile/temp_folder.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>

namespace pluginhosttest {

// Folder of the built test libraries libtest_<variant>.so, and the program's plug-in folder.
inline const std::string kBuiltTestPlugins = OV_TEST_PLUGIN_BUILD_DIR;
inline const std::string kProgramPlugins = OV_PROGRAM_PLUGIN_DIR;

// Copies the test library of that variant into folder under name.
inline void CopyVariant(const std::string& variant, const std::string& folder, const std::string& name) {
    std::filesystem::copy_file(kBuiltTestPlugins + "libtest_" + variant + ".so", folder + name,
                               std::filesystem::copy_options::overwrite_existing);
}

// Whether the library at path is loaded in the process now (asked without loading it).
inline bool IsLoaded(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return false;
    dlclose(handle);  // the look-up took a reference of its own
    return true;
}

template <typename F>
F Symbol(void* module, const char* name) {
    return reinterpret_cast<F>(dlsym(module, name));
}

}  // namespace pluginhosttest
