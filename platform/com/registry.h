// The component registry: a per-user text file of keys ("HKEY_CLASSES_ROOT\CLSID\{...}") with
// named string values, the default value having the empty name. Keys and value names match
// without regard to letter case. Creating a key creates its parents; deleting one deletes its
// subkeys.
//
// File: OV_REGISTRY_FILE when set (tests), else one file per program folder in the user's
// configuration folder, "${XDG_CONFIG_HOME:-~/.config}/ovelio/registry-<hash>.reg", so that two
// builds of the program (a release and a sanitizer build) each find their own components.
// Without a home folder (nor XDG_CONFIG_HOME) there is no registry at all.
//
// The file names libraries that the program loads, so it is read only when nobody but the
// user can have written it: a regular file (not a link) owned by the user and writable by
// neither group nor others, in folders of the same kind: every folder below the home folder
// down to the file's, or the file's own folder when it lies outside the home folder. Anything
// else is refused with one line on the error output naming the file.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::com {

inline constexpr const char* kClassesRoot = "HKEY_CLASSES_ROOT";
inline constexpr const char* kLocalMachine = "HKEY_LOCAL_MACHINE";

class Registry {
public:
    explicit Registry(std::string path) : path_(std::move(path)) {}

    // The registry file of this process (see above).
    static std::string DefaultPath();
    // The per-user file that belongs to the given program folder.
    static std::string PathForProgramFolder(const std::string& folder);

    // Reads the file; a missing file is an empty registry. False when it cannot be read or is
    // refused (see above), with one line on the error output; false and silent when there is
    // none (no home folder).
    bool Load();
    // Writes the whole file (mode 0600, in folders made with mode 0700, replaced in one rename).
    // False when it cannot.
    bool Save() const;
    // Load, change, Save under a lock file, so that two writers never lose one another's keys.
    // False when the file cannot be read or written, or when `change` returns false.
    static bool Update(const std::string& path, const std::function<bool(Registry&)>& change);

    bool KeyExists(std::string_view key) const;
    void CreateKey(std::string_view key);
    void SetValue(std::string_view key, std::string_view name, std::string_view value);
    std::optional<std::string> Value(std::string_view key, std::string_view name = {}) const;
    void DeleteValue(std::string_view key, std::string_view name);
    void DeleteTree(std::string_view key);
    bool HasSubkeys(std::string_view key) const;

    const std::string& path() const { return path_; }

private:
    // The user's home folder without a trailing '/'; empty when HOME is unset or not absolute.
    static std::string HomeFolder();
    // Why the file must not be read, as one sentence; empty when it may.
    std::string Untrusted() const;

    struct Key {
        std::string path;                                         // as first written
        std::vector<std::pair<std::string, std::string>> values;  // name "" is the default value
    };
    std::string path_;
    std::map<std::string, Key> keys_;  // by lower-case path
};

}  // namespace platform::com
