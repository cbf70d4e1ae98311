// Files and folders that the program trusts with its own data or code: the user's own, and
// changeable by nobody else. One place for the checks, so that every reader applies them alike.
#pragma once

#include <string>

struct stat;

namespace platform {

// Empty when what `st` describes is owned by the user and writable by neither group nor others;
// else what is wrong with it, as a phrase ("is owned by user 1001", "is writable by others").
std::string NotPrivateReason(const struct stat& st);

// Opens `path` to append to it, creating it (mode 0666 less the umask) when missing. A symbolic
// link in its place is never followed, and only a regular file owned by the user is opened; a
// device or a pipe is not even waited for. The descriptor, or -1 with errno set.
int OpenOwnFileForAppend(const std::string& path);

}  // namespace platform
