#include "platform/paths/own_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <vector>

namespace platform {

std::string NotPrivateReason(const struct stat& st, TrustedOwner owner) {
    const bool ownerTrusted = st.st_uid == geteuid() || (owner == TrustedOwner::UserOrRoot && st.st_uid == 0);
    if (!ownerTrusted) return "is owned by user " + std::to_string(st.st_uid);
    // Others first: what anyone may write is not merely its group's.
    if ((st.st_mode & S_IWOTH) != 0) return "is writable by others";
    if ((st.st_mode & S_IWGRP) != 0) return "is writable by its group";
    return {};
}

int OpenOwnFileForAppend(const std::string& path) {
    // O_NONBLOCK: a pipe planted under the name must not hold the program until someone reads it.
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        close(fd);
        errno = EPERM;
        return -1;
    }
    // A regular file: writes go on as usual.
    fcntl(fd, F_SETFL, O_APPEND);
    return fd;
}

int OpenOwnEntry(int folderFd, const char* name, unsigned type) {
    struct stat named {};
    if (fstatat(folderFd, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || (named.st_mode & S_IFMT) != type ||
        named.st_uid != geteuid())
        return -1;
    const int flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (type == S_IFDIR ? O_DIRECTORY : 0);
    const int fd = openat(folderFd, name, flags);
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || (st.st_mode & S_IFMT) != type || st.st_uid != geteuid() || st.st_dev != named.st_dev ||
        st.st_ino != named.st_ino) {
        close(fd);
        return -1;
    }
    return fd;
}

namespace {

std::string parentFolder(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

// A name looked up on the way from the path as named to the library: the folder it lies in, the
// entry itself and what the entry was (a link perhaps).
struct NamedEntry {
    std::string folder;
    std::string entry;
    struct stat st;
};

// Resolves `path` as realpath does, one name at a time from "/", and records in `named` every
// name looked up on the way, those of the links and of their targets included. 0 with `file` set
// to the resolved path, else the errno that realpath would have given.
int resolveNamed(const std::string& path, std::string& file, std::vector<NamedEntry>& named) {
    if (path.empty()) return ENOENT;
    std::string start = path;
    if (path.front() != '/') {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd) == nullptr) return errno;
        start = std::string(cwd) + "/" + path;
    }
    // The names still to look up, the next one last.
    std::vector<std::string> pending;
    const auto push = [&pending](const std::string& text) {
        std::vector<std::string> names;
        for (std::size_t from = 0;;) {
            const std::size_t slash = text.find('/', from);
            names.push_back(text.substr(from, slash == std::string::npos ? std::string::npos : slash - from));
            if (slash == std::string::npos) break;
            from = slash + 1;
        }
        pending.insert(pending.end(), names.rbegin(), names.rend());
    };
    push(start);
    std::vector<std::string> done;
    const auto joined = [&done] {
        std::string text;
        for (const std::string& name : done) text += "/" + name;
        return text.empty() ? std::string("/") : text;
    };
    int links = 0;
    while (!pending.empty()) {
        const std::string name = std::move(pending.back());
        pending.pop_back();
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            if (!done.empty()) done.pop_back();
            continue;
        }
        const std::string folder = joined();
        const std::string entry = (folder == "/" ? std::string() : folder) + "/" + name;
        struct stat st {};
        if (lstat(entry.c_str(), &st) != 0) return errno;
        named.push_back({folder, entry, st});
        if (S_ISLNK(st.st_mode)) {
            if (++links > 40) return ELOOP;  // as the kernel's own limit
            char target[PATH_MAX];
            const ssize_t length = readlink(entry.c_str(), target, sizeof target);
            if (length < 0) return errno;
            if (length == 0) return ENOENT;
            if (static_cast<std::size_t>(length) >= sizeof target) return ENAMETOOLONG;
            if (target[0] == '/') done.clear();
            push(std::string(target, static_cast<std::size_t>(length)));
            continue;
        }
        // A trailing slash or anything after the name asks for a folder.
        if (!S_ISDIR(st.st_mode) && !pending.empty()) return ENOTDIR;
        done.push_back(name);
    }
    file = joined();
    return 0;
}

// Empty when `folder` is a folder that nobody but the user or root may change; else what is
// wrong with it. A sticky folder that others may write counts as such when `stickyAccepted`
// (others may rename or remove only their own entries there), and `shared` then says it is one.
std::string untrustedFolder(const std::string& folder, bool stickyAccepted, bool& shared) {
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0) return "the folder " + folder + " cannot be examined: " + std::strerror(errno);
    if (!S_ISDIR(st.st_mode)) return "the folder " + folder + " is not a folder";
    shared = stickyAccepted && (st.st_mode & S_ISVTX) != 0 && (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    if (shared) st.st_mode &= ~(S_IWGRP | S_IWOTH);
    if (const std::string why = NotPrivateReason(st, TrustedOwner::UserOrRoot); !why.empty())
        return "the folder " + folder + " " + why;
    return {};
}

