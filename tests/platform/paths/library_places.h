// Places for a library under test, as a loader meets them: a folder and the library in it below
// a folder above them, each of given modes and owners, handed over by its own name or by a link
// from a folder of given mode and owner (perhaps below a folder of its own, perhaps through a
// second link in a third folder), or a name whose library is gone. One table of cases for every
// part that loads code (the plug-in host, the transform's activation, the registration tool), each
// checking with a test library of its own that shows whether its code ran: the test libraries
// append a line to the file that kRanVariable names as they load. "Another user" is uid 65534;
// giving a file to it needs root.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace librarytest {

constexpr uid_t kAnotherUser = 65534;
constexpr const char* kRanVariable = "OV_TEST_LIBRARY_RAN";

struct LibraryCase {
    const char* what;
    mode_t folderMode;      // of root/lib/, the library's folder
    bool folderOfAnother;   // root/lib/ given to another user
    mode_t fileMode;        // of root/lib/<name>
    bool fileOfAnother;     // the library given to another user
    mode_t linkFolderMode;  // 0: handed over as root/lib/<name>; else as a link root/named/<name>
    mode_t rootMode;        // of root, the folder above; 0: as it was made
    bool rootOfAnother;     // root given to another user
    bool trusted;           // whether it may be loaded
    const char* said;       // the refusal's reason; {folder}, {file}, {named}, {outer}, {middle},
                            // {name} and {root} stand for root/lib, root/lib/<name>, the link's
                            // folder, root/outer, root/middle, <name> and root
    mode_t outerMode = 0;   // 0: the link's folder is root/named; else root/outer/named,
                            // root/outer of this mode
    bool namedOfAnother = false;   // the link's folder given to another user
    mode_t middleMode = 0;         // 0: the link leads to the library; else to a link
                                   // root/middle/<name> to it, root/middle of this mode
    bool middleOfAnother = false;  // that second link given to another user
    bool removed = false;          // the library removed once laid out, as a build moved away

    bool needsRoot() const {
        return folderOfAnother || fileOfAnother || rootOfAnother || namedOfAnother || middleOfAnother;
    }
};

inline const std::vector<LibraryCase>& LibraryCases() {
    static const std::vector<LibraryCase> cases = {
        {"the user's library in the user's folder", 0755, false, 0755, false, 0, 0, false, true, ""},
        {"a library only its owner can read", 0700, false, 0600, false, 0, 0, false, true, ""},
        {"a library writable by its group", 0755, false, 0775, false, 0, 0, false, false,
         "it is writable by its group"},
        {"a library writable by others", 0755, false, 0757, false, 0, 0, false, false, "it is writable by others"},
        {"a folder writable by its group", 0775, false, 0755, false, 0, 0, false, false,
         "the folder {folder} is writable by its group"},
        {"a folder writable by others", 0757, false, 0755, false, 0, 0, false, false,
         "the folder {folder} is writable by others"},
        {"a folder open to everyone", 0777, false, 0755, false, 0, 0, false, false,
         "the folder {folder} is writable by others"},
        {"a folder open to all like /tmp", 01777, false, 0755, false, 0, 0, false, false,
         "the folder {folder} is writable by others"},
        {"a library of another user", 0755, false, 0755, true, 0, 0, false, false, "it is owned by user 65534"},
        {"a folder of another user", 0755, true, 0755, false, 0, 0, false, false,
         "the folder {folder} is owned by user 65534"},
        {"a link to the user's library", 0755, false, 0755, false, 0755, 0, false, true, ""},
        {"a link to a library writable by its group", 0755, false, 0775, false, 0755, 0, false, false,
         "its target {file} is writable by its group"},
        {"a link into a folder writable by others", 0757, false, 0755, false, 0755, 0, false, false,
         "the folder {folder} is writable by others"},
        {"a link to a library of another user", 0755, false, 0755, true, 0755, 0, false, false,
         "its target {file} is owned by user 65534"},
        {"a folder above writable by others", 0755, false, 0755, false, 0, 0757, false, false,
         "the folder {root} is writable by others"},
        {"a folder above writable by its group", 0755, false, 0755, false, 0, 0775, false, false,
         "the folder {root} is writable by its group"},
        {"a folder above open to all like /tmp", 0755, false, 0755, false, 0, 01777, false, true, ""},
        {"a folder above of another user", 0755, false, 0755, false, 0, 0755, true, false,
         "the folder {root} is owned by user 65534"},
        {"a link into a folder below one writable by others", 0755, false, 0755, false, 0755, 0757, false, false,
         "the folder {root} is writable by others"},
        // The folders of the name as given decide which library it leads to, as much as the
        // library's own folders do.
        {"a link in a folder open to everyone", 0755, false, 0755, false, 0777, 0, false, false,
         "the folder {named} is writable by others"},
        {"a link in a folder writable by its group", 0755, false, 0755, false, 0775, 0, false, false,
         "the folder {named} is writable by its group"},
        {"a link in a folder of another user", 0755, false, 0755, false, 0755, 0, false, false,
         "the folder {named} is owned by user 65534", 0, true},
        {"a link in a folder below one writable by others", 0755, false, 0755, false, 0755, 0, false, false,
         "the folder {outer} is writable by others", 0757},
        {"a link in a folder below one open to all like /tmp", 0755, false, 0755, false, 0755, 0, false, true, "",
         01777},
        {"a link to a link in a folder writable by others", 0755, false, 0755, false, 0755, 0, false, false,
         "the folder {middle} is writable by others", 0, false, 0757},
        {"a link to a link of the user's in a folder open to all like /tmp", 0755, false, 0755, false, 0755, 0, false,
         true, "", 0, false, 01777},
        {"a link to a link of another user in a folder open to all like /tmp", 0755, false, 0755, false, 0755, 0, false,
         false, "the link {middle}/{name} is owned by user 65534", 0, false, 01777, true},
        // Nothing to trust or refuse: the name leads nowhere.
        {"a library that is gone", 0755, false, 0755, false, 0, 0, false, false, "it is missing", 0, false, 0, false,
         true},
        {"a link to a library that is gone", 0755, false, 0755, false, 0755, 0, false, false, "it is missing", 0, false,
         0, false, true},
    };
    return cases;
}

