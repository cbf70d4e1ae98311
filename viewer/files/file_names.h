// Names of the viewer's image files: how a path is read (by its extension, with its letter
// case), how a snapshot is named, and the extension a saved picture gives way to.
#pragma once

#include <ctime>
#include <optional>
#include <string>

namespace ovfiles {

// File name part of a path (after the last '/'), and the folder part with its trailing '/'.
std::string FileNamePart(const std::string& path);
std::string FolderPart(const std::string& path);
// Extension of the file name part from its last '.', the dot included; empty without one.
std::string ExtensionOf(const std::string& path);

// How the image loader reads a file, by its extension: ".jpg" in any letter case and ".jpeg"
// are JPEG, ".bmp" in any letter case and ".dib" bitmaps (so every name of the image list is
// a picture), anything else (".JPEG", ".DIB", ".pdf", ".tif", no extension, ...) goes to the
// image converter as a document.
enum class FileKind { Jpeg, Bitmap, Document };
FileKind KindOfFile(const std::string& path);

// The base without the extension of its file name part when that extension is a picture or
// document extension we know (any letter case: ".jpg", ".jpeg", ".bmp", ".png", ".pdf", ...);
// any other dot stays, so "a.b130110153042" keeps its time stamp.
std::string StripImageExtension(const std::string& base);

// "yymmddhhnnss" of a local time: two digits each for year, month, day, hour (0..23),
// minute and second.
std::string SnapshotStamp(const std::tm& local);
// The same for the current local time.
std::string SnapshotStampNow();

// A name prefix names a file in the save folder: a '/' (another folder) or a zero byte is
// refused.
bool NamePrefixAllowed(const std::string& prefix);
// Save folder (with its trailing '/') + prefix + stamp; nullopt for a refused prefix.
std::optional<std::string> SnapshotBase(const std::string& saveFolder, const std::string& prefix,
                                        const std::string& stamp);

}  // namespace ovfiles