// The check of UntrustedLibraryReason; `checked` receives what the resolved file was.
std::string untrustedLibrary(const std::string& path, std::string& real, struct stat& checked, LibraryFault& fault) {
    std::string file;
    std::vector<NamedEntry> named;
    if (const int error = resolveNamed(path, file, named); error != 0) {
        // A name that leads nowhere is missing, one that cannot be followed cannot be checked:
        // neither is a library that others could have changed.
        fault = error == ENOENT ? LibraryFault::Missing : LibraryFault::Unresolvable;
        return error == ENOENT ? std::string("it is missing")
                               : std::string("it cannot be resolved: ") + std::strerror(error);
    }
    fault = LibraryFault::Untrusted;
    const std::string it = file == path ? std::string("it") : "its target " + file;
    struct stat st {};
    if (lstat(file.c_str(), &st) != 0) return it + " cannot be examined: " + std::strerror(errno);
    if (!S_ISREG(st.st_mode)) return it + " is not a regular file";
    if (const std::string why = NotPrivateReason(st, TrustedOwner::UserOrRoot); !why.empty()) return it + " " + why;
    checked = st;
    // Whoever may write the folder may put another file in the library's place, and whoever may
    // write a folder above it may put another folder in its place. A sticky folder above is
    // sound: others may rename or remove only their own entries there, and the entry below is
    // checked in turn.
    const std::string own = parentFolder(file);
    bool shared = false;
    for (std::string folder = own;; folder = parentFolder(folder)) {
        if (std::string why = untrustedFolder(folder, folder != own, shared); !why.empty()) return why;
        if (folder == "/") break;
    }
    // The same holds for every folder that the path as named passes through: whoever may write
    // one may put another link in place of one there, and so choose the library. In a sticky
    // folder others may still own a link of their own, which they may replace at will.
    for (const NamedEntry& e : named) {
        if (std::string why = untrustedFolder(e.folder, true, shared); !why.empty()) return why;
        if (shared && e.st.st_uid != geteuid() && e.st.st_uid != 0)
            return (S_ISLNK(e.st.st_mode) ? "the link " : "the folder ") + e.entry + " is owned by user " +
                   std::to_string(e.st.st_uid);
    }
    real = file;
    fault = LibraryFault::None;
    return {};
}

// Descriptors that libraries were loaded through, by the loader's handle.
std::mutex loadedMutex;
std::map<void*, std::vector<int>> loadedThrough;

std::string loaderMessage() {
    const char* text = dlerror();
    return text != nullptr ? text : "unknown loader error";
}

}  // namespace

std::string UntrustedLibraryReason(const std::string& path, std::string& real, LibraryFault& fault) {
    struct stat checked {};
    return untrustedLibrary(path, real, checked, fault);
}

LibraryLoad LoadTrustedLibrary(const std::string& path, void*& handle, std::string& reason) {
    handle = nullptr;
    std::string real;
    struct stat checked {};
    LibraryFault fault = LibraryFault::None;
    if (std::string why = untrustedLibrary(path, real, checked, fault); !why.empty()) {
        reason = std::move(why);
        return fault == LibraryFault::Missing ? LibraryLoad::Missing : LibraryLoad::Refused;
    }
    // O_NONBLOCK: a pipe put in the file's place must not hold the loader.
    const int fd = open(real.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        reason = "it cannot be opened: " + std::string(std::strerror(errno));
        return LibraryLoad::Refused;
    }
    struct stat st {};
    std::string why;
    if (fstat(fd, &st) != 0)
        why = "it cannot be examined: " + std::string(std::strerror(errno));
    else if (st.st_dev != checked.st_dev || st.st_ino != checked.st_ino || !S_ISREG(st.st_mode))
        why = "it was replaced while it was checked";
    else if (std::string notPrivate = NotPrivateReason(st, TrustedOwner::UserOrRoot); !notPrivate.empty())
        why = "it " + notPrivate;
    if (!why.empty()) {
        close(fd);
        reason = std::move(why);
        return LibraryLoad::Refused;
    }
    std::lock_guard<std::mutex> lock(loadedMutex);
    dlerror();
    handle = dlopen(("/proc/self/fd/" + std::to_string(fd)).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        reason = loaderMessage();
        close(fd);
        return LibraryLoad::Failed;
    }
    loadedThrough[handle].push_back(fd);
    return LibraryLoad::Loaded;
}

bool UnloadTrustedLibrary(void* handle, std::string& reason) {
    std::lock_guard<std::mutex> lock(loadedMutex);
    const bool unloaded = dlclose(handle) == 0;
    if (!unloaded) reason = loaderMessage();
    const auto it = loadedThrough.find(handle);
    if (it == loadedThrough.end()) return unloaded;
    // A library loaded more than once, or one the loader keeps, still answers to its names.
    const std::string name = "/proc/self/fd/" + std::to_string(it->second.front());
    if (void* still = dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD)) {
        dlclose(still);
        return unloaded;
    }
    for (const int fd : it->second) close(fd);
    loadedThrough.erase(it);
    return unloaded;
}

}  // namespace platform
