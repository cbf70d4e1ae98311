/*
 * Finds the user's Documents folder. DocumentsFolder locates user-dirs.dirs through
 * XDG_CONFIG_HOME or the folder HomeFolder supplies, and ParseDocumentsDir pulls the
 * XDG_DOCUMENTS_DIR value from its text. The home folder is the answer whenever that yields
 * nothing.
 */
#include "platform/paths/documents_folder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace platform {

std::string ParseDocumentsDir(const std::string& userDirsText, const std::string& home) {
    static const std::string kKey = "XDG_DOCUMENTS_DIR=";
    std::istringstream lines(userDirsText);
    std::string line;
    std::string found;
    while (std::getline(lines, line)) {
        const auto start = line.find_first_not_of(" \t");
        // Spaces and tabs may come before the key; every other line, comments included, is
        // skipped.
        if (start == std::string::npos || line.compare(start, kKey.size(), kKey) != 0) continue;
        std::string value = line.substr(start + kKey.size());
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
            value.pop_back();
        // Only a double-quoted value is taken, after trailing blanks and a CR from a CRLF file are
        // stripped.
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
        value = value.substr(1, value.size() - 2);
        std::string path;
        if (value == "$HOME") {
            path = home;
        } else if (value.rfind("$HOME/", 0) == 0) {
            if (home.empty()) continue;
            // substr(5) keeps the slash: "$HOME/Documents" with home "/home/u" gives
            // "/home/u/Documents".
            path = home + value.substr(5);
        } else if (!value.empty() && value.front() == '/') {
            path = value;
        } else {
            continue;
        }
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        found = path;  // the last setting in the file wins, as when the shell sources it
    }
    return found;
}

std::string HomeFolder() {
    const char* homeEnv = std::getenv("HOME");
    if (homeEnv != nullptr && homeEnv[0] == '/') return homeEnv;
    const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when there is no fixed limit, and 16384 bytes are used then.
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr || found->pw_dir[0] != '/')
        return {};
    return found->pw_dir;
}

std::string DocumentsFolder() {
    const std::string home = HomeFolder();
    const char* configEnv = std::getenv("XDG_CONFIG_HOME");
    std::string config;
    if (configEnv != nullptr && configEnv[0] == '/')
        config = configEnv;
    else if (!home.empty())
        config = home + "/.config";

    if (!config.empty()) {
        std::ifstream in(config + "/user-dirs.dirs");
        // A missing or unreadable file leaves the stream failed, so the home folder is returned.
        if (in) {
            std::stringstream text;
            text << in.rdbuf();
            const std::string folder = ParseDocumentsDir(text.str(), home);
            if (!folder.empty()) return folder;
        }
    }
    return home;
}

}  // namespace platform
