// The frame memories that the tests' viewers leave in /dev/shm: found by the start of their names,
// and removed where a killed viewer could not remove its own.
#pragma once

#include <dirent.h>
#include <sys/mman.h>

#include <cstring>
#include <string>
#include <vector>

namespace ovtest {

// The names in /dev/shm that begin with `start`.
inline std::vector<std::string> FrameMemoryNames(const std::string& start) {
    std::vector<std::string> found;
    if (DIR* folder = opendir("/dev/shm")) {
        while (const dirent* entry = readdir(folder))
            if (std::strncmp(entry->d_name, start.c_str(), start.size()) == 0) found.push_back(entry->d_name);
        closedir(folder);
    }
    return found;
}

// Removes the frame memories whose names begin with `start`.
inline void RemoveFrameMemories(const std::string& start) {
    for (const std::string& name : FrameMemoryNames(start)) shm_unlink(("/" + name).c_str());
}

}  // namespace ovtest
