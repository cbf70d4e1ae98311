// Windows bitmap files (BMP, DIB) to and from a 24-bit bitmap.
#pragma once

#include <cstdio>
#include <string>

#include "platform/bitmap/Bitmap24.h"
#include "platform/image/image_file.h"

namespace platform {

// Reads an uncompressed bitmap: 1, 4 and 8 bits with a palette, 16 and 32 bits (plain or with
// bit-field masks), 24 bits; core, info, V4 and V5 headers; bottom-up or top-down rows. Run-length
// and embedded JPEG/PNG data are refused, as is a size PictureSizeAllowed refuses or a file
// shorter than its pixels, or larger than kMaxPictureFileBytes. Everything is checked before
// `out` is touched, except a read error half-way or a raised `stop`, after which `out` holds no
// meaningful picture.
ImageStatus ReadBmpFile(const std::string& path, TBitmap24& out, const ReadStop* stop = nullptr);

// Writes `picture` as a 24-bit bottom-up bitmap with an info header, at the current position.
ImageStatus WriteBmp(const TBitmap24& picture, std::FILE* file);

}  // namespace platform
