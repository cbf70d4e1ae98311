// What the picture-file targets share: a file of their own in memory (no disk flush) that holds
// the input, removed at the end of the run, and a marker picture that tells whether a failed
// read touched its bitmap.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "fuzz/fuzz_folder.h"
#include "platform/bitmap/Bitmap24.h"

namespace fuzz_picture {

[[noreturn]] inline void Fail(const char* target, const char* what) {
    std::fprintf(stderr, "%s: %s\n", target, what);
    std::abort();
}

// The folder of this process, created once; `name` tells the targets apart.
inline const std::string& Folder(const char* name) { return FuzzFolder(name); }

inline bool WriteWhole(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

// A 3 x 2 picture of distinct bytes.
inline void MakeMarker(TBitmap24& picture) {
    if (!picture.setSize(3, 2)) Fail("fuzz_picture", "no marker picture");
    for (std::int64_t i = 0; i < picture.byteCount(); ++i) picture.bits()[i] = static_cast<std::uint8_t>(0xA5 ^ i);
}

inline bool IsMarker(const TBitmap24& picture) {
    TBitmap24 marker;
    MakeMarker(marker);
    return picture.width() == 3 && picture.height() == 2 &&
           std::memcmp(picture.bits(), marker.bits(), static_cast<std::size_t>(marker.byteCount())) == 0;
}

inline bool SameContent(const TBitmap24& a, const TBitmap24& b) {
    return a.width() == b.width() && a.height() == b.height() &&
           std::memcmp(a.bits(), b.bits(), static_cast<std::size_t>(a.byteCount())) == 0;
}

}  // namespace fuzz_picture
