/*
 * Keeps a case-insensitive tree of keys holding string values in memory and stores it as a text
 * file of bracketed key lines, each followed by its quoted name=value lines. Load refuses the file
 * unless NotPrivateReason accepts both it and the folders that could replace it, because its
 * entries name libraries to be loaded. Save writes a temporary file and renames it over the old
 * one. Update runs a load, change and save cycle under an exclusive lock on a companion ".lock"
 * file. Keys are stored under their lowercased path, which keeps a key's subkeys next to it in the
 * ordered map.
 */
#include "platform/com/registry.h"

#include "platform/paths/own_file.h"
#include "platform/paths/program_folder.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::com {

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool sameName(std::string_view a, std::string_view b) { return lower(a) == lower(b); }

std::string trimmedKey(std::string_view key) {
    while (!key.empty() && key.back() == '\\') key.remove_suffix(1);
    return std::string(key);
}

// Puts a backslash before each backslash and quote and writes a newline as \n, so a value stays on
// one line and unquote reverses it: a"b becomes "a\"b".
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

// Reads a quoted string starting at text[pos] == '"'; pos ends after the closing quote.
std::optional<std::string> unquote(const std::string& text, std::size_t& pos) {
    if (pos >= text.size() || text[pos] != '"') return std::nullopt;
    std::string out;
    for (++pos; pos < text.size(); ++pos) {
        char c = text[pos];
        if (c == '"') {
            ++pos;
            return out;
        }
        // Any other escaped character stands for itself. A string with no closing quote returns
        // nullopt.
        if (c == '\\' && pos + 1 < text.size()) {
            c = text[++pos];
            if (c == 'n') c = '\n';
        }
        out += c;
    }
    return std::nullopt;
}

// Creates each folder above the file with mode 0700, starting after the leading slash; folders
// that already exist are accepted as they are.
bool makeFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

}  // namespace

// The file name is "registry-" followed by the hash's 16 hex digits, so each program folder gets
// its own file, under XDG_CONFIG_HOME when that is absolute and otherwise under HOME's .config.
std::string Registry::PathForProgramFolder(const std::string& folder) {
    // FNV-1a over the folder: short, stable, and distinct for distinct folders in practice.
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : folder) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char name[40];
    std::snprintf(name, sizeof name, "registry-%016llx.reg", static_cast<unsigned long long>(hash));
    std::string base;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string home = HomeFolder();
    if (config != nullptr && config[0] == '/') {
        base = config;
    } else if (!home.empty()) {
        base = home + "/.config";
    } else {
        // Never a shared folder instead: anyone could have made it first.
        return {};
    }
    return base + "/ovelio/" + name;
}

// A non-empty OV_REGISTRY_FILE is used exactly as given, relative paths included.
std::string Registry::DefaultPath() {
    const char* override = std::getenv("OV_REGISTRY_FILE");
    if (override != nullptr && override[0] != '\0') return override;
    return PathForProgramFolder(ProgramFolder());
}

// Only an absolute HOME counts. Trailing slashes are dropped but a bare "/" is kept, so
// "/home/u//" becomes "/home/u".
std::string Registry::HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return {};
    std::string folder(home);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

std::string Registry::Untrusted() const {
    if (path_.empty()) return "no home folder, hence no component registry";
    // The folders that could swap the file: those below the home folder down to the file's,
    // or the file's own when it lies elsewhere.
    const std::string home = HomeFolder();
    const std::size_t last = path_.rfind('/');
    std::size_t from = last;
    if (!home.empty() && home != "/" && path_.size() > home.size() + 1 && path_.compare(0, home.size(), home) == 0 &&
        path_[home.size()] == '/')
        from = path_.find('/', home.size() + 1);
    for (std::size_t slash = from; slash != std::string::npos && slash <= last; slash = path_.find('/', slash + 1)) {
        const std::string folder = slash == 0 ? std::string("/") : path_.substr(0, slash);
        struct stat st {};
        if (stat(folder.c_str(), &st) != 0) {
            if (errno == ENOENT) return {};  // no folder, no file: an empty registry
            return "refused " + path_ + ": the folder " + folder + " cannot be examined: " + std::strerror(errno);
        }
        if (const std::string why = platform::NotPrivateReason(st); !why.empty())
            return "refused " + path_ + ": the folder " + folder + " " + why;
    }
    return {};
}

