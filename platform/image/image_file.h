// What the image file readers and writers of platform/image share: the size bound of a picture
// we agree to decode and the status they return.
#pragma once

#include <cstdio>
#include <string>

namespace platform {

// Largest width and largest height we decode. A header claiming more is refused before
// anything is allocated, so a small hostile file cannot ask for a giant bitmap.
inline constexpr int kMaxImageSide = 16384;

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
