/*
 * Works out the machine's AC line status by walking each supply folder under a root directory and
 * reading its type, status and online files as single words; external supplies decide it, and a
 * battery only counts when no external supply reports.
 */
#include "platform/power/power_status.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace platform {

namespace {

// A missing or unreadable file leaves the word empty, which the callers treat as no information.
std::string ReadWord(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string word;
    in >> word;
    return word;
}

}  // namespace

int ReadAcLineStatus(const std::string& root) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(root, ec);
    if (ec) return kAcUnknown;

    bool externalSeen = false;
    bool batteryDischarging = false;
    for (const fs::directory_entry& entry : it) {
        const std::string type = ReadWord(entry.path() / "type");
        if (type == "Battery") {
            if (ReadWord(entry.path() / "status") == "Discharging") batteryDischarging = true;
            continue;
        }
        if (type.empty()) continue;
        // Mains, USB and the other external kinds report "online".
        const std::string online = ReadWord(entry.path() / "online");
        if (online.empty()) continue;
        externalSeen = true;
        // The first external supply whose online value is not "0" settles the answer and ends the
        // scan.
        if (online != "0") return kAcOnline;
    }
    // Example: a single battery reporting "Discharging" and no external entries gives kAcOffline;
    // an empty folder gives kAcUnknown.
    if (externalSeen || batteryDischarging) return kAcOffline;
    return kAcUnknown;
}

}  // namespace platform
