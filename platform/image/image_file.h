// What the image file readers and writers of platform/image share: the size bounds of a picture
// we agree to decode, the flag that ends a read early and the status they return.
#pragma once

#include <atomic>
#include <cstdio>
#include <string>

namespace platform {

// Largest width and largest height we decode, and the most pixels of one picture (8192 x 8192:
// an 8000 x 8000 scan still opens). A header claiming more is refused before anything is
// allocated, so a small hostile file cannot ask for a giant bitmap: the viewer holds a picture
// about four times over (source, processing and display buffers).
inline constexpr int kMaxImageSide = 16384;
inline constexpr long long kMaxImagePixels = 8192LL * 8192;

// Whether a picture of that size is one we decode: both sides within 1..kMaxImageSide and no
// more than kMaxImagePixels pixels.
constexpr bool PictureSizeAllowed(long long width, long long height) {
    return width >= 1 && height >= 1 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

// The largest picture file we read: four times a bitmap of kMaxImagePixels at 32 bits a pixel,
// the most any picture we decode takes in a format we read. A larger file (a picture's header
// followed by a terabyte of zeros) is refused from its size, before its first byte is read.
inline constexpr long long kMaxPictureFileBytes = 4 * kMaxImagePixels * 4;

// Raised by another thread to end a read early; the readers look at it between their reads.
using ReadStop = std::atomic<bool>;

struct ImageStatus {
    bool ok = true;
    std::string detail;  // for the developer: path and reason when ok is false

    static ImageStatus Failure(std::string why) { return {false, std::move(why)}; }
    explicit operator bool() const { return ok; }
};

// Opens a regular file for reading (never blocks on a FIFO or device named like a picture);
// nullptr with the reason in `detail` otherwise. The stream is closed on exec.
std::FILE* OpenRegularFileForReading(const std::string& path, std::string& detail);

// The same for a picture file: a file larger than kMaxPictureFileBytes is refused too.
std::FILE* OpenPictureFileForReading(const std::string& path, std::string& detail);

}  // namespace platform
