// Reading a picture file shown as a still image and writing a saved picture.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "platform/bitmap/Bitmap24.h"
#include "platform/image/image_file.h"
#include "viewer/files/atomic_file.h"
#include "viewer/files/file_names.h"

namespace ovfiles {

// Reads a JPEG or bitmap file by its kind (KindOfFile). A document kind is not read here: it
// goes to the image converter (RenderDocumentPage). On failure `out` holds no meaningful
// picture: load into a scratch bitmap and copy it to the source bitmap on success.
platform::ImageStatus LoadPictureFile(const std::string& path, FileKind kind, TBitmap24& out,
                                      const platform::ReadStop* stop = nullptr);

// The same read on a thread of its own, for at most `limit`: the caller's thread waits, asking
// `stopWaiting` about every 50 ms whether to go on. A read cut short by either is a failure,
// and its thread has ended before the call returns.
platform::ImageStatus LoadPictureFile(const std::string& path, FileKind kind, TBitmap24& out,
                                      std::chrono::milliseconds limit, const std::function<bool()>& stopWaiting);

enum class SavedFormat {
    Jpeg,   // ".jpg", quality 90, baseline, 4:2:0
    Bitmap  // ".bmp", 24 bits, bottom-up
};
const char* SavedExtension(SavedFormat format);

struct SaveResult {
    bool ok = false;
    std::string path;    // the file written
    std::string detail;  // when not ok: the path and the reason
};

// Writes `picture` to the base (a known image extension stripped, StripImageExtension) plus the
// format's extension, through a temporary name. With AtomicFile::Existing::Replace an existing
// file of that name is replaced (save under a chosen name, after the user agreed); with Keep
// an existing file stays and the picture takes the first free name base + "_1", "_2", ...
// (two snapshots within one second).
SaveResult SaveImageFile(const TBitmap24& picture, const std::string& base, SavedFormat format,
                         AtomicFile::Existing existing);

}  // namespace ovfiles
