// A fresh folder under /tmp for one test, removed with everything in it afterwards (by the
// test's leftover guard when the test is interrupted).
#pragma once

#include "tests/support/leftover_guard.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

struct TempFolder {
    std::string path;  // with a trailing '/'

    TempFolder() {
        const std::string made = ovtest::MakeTempFolder("/tmp/ov-profile-XXXXXX");
        path = made.empty() ? std::string() : made + "/";
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
};

inline std::string ReadBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Names of the entries of a folder, to see that nothing was left behind.
inline std::size_t EntryCount(const std::string& folder) {
    std::size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++n;
    }
    return n;
}
