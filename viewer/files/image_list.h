// The image list: the sorted names of the pictures of the read folder through which the user
// steps, the image index in it, and the deletion of the picture shown.
#pragma once

#include <string>
#include <vector>

namespace ovfiles {

// A name the list takes: extension ".jpg" or ".bmp" in any letter case.
bool IsListedImageName(const std::string& name);

// Order of the list: the current locale's collation (LC_COLLATE) of the names without regard
// to letter case; names that differ only in letter case follow in byte order, both kept.
bool ImageNameLess(const std::string& a, const std::string& b);

// Empties `list` and fills it with the names (without folder) of the regular files of `folder`
// (a trailing '/' optional) that IsListedImageName takes, sorted by ImageNameLess. Entries that
// are folders, devices, FIFOs or dangling links are left out; an unreadable folder gives an
// empty list.
void fListeFichiers(const std::string& folder, std::vector<std::string>& list);

// Position of `name` in the list: the exact name first, else the first name equal to it
// without regard to letter case; -1 when neither is listed.
int IndexOfName(const std::vector<std::string>& list, const std::string& name);

// The previous and next steps, with wrap-around: below 0 the index becomes count - 1, at or
// beyond count it becomes 0. A picture is shown only when 0 <= index < count.
int PreviousImageIndex(int index, int count);
int NextImageIndex(int index, int count);

// Whether `path` names an existing file the delete command may offer to remove.
bool ImageFileExists(const std::string& path);

struct DeleteOutcome {
    bool deleted = false;
    std::string detail;     // when not deleted: the path and the system's reason
    std::string nextPath;   // the picture to show now: read folder + name at the index; empty
                            // when the index is below 0 (show the default black frame)
};

// Deletes the shown picture `imagePath` after the user confirmed. On success the index takes
// the position of its name in the list as it was (-1 when not listed), the list is made anew
// from `readFolder`, and an index now at or beyond the count goes down by one. When the file
// cannot be removed, list and index stay as they were.
DeleteOutcome DeleteImage(const std::string& readFolder, const std::string& imagePath,
                          std::vector<std::string>& list, int& index);

}  // namespace ovfiles
