// JPEG files to and from a 24-bit bitmap, through libjpeg-turbo.
#pragma once

#include <cstdio>
#include <string>

#include "platform/bitmap/Bitmap24.h"
#include "platform/image/image_file.h"

namespace platform {

// What our JPEG pictures are written with: quality 90, baseline, colour with 4:2:0 chroma.
inline constexpr int kJpegQuality = 90;

// Reads a baseline or progressive JPEG (grey, YCbCr or RGB) into `out`. A size that
// PictureSizeAllowed refuses (checked before anything is allocated), a truncated or corrupt
// stream (any libjpeg warning counts), an unsupported colour space or too many progressive scans
// is a failure; then `out` holds no meaningful picture, so decode into a scratch bitmap when the
// current one must survive a failure. A file larger than kMaxPictureFileBytes is refused unread;
// `stop`, when given and raised, ends the read as a failure.
ImageStatus ReadJpegFile(const std::string& path, TBitmap24& out, const ReadStop* stop = nullptr);

// Encodes `picture` to `file` at the current position.
ImageStatus WriteJpeg(const TBitmap24& picture, std::FILE* file);

}  // namespace platform
