// A scratch folder of the fuzz target's own in memory (no disk flush), removed when the run ends.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// "<base>/ov-fuzz-<name>-<pid>/", made at the first call; a target gives the same name each time.
inline const std::string& FuzzFolder(const char* name) {
    // Never destroyed: the removal at exit runs after the static objects are gone.
    static const std::string* const folder = [name] {
        const std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
        auto* path = new std::string(base + "/ov-fuzz-" + name + "-" + std::to_string(::getpid()) + "/");
        std::filesystem::create_directories(*path);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(*folder, ignored);
        });
        return path;
    }();
    return *folder;
}