bool Registry::Load() {
    keys_.clear();
    // No file at all: the caller says what that means for it, in its own line.
    if (path_.empty()) return false;
    std::string refusal = Untrusted();
    std::string text;
    if (refusal.empty()) {
        // Not through a link, and only a regular file of the user's that nobody else may change:
        // the file names libraries that the program loads.
        const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        // A missing file means an empty registry, and Load succeeds.
        if (fd < 0 && errno == ENOENT) return true;
        struct stat st {};
        if (fd < 0) {
            // O_NOFOLLOW makes a link as the last component fail with ELOOP, which is reported as
            // a symbolic link.
            refusal = "refused " + path_ + ": " + (errno == ELOOP ? "it is a symbolic link" : std::strerror(errno));
        } else if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            refusal = "refused " + path_ + ": it is not a regular file";
        } else if (const std::string why = platform::NotPrivateReason(st); !why.empty()) {
            refusal = "refused " + path_ + ": it " + why;
        } else {
            char buffer[4096];
            for (;;) {
                const ssize_t n = read(fd, buffer, sizeof buffer);
                // Reads to end of file and retries interrupted reads. A read error ends the loop
                // and refuses the whole file, so nothing is loaded from it.
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) refusal = "cannot read " + path_ + ": " + std::strerror(errno);
                if (n <= 0) break;
                text.append(buffer, static_cast<std::size_t>(n));
            }
        }
        if (fd >= 0) close(fd);
    }
    if (!refusal.empty()) {
        // Each refusal is printed once here, and Load returns false with no keys.
        std::fprintf(stderr, "Component registry: %s\n", refusal.c_str());
        return false;
    }
    std::istringstream in(text);
    std::string line;
    Key* current = nullptr;
    // A header such as [A\B] creates A and A\B, and a following "x"="1" sets value x of A\B to 1.
    // Value lines before any header and lines that do not parse are skipped.
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        if (line.front() == '[' && line.back() == ']') {
            const std::string key = trimmedKey(std::string_view(line).substr(1, line.size() - 2));
            CreateKey(key);
            current = &keys_[lower(key)];
            continue;
        }
        if (current == nullptr) continue;
        std::string name;
        std::size_t pos = 0;
        if (line[0] == '@') {
            pos = 1;
        } else {
            auto n = unquote(line, pos);
            if (!n) continue;  // a line we do not understand is skipped
            name = *n;
        }
        if (pos >= line.size() || line[pos] != '=') continue;
        ++pos;
        auto value = unquote(line, pos);
        if (!value) continue;
        // SetValue replaces an earlier value whose name matches in any case, so the last line for
        // a name wins.
        SetValue(current->path, name, *value);
    }
    return true;
}

bool Registry::Save() const {
    if (path_.empty() || !makeFolders(path_)) return false;
    std::ostringstream text;
    text << "; Component registry of Ovelio: keys and string values.\n";
    // Keys are written in the order of their lowercased paths, each with its stored spelling, and
    // values in insertion order.
    for (const auto& [id, key] : keys_) {
        text << '[' << key.path << "]\n";
        for (const auto& [name, value] : key.values)
            text << (name.empty() ? std::string("@") : quoted(name)) << '=' << quoted(value) << '\n';
    }
    // Writing path.new and then renaming it replaces the file in one step. On any failure the
    // temporary file is removed and the old file stays.
    const std::string temp = path_ + ".new";
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    const std::string data = text.str();
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            close(fd);
            unlink(temp.c_str());
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (close(fd) != 0 || rename(temp.c_str(), path_.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    return true;
}

bool Registry::Update(const std::string& path, const std::function<bool(Registry&)>& change) {
    if (path.empty()) {
        std::fprintf(stderr, "Component registry: no home folder, hence no component registry\n");
        return false;
    }
    if (!makeFolders(path)) return false;
    const std::string lockPath = path + ".lock";
    // The lock is held from before Load until close releases it after Save, so two processes
    // updating the same registry do not lose each other's changes.
    const int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock < 0) return false;
    // Waits for the exclusive lock, asking again when a signal interrupts the wait.
    while (flock(lock, LOCK_EX) != 0 && errno == EINTR) {
    }
    Registry registry(path);
    // change runs only after a successful Load, and the file is saved only if change returns true,
    // so a refused or unreadable file is never overwritten.
    const bool ok = registry.Load() && change(registry) && registry.Save();
    close(lock);
    return ok;
}

// Trailing backslashes and case are ignored, so "A\B\" finds the key stored as "a\b".
bool Registry::KeyExists(std::string_view key) const { return keys_.count(lower(trimmedKey(key))) != 0; }

void Registry::CreateKey(std::string_view key) {
    const std::string path = trimmedKey(key);
    // Parents first, as creating a nested key does.
    for (std::size_t slash = path.find('\\'); ; slash = path.find('\\', slash + 1)) {
        const std::string part = path.substr(0, slash);
        auto& entry = keys_[lower(part)];
        if (entry.path.empty()) entry.path = part;
        if (slash == std::string::npos) break;
    }
}

void Registry::SetValue(std::string_view key, std::string_view name, std::string_view value) {
    CreateKey(key);
    // Value names compare without regard to case and keep insertion order; a matching name keeps
    // its first spelling.
    auto& values = keys_[lower(trimmedKey(key))].values;
    for (auto& [n, v] : values) {
        if (sameName(n, name)) {
            v = value;
            return;
        }
    }
    values.emplace_back(std::string(name), std::string(value));
}

std::optional<std::string> Registry::Value(std::string_view key, std::string_view name) const {
    const auto it = keys_.find(lower(trimmedKey(key)));
    if (it == keys_.end()) return std::nullopt;
    for (const auto& [n, v] : it->second.values)
        if (sameName(n, name)) return v;
    return std::nullopt;
}

void Registry::DeleteValue(std::string_view key, std::string_view name) {
    const auto it = keys_.find(lower(trimmedKey(key)));
    if (it == keys_.end()) return;
    auto& values = it->second.values;
    values.erase(std::remove_if(values.begin(), values.end(), [&](const auto& v) { return sameName(v.first, name); }),
                 values.end());
}

void Registry::DeleteTree(std::string_view key) {
    const std::string id = lower(trimmedKey(key));
    // The trailing backslash in the prefix keeps "a\bc" from counting as a key under "a\b".
    const std::string prefix = id + "\\";
    for (auto it = keys_.begin(); it != keys_.end();) {
        if (it->first == id || it->first.compare(0, prefix.size(), prefix) == 0)
            it = keys_.erase(it);
        else
            ++it;
    }
}

bool Registry::HasSubkeys(std::string_view key) const {
    const std::string prefix = lower(trimmedKey(key)) + "\\";
    // Lowercased paths sort so that all keys beginning with "key\" follow that prefix, so the
    // first key at or after it decides.
    const auto it = keys_.lower_bound(prefix);
    return it != keys_.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace platform::com
