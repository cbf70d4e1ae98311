/*
 * Checks that ReadAcLineStatus reads the AC line state from a folder laid out as a power-supply
 * tree, with one subfolder per supply holding small text files such as type, online and status.
 * Each case builds its own tree under the temporary folder, reads it and removes it. By the
 * expected values, any online supply that is not a battery gives online, even beside an offline
 * mains. A discharging battery alone gives offline. Anything else gives unknown: no supply, a full
 * battery, or a mains without an online file.
 */
#include "platform/power/power_status.h"
#include "tests/support/leftover_guard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One supply: its subfolder name, and each file in it mapped to the text it holds.
struct Supply {
    std::string name;
    std::map<std::string, std::string> files;
};

// One row of the table: a label printed on failure, the supplies to create, and the expected
// platform::kAc constant.
struct Case {
    const char* what;
    std::vector<Supply> supplies;
    int expected;
};

// The root name joins the process id and the case index, so that concurrent test processes and
// successive cases get different folders. remove_all first clears any tree left with the same
// name, and watchFolder hands the root to the leftover guard.
fs::path MakeTree(const std::vector<Supply>& supplies, int index) {
    const fs::path root = fs::temp_directory_path() / ("ov-power-" + std::to_string(getpid()) + "-" + std::to_string(index));
    fs::remove_all(root);
    fs::create_directories(root);
    ovtest::Leftovers().watchFolder(root.string());
    for (const Supply& s : supplies) {
        fs::create_directories(root / s.name);
        // Each text is followed by a newline, so the reader must cope with a trailing line end to
        // match values such as "1" or "Mains".
        for (const auto& [file, text] : s.files) std::ofstream(root / s.name / file) << text << "\n";
    }
    return root;
}

TEST(PowerStatus, ReadsTheAcLineFromTheSupplies) {
    // The battery-only rows show the rule: only "Discharging" says the line is off, while "Full"
    // decides nothing and yields unknown.
    const std::vector<Case> cases = {
        {"no supply at all (a desktop)", {}, platform::kAcUnknown},
        {"mains online", {{"AC", {{"type", "Mains"}, {"online", "1"}}}}, platform::kAcOnline},
        {"mains offline", {{"AC", {{"type", "Mains"}, {"online", "0"}}}}, platform::kAcOffline},
        {"mains offline, battery discharging",
         {{"AC", {{"type", "Mains"}, {"online", "0"}}}, {"BAT0", {{"type", "Battery"}, {"status", "Discharging"}}}},
         platform::kAcOffline},
        {"mains online, battery charging",
         {{"BAT0", {{"type", "Battery"}, {"status", "Charging"}}}, {"AC", {{"type", "Mains"}, {"online", "1"}}}},
         platform::kAcOnline},
        {"usb-c supply online beside an offline mains",
         {{"AC", {{"type", "Mains"}, {"online", "0"}}}, {"ucsi", {{"type", "USB"}, {"online", "1"}}}},
         platform::kAcOnline},
        {"battery only, discharging", {{"BAT0", {{"type", "Battery"}, {"status", "Discharging"}}}}, platform::kAcOffline},
        {"battery only, full", {{"BAT0", {{"type", "Battery"}, {"status", "Full"}}}}, platform::kAcUnknown},
        {"mains without an online file", {{"AC", {{"type", "Mains"}}}}, platform::kAcUnknown},
    };
    // index numbers the trees, so no case reads a folder left by the one before it.
    int index = 0;
    for (const Case& c : cases) {
        const fs::path root = MakeTree(c.supplies, index++);
        EXPECT_EQ(platform::ReadAcLineStatus(root.string()), c.expected) << c.what;
        fs::remove_all(root);
    }
}

// A missing folder is an ordinary outcome, not an error: it reads as unknown.
TEST(PowerStatus, MissingFolderIsUnknown) {
    EXPECT_EQ(platform::ReadAcLineStatus("/nonexistent/power_supply"), platform::kAcUnknown);
}

}  // namespace
