#include "viewer/files/pictures.h"

#include <cerrno>
#include <cstring>

#include "platform/image/bmp_file.h"
#include "platform/image/jpeg_file.h"

namespace ovfiles {

namespace {

// Names tried for one snapshot before giving up.
constexpr int kMaxSuffix = 999;

}  // namespace

platform::ImageStatus LoadPictureFile(const std::string& path, FileKind kind, TBitmap24& out) {
    switch (kind) {
    case FileKind::Jpeg: return platform::ReadJpegFile(path, out);
    case FileKind::Bitmap: return platform::ReadBmpFile(path, out);
    case FileKind::Document: break;
    }
    return platform::ImageStatus::Failure(path + ": a document, shown through the image converter");
}

const char* SavedExtension(SavedFormat format) { return format == SavedFormat::Jpeg ? ".jpg" : ".bmp"; }

SaveResult SaveImageFile(const TBitmap24& picture, const std::string& base, SavedFormat format,
                         AtomicFile::Existing existing) {
    SaveResult result;
    if (picture.empty()) {
        result.detail = "no picture to save";
        return result;
    }
    const std::string stem = StripImageExtension(base);
    const std::string ext = SavedExtension(format);
    for (int suffix = 0; suffix <= kMaxSuffix; ++suffix) {
        const std::string path = suffix == 0 ? stem + ext : stem + "_" + std::to_string(suffix) + ext;
        AtomicFile file;
        if (!file.Open(path)) {
            result.detail = path + ": " + std::strerror(file.Error());
            return result;
        }
        const platform::ImageStatus written = format == SavedFormat::Jpeg ? platform::WriteJpeg(picture, file.Stream())
                                                                          : platform::WriteBmp(picture, file.Stream());
        if (!written) {
            result.detail = path + ": " + written.detail;
            return result;  // the temporary file goes with `file`
        }
        if (file.Commit(existing)) {
            result.ok = true;
            result.path = path;
            return result;
        }
        if (existing == AtomicFile::Existing::Keep && file.Error() == EEXIST) continue;
        result.detail = path + ": " + std::strerror(file.Error());
        return result;
    }
    result.detail = stem + ext + ": no free name";
    return result;
}

}  // namespace ovfiles
