// What the image file readers and writers of platform/image share: the size bound of a picture
// we agree to decode and the status they return.
#pragma once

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

struct ImageStatus {
    bool ok = true;
    std::string detail;  // for the developer: path and reason when ok is false

    static ImageStatus Failure(std::string why) { return {false, std::move(why)}; }
    explicit operator bool() const { return ok; }
};

// Opens a regular file for reading (never blocks on a FIFO or device named like a picture);
// nullptr with the reason in `detail` otherwise. The stream is closed on exec.
std::FILE* OpenRegularFileForReading(const std::string& path, std::string& detail);

}  // namespace platform
