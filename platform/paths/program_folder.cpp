/*
 * Reads the executable's path from /proc/self/exe and cuts it after the last '/', so
 * "/opt/app/bin" gives "/opt/app/".
 */
#include "platform/paths/program_folder.h"

#include <climits>
#include <unistd.h>

namespace platform {

std::string ProgramFolder() {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    std::string path(buffer, static_cast<size_t>(n));
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return path.substr(0, slash + 1);
}

}  // namespace platform
