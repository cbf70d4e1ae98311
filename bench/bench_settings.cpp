// Loading and saving the settings file against reading the same file into memory: both pass
// over the file once, so the ratio stays the same whatever the file's size.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bench/ratio.h"
#include "viewer/settings/OvSettings.h"

namespace {

// A folder under /tmp holding an "Ovelio.ini" of about `bytes` bytes: the viewer's sections
// with hand-written comment lines between them, as a long-lived, hand-edited file has.
struct SettingsFolder {
    explicit SettingsFolder(std::size_t bytes) {
        char pattern[] = "/tmp/ov-bench-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        path = made != nullptr ? std::string(made) + "/" : std::string();
        std::string comments;
        for (int i = 0; comments.size() < bytes / 3; ++i) {
            comments += "; note " + std::to_string(i) + " [ kept by hand, no key here\r\n";
        }
        std::ofstream(path + "Ovelio.ini", std::ios::binary)
            << "[Fenetre]\r\nhaut=7\r\n" << comments << "[Demarrage]\r\nparam=40\r\n" << comments
            << "[Son]\r\nRetour=1\r\n" << comments;
    }
    ~SettingsFolder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

std::string ReadWhole(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void RegisterSize(const std::string& label, std::size_t bytes) {
    auto reference = [bytes](benchmark::State& state) {
        const SettingsFolder folder(bytes);
        for (auto _ : state) benchmark::DoNotOptimize(ReadWhole(folder.path + "Ovelio.ini"));
    };
    ovbench::RegisterPair(
        "settings/load " + label,
        [bytes](benchmark::State& state) {
            const SettingsFolder folder(bytes);
            TOvSettings settings(folder.path);
            settings.Save();  // the file holds every key: later saves find nothing to change
            for (auto _ : state) {
                settings.Load();
                benchmark::DoNotOptimize(settings.window.top);
            }
        },
        reference);
    // A save with one changed value: read, merge, write beside, flush to the disk, rename.
    ovbench::RegisterPair(
        "settings/save " + label,
        [bytes](benchmark::State& state) {
            const SettingsFolder folder(bytes);
            TOvSettings settings(folder.path);
            for (auto _ : state) {
                ++settings.window.top;
                benchmark::DoNotOptimize(settings.Save());
            }
        },
        reference);
}

const bool registered = [] {
    RegisterSize("256KiB", std::size_t{1} << 18);
    RegisterSize("1MiB", std::size_t{1} << 20);
    return true;
}();

}  // namespace
