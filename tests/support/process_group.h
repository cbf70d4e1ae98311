// The processes of a process group, read from /proc: what a test looks at to tell whether a
// program and everything it started have ended.
#pragma once

#include <dirent.h>
#include <sys/types.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace ovtest {

// The processes of process group `group` that still run (a zombie has ended).
inline std::vector<pid_t> RunningInGroup(pid_t group) {
    std::vector<pid_t> running;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return running;
    while (const dirent* entry = readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0) continue;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) continue;
        // After the name in parentheses: state, parent, group.
        std::istringstream fields(line.substr(line.rfind(')') + 1));
        char state = 0;
        pid_t parent = 0, itsGroup = 0;
        if (fields >> state >> parent >> itsGroup && itsGroup == group && state != 'Z' && state != 'X')
            running.push_back(pid);
    }
    closedir(proc);
    return running;
}

// The processes of process group `group` still running after two seconds at most: none once
// the group has ended.
inline std::vector<pid_t> RunningInGroupAfterTwoSeconds(pid_t group) {
    std::vector<pid_t> left = RunningInGroup(group);
    for (int i = 0; i < 40 && !left.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        left = RunningInGroup(group);
    }
    return left;
}

// The shell line that makes a stand-in program write its process group to the file named by
// the shell word `file` (written whole: a reader never sees it half done).
inline std::string WriteGroupTo(const std::string& file) {
    return "cut -d' ' -f5 /proc/$$/stat > " + file + ".part; mv " + file + ".part " + file;
}

}  // namespace ovtest
