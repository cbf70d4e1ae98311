// Frames, folders and dialog helpers shared by the plug-in tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "plugins/common/plugin_settings.h"
#include "tests/support/leftover_guard.h"

namespace plugintest {

// A frame with its own row step (the padded frame step, or wider); padding bytes hold a marker
// that no plug-in may change.
struct Frame {
    static constexpr unsigned char kPad = 0xA5;

    Frame(int w, int h, int extraStep = 0)
        : width(w), height(h), step(static_cast<int>(((w * 24 + 31) >> 5) << 2) + extraStep),
          bytes(static_cast<std::size_t>(step) * h, kPad) {}

    unsigned char* Row(int y) { return bytes.data() + static_cast<std::size_t>(y) * step; }
    const unsigned char* Row(int y) const { return bytes.data() + static_cast<std::size_t>(y) * step; }
    unsigned char* Pixel(int x, int y) { return Row(y) + 3 * x; }
    const unsigned char* Pixel(int x, int y) const { return Row(y) + 3 * x; }

    void Fill(unsigned char b, unsigned char g, unsigned char r) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) Set(x, y, b, g, r);
    }
    void Set(int x, int y, unsigned char b, unsigned char g, unsigned char r) {
        unsigned char* p = Pixel(x, y);
        p[0] = b;
        p[1] = g;
        p[2] = r;
    }
    void Randomise(std::uint32_t seed) {
        std::mt19937 random(seed);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 3 * width; ++x) Row(y)[x] = static_cast<unsigned char>(random() & 0xFF);
    }
    // Pixel bytes only, row after row.
    std::vector<unsigned char> Pixels() const {
        std::vector<unsigned char> out;
        for (int y = 0; y < height; ++y) out.insert(out.end(), Row(y), Row(y) + 3 * width);
        return out;
    }
    bool PaddingUntouched() const {
        for (int y = 0; y < height; ++y)
            for (int x = 3 * width; x < step; ++x)
                if (Row(y)[x] != kPad) return false;
        return true;
    }

    int width, height, step;
    std::vector<unsigned char> bytes;
};

// Sizes the comparison tests run on: odd widths, padded steps, frames too small for a window.
struct Size {
    int width, height, extraStep;
};
inline const Size kSizes[] = {{1, 1, 0}, {3, 2, 0}, {4, 4, 8}, {5, 5, 0}, {17, 13, 4}, {33, 21, 12}, {64, 9, 0}, {101, 67, 20}};

// A fresh folder under /tmp that the plug-ins take for the program's folder while it lives.
struct ProgramFolder {
    std::string path;  // with a trailing '/'

    ProgramFolder() {
        const std::string made = ovtest::MakeTempFolder("/tmp/ov-plugins-XXXXXX");
        path = made.empty() ? std::string() : made + "/";
        ::setenv(ovplugin::kProgramFolderVariable, path.c_str(), 1);
    }
    ~ProgramFolder() {
        ::unsetenv(ovplugin::kProgramFolderVariable);
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    std::string Settings() const { return path + "Ovelio.ini"; }
    void Write(const std::string& name, const std::string& bytes) const {
        std::filesystem::create_directories(std::filesystem::path(path + name).parent_path());
        std::ofstream(path + name, std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(path + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(path + name); }
};

}  // namespace plugintest
