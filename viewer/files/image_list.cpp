/*
 * Builds and browses the image list of a folder. fListeFichiers reads the folder's entries and
 * keeps the regular files with a ".jpg" or ".bmp" name. It sorts them once by a key that holds the
 * case-folded wide name next to the original name. IndexOfName, PreviousImageIndex and
 * NextImageIndex turn a name or a step into a position in that list. DeleteImage removes the file,
 * rebuilds the list from the folder, and works out which picture is shown next from the old
 * position.
 */
#include "viewer/files/image_list.h"

#include "viewer/files/file_names.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ovfiles {

namespace {

// The name in wide characters of the current locale, folded to lower case; bytes that do not
// decode are taken one by one.
std::wstring FoldedName(const std::string& name) {
    std::wstring wide;
    std::mbstate_t state {};
    const char* p = name.data();
    const char* end = p + name.size();
    while (p < end) {
        wchar_t c = 0;
        const std::size_t n = std::mbrtowc(&c, p, static_cast<std::size_t>(end - p), &state);
        // A return of -1 (invalid) or -2 (truncated) gives a byte that does not decode, and 0
        // gives a decoded null character. Each of these takes one byte as its own value and resets
        // the shift state, so the next byte decodes from a clean state and the loop always moves
        // forward.
        if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2) || n == 0) {
            c = static_cast<wchar_t>(static_cast<unsigned char>(*p));
            state = std::mbstate_t {};
            ++p;
        } else {
            p += n;
        }
        wide.push_back(static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))));
    }
    return wide;
}

struct SortKey {
    std::wstring folded;
    std::string name;
};

// Ties after collation fall back to byte order, so names differing only in case still have a
// strict order: "A.jpg" comes before "a.jpg" because 'A' is below 'a'.
bool KeyLess(const SortKey& a, const SortKey& b) {
    const int c = std::wcscoll(a.folded.c_str(), b.folded.c_str());
    if (c != 0) return c < 0;
    return a.name < b.name;
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool IsListedImageName(const std::string& name) {
    const std::string ext = ExtensionOf(name);
    return strcasecmp(ext.c_str(), ".jpg") == 0 || strcasecmp(ext.c_str(), ".bmp") == 0;
}

bool ImageNameLess(const std::string& a, const std::string& b) {
    return KeyLess({FoldedName(a), a}, {FoldedName(b), b});
}

void fListeFichiers(const std::string& folder, std::vector<std::string>& list) {
    list.clear();
    // An empty folder keeps the prefix empty and reads ".", "pics" becomes "pics/", and "pics/"
    // stays as it is. Without the '/', the stat path would run the folder into the name.
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    DIR* dir = opendir(prefix.empty() ? "." : prefix.c_str());
    if (dir == nullptr) return;
    std::vector<SortKey> keys;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (!IsListedImageName(name)) continue;
        // stat follows links: a link to a picture is listed, a link to a FIFO is not.
        if (!IsRegularFile(prefix + name)) continue;
        keys.push_back({FoldedName(name), name});
    }
    closedir(dir);
    // Each name is folded once here, whereas ImageNameLess folds both names on every comparison.
    std::sort(keys.begin(), keys.end(), KeyLess);
    list.reserve(keys.size());
    for (auto& k : keys) list.push_back(std::move(k.name));
}

// The exact pass comes first, so "a.JPG" finds its own entry even when "A.jpg" is listed before
// it.
int IndexOfName(const std::vector<std::string>& list, const std::string& name) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == name) return static_cast<int>(i);
    for (std::size_t i = 0; i < list.size(); ++i)
        if (strcasecmp(list[i].c_str(), name.c_str()) == 0) return static_cast<int>(i);
    return -1;
}

// For example, Previous(0, 5) gives 4 and Next(4, 5) gives 0. With count 0, Previous gives -1 and
// Next gives 0, and neither shows a picture.
int PreviousImageIndex(int index, int count) {
    --index;
    return index < 0 ? count - 1 : index;
}

int NextImageIndex(int index, int count) {
    ++index;
    return index >= count ? 0 : index;
}

bool ImageFileExists(const std::string& path) { return !path.empty() && IsRegularFile(path); }

DeleteOutcome DeleteImage(const std::string& readFolder, const std::string& imagePath,
                          std::vector<std::string>& list, int& index) {
    DeleteOutcome outcome;
    // A failed unlink returns at once, before list or index are touched; errno is read straight
    // after the call.
    if (unlink(imagePath.c_str()) != 0) {
        outcome.detail = imagePath + ": " + std::strerror(errno);
        return outcome;
    }
    outcome.deleted = true;
    // The position is taken from the old list before the rebuild. Deleting "c" from [a,b,c] gives
    // index 2, the new list [a,b] brings it down to 1, and "b" is shown. Deleting "b" gives index
    // 1 in [a,c], which shows "c". Deleting the only picture gives 0, then -1 and an empty
    // nextPath.
    index = IndexOfName(list, FileNamePart(imagePath));
    fListeFichiers(readFolder, list);
    if (index >= static_cast<int>(list.size())) --index;
    if (index >= 0) {
        const std::string prefix = readFolder.empty() || readFolder.back() == '/' ? readFolder : readFolder + "/";
        outcome.nextPath = prefix + list[static_cast<std::size_t>(index)];
    }
    return outcome;
}

}  // namespace ovfiles
