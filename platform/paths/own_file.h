// Files and folders that the program trusts with its own data or code: the user's own, and
// changeable by nobody else. One place for the checks, so that every reader applies them alike.
#pragma once

#include <string>

struct stat;

namespace platform {

// Who may own what the program trusts: its data only the user; its code the user or root, who
// installs programs and libraries for everyone.
enum class TrustedOwner { User, UserOrRoot };

// Empty when what `st` describes is owned by the user (or root, when allowed) and writable by
// neither group nor others; else what is wrong with it, as a phrase ("is owned by user 1001",
// "is writable by others" whenever others may write it, "is writable by its group" when only its
// group may).
std::string NotPrivateReason(const struct stat& st, TrustedOwner owner = TrustedOwner::User);

// Opens `path` to append to it, creating it (mode 0666 less the umask) when missing. A symbolic
// link in its place is never followed, and only a regular file owned by the user is opened; a
// device or a pipe is not even waited for. The descriptor, or -1 with errno set.
int OpenOwnFileForAppend(const std::string& path);

// Opens the entry `name` of the folder `folderFd` for reading only when it is of `type` (S_IFREG
// or S_IFDIR) and owned by the user: looked at before the open, which follows no link and never
// waits (a FIFO's open waits for a writer), and checked again on the descriptor, which must be the
// entry looked at. For clearing entries that anyone may have put in a shared folder. The
// descriptor, or -1.
int OpenOwnEntry(int folderFd, const char* name, unsigned type);

// What is wrong with a library that may not be loaded: nothing lies at its path (a build moved or
// removed, a link to a file that is gone), its path cannot be followed otherwise (a loop of
// links, a folder the user may not search), or it is no regular file that nobody but the user or
// root can change.
enum class LibraryFault { None, Missing, Unresolvable, Untrusted };

// Whether the library at `path` may be loaded, before anything of it runs (its constructors run
// at loading): `path` with every link resolved must be a regular file owned by the user or root
// and writable by neither group nor others, in a folder of the same kind, and every folder above
// that one up to "/" must be owned by the user or root and writable by neither group nor others
// unless it is sticky like /tmp (there nobody else may rename or remove what the user or root
// owns). The folders that `path` as named passes through, those of each link followed included,
// must be of that kind as well, and a link in a sticky folder that others may write must be owned
// by the user or root: otherwise somebody else could point the name at another library. Empty
// when it may, and `real` then holds the resolved path; else what is wrong, as a phrase ("it is
// missing", "it cannot be resolved: Permission denied", "it is writable by others", "the folder
// /opt/x is owned by user 1001", "its target /opt/x/lib.so is writable by its group", "the link
// /tmp/lib.so is owned by user 1001"), and `fault` says which kind of wrong it is.
std::string UntrustedLibraryReason(const std::string& path, std::string& real, LibraryFault& fault);

enum class LibraryLoad { Loaded, Missing, Refused, Failed };

// Loads the library at `path` with dlopen(RTLD_NOW | RTLD_LOCAL) when UntrustedLibraryReason
// allows it, and loads exactly the file that was checked: it is opened without following a link,
// the descriptor is checked again (the same file, still regular and private) and the loader reads
// it through /proc/self/fd. Loaded with `handle` set; Missing when nothing lies at `path`, with
// the reason "it is missing"; Refused with any other reason as above; Failed with the loader's
// message. The descriptor stays open while the library is loaded: the loader knows the library
// by that name (a library finds its own path through it too), and the name must not come to mean
// another file.
LibraryLoad LoadTrustedLibrary(const std::string& path, void*& handle, std::string& reason);

// Unloads a library that LoadTrustedLibrary loaded; false with the loader's message when it
// refuses.
bool UnloadTrustedLibrary(void* handle, std::string& reason);

}  // namespace platform
