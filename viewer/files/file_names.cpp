/*
 * Splits paths at the last '/' and takes extensions from the last '.' of the file name part.
 * KindOfFile and StripImageExtension build on ExtensionOf. Snapshot names join the save folder, a
 * checked prefix and a time stamp.
 */
#include "viewer/files/file_names.h"

#include <array>
#include <cstdio>
#include <string_view>
#include <strings.h>

namespace ovfiles {

std::string FileNamePart(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderPart(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ExtensionOf(const std::string& path) {
    const std::string name = FileNamePart(path);
    // Only the name part is searched: "dir.v2/file" has no extension, "a.tar.gz" gives ".gz".
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

FileKind KindOfFile(const std::string& path) {
    const std::string ext = ExtensionOf(path);
    // A name the image list takes (".jpg" or ".bmp" in any letter case) is a picture: browsing
    // onto "scan.BMP" must not turn to page mode with nothing to page through.
    if (ext == ".jpeg" || strcasecmp(ext.c_str(), ".jpg") == 0) return FileKind::Jpeg;
    if (ext == ".dib" || strcasecmp(ext.c_str(), ".bmp") == 0) return FileKind::Bitmap;
    return FileKind::Document;
}

std::string StripImageExtension(const std::string& base) {
    static constexpr std::array<std::string_view, 12> kKnown = {
        ".jpg", ".jpeg", ".jpe", ".bmp", ".dib", ".png", ".gif", ".tif", ".tiff", ".webp", ".pdf", ".jfif"};
    const std::string ext = ExtensionOf(base);
    for (const auto known : kKnown) {
        // The lengths must match first, so the whole extension is compared: "photo.JPG" gives
        // "photo", while ".jp" matches nothing.
        if (ext.size() == known.size() && strncasecmp(ext.c_str(), known.data(), known.size()) == 0)
            return base.substr(0, base.size() - ext.size());
    }
    return base;
}

std::string SnapshotStamp(const std::tm& local) {
    char text[32];
    // The year is taken modulo 100: 10 January 2013, 15:30:42 gives "130110153042".
    std::snprintf(text, sizeof text, "%02d%02d%02d%02d%02d%02d", (local.tm_year + 1900) % 100, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

std::string SnapshotStampNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    return SnapshotStamp(local);
}

bool NamePrefixAllowed(const std::string& prefix) {
    return prefix.find('/') == std::string::npos && prefix.find('\0') == std::string::npos;
}

std::optional<std::string> SnapshotBase(const std::string& saveFolder, const std::string& prefix,
                                        const std::string& stamp) {
    if (!NamePrefixAllowed(prefix)) return std::nullopt;
    // No separator is added, so saveFolder must end in '/'.
    return saveFolder + prefix + stamp;
}

}  // namespace ovfiles