// Gives root the mode and owner that c asks for.
inline bool SetRoot(const LibraryCase& c, const std::string& root) {
    if (c.rootMode != 0 && chmod(root.c_str(), c.rootMode) != 0) return false;
    return !c.rootOfAnother || chown(root.c_str(), kAnotherUser, kAnotherUser) == 0;
}

// The folder of the link that c hands over, in root.
inline std::string NamedFolder(const LibraryCase& c, const std::string& root) {
    return root + (c.outerMode != 0 ? "outer/named" : "named");
}

// Lays c out in root (an empty folder of the user's, with a trailing '/') with a copy of library
// under name (removed again when c asks); the name to hand to the loader, or empty when it could
// not be done.
inline std::string LayOut(const LibraryCase& c, const std::string& root, const std::string& library,
                          const std::string& name) {
    namespace fs = std::filesystem;
    const std::string folder = root + "lib";
    const std::string file = folder + "/" + name;
    std::error_code error;
    fs::create_directory(folder, error);
    if (error || !fs::copy_file(library, file, error)) return {};
    if (chmod(file.c_str(), c.fileMode) != 0) return {};
    if (c.fileOfAnother && chown(file.c_str(), kAnotherUser, kAnotherUser) != 0) return {};
    if (c.removed && !fs::remove(file, error)) return {};
    if (chmod(folder.c_str(), c.folderMode) != 0) return {};
    if (c.folderOfAnother && chown(folder.c_str(), kAnotherUser, kAnotherUser) != 0) return {};
    if (c.linkFolderMode == 0) return SetRoot(c, root) ? file : std::string();
    std::string target = file;
    if (c.middleMode != 0) {
        const std::string middle = root + "middle";
        target = middle + "/" + name;
        fs::create_directory(middle, error);
        if (error) return {};
        fs::create_symlink(file, target, error);
        if (error || chmod(middle.c_str(), c.middleMode) != 0) return {};
        if (c.middleOfAnother && lchown(target.c_str(), kAnotherUser, kAnotherUser) != 0) return {};
    }
    const std::string outer = root + "outer";
    if (c.outerMode != 0) {
        fs::create_directory(outer, error);
        if (error) return {};
    }
    const std::string named = NamedFolder(c, root);
    fs::create_directory(named, error);
    if (error) return {};
    fs::create_symlink(target, named + "/" + name, error);
    if (error || chmod(named.c_str(), c.linkFolderMode) != 0) return {};
    if (c.namedOfAnother && chown(named.c_str(), kAnotherUser, kAnotherUser) != 0) return {};
    if (c.outerMode != 0 && chmod(outer.c_str(), c.outerMode) != 0) return {};
    if (!SetRoot(c, root)) return {};
    return named + "/" + name;
}

// c's reason for root and name.
inline std::string Said(const LibraryCase& c, const std::string& root, const std::string& name) {
    std::string text = c.said;
    const std::pair<std::string, std::string> places[] = {{"{folder}", root + "lib"},
                                                          {"{file}", root + "lib/" + name},
                                                          {"{named}", NamedFolder(c, root)},
                                                          {"{outer}", root + "outer"},
                                                          {"{middle}", root + "middle"},
                                                          {"{name}", name},
                                                          {"{root}", root.substr(0, root.size() - 1)}};
    for (const auto& [mark, place] : places)
        for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark))
            text.replace(at, mark.size(), place);
    return text;
}

// Whether a test library's code ran since the file named ran was last empty.
inline bool Ran(const std::string& ran) {
    std::ifstream in(ran);
    return in && in.peek() != std::ifstream::traits_type::eof();
}

}  // namespace librarytest
