// JPEG files: any bytes either fail to read or give a picture of 1 ... 16384 pixels a side that,
// written back as a JPEG, reads back at the same size. A file refused before its pixels (not a
// JPEG, too large, another colour space) leaves the caller's picture as it was.
//
// Input: the bytes of the file.
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/fuzz_picture_file.h"
#include "platform/image/jpeg_file.h"

namespace {

constexpr const char* kTarget = "fuzz_jpeg_file";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fuzz_picture;
    const std::string& folder = Folder("jpeg-file");
    const std::string path = folder + "picture.jpg";
    if (!WriteWhole(path, data, size)) Fail(kTarget, "the input could not be written");

    TBitmap24 picture;
    MakeMarker(picture);
    const platform::ImageStatus read = platform::ReadJpegFile(path, picture);
    if (!read) {
        const bool early = read.detail.ends_with("picture size out of range") ||
                           read.detail.ends_with("unsupported colour space");
        if (early && !IsMarker(picture)) Fail(kTarget, ("a refused file changed the picture: " + read.detail).c_str());
        return 0;
    }
    if (picture.empty() || !platform::PictureSizeAllowed(picture.width(), picture.height())) {
        Fail(kTarget, "a picture size the readers refuse");
    }

    const std::string copy = folder + "copy.jpg";
    std::FILE* file = std::fopen(copy.c_str(), "wb");
    if (file == nullptr) Fail(kTarget, "the copy could not be created");
    const platform::ImageStatus written = platform::WriteJpeg(picture, file);
    if (std::fclose(file) != 0 || !written) Fail(kTarget, "a picture read could not be written");
    TBitmap24 again;
    if (!platform::ReadJpegFile(copy, again)) Fail(kTarget, "a written JPEG could not be read");
    if (again.width() != picture.width() || again.height() != picture.height()) {
        Fail(kTarget, "a written JPEG reads back at another size");
    }
    return 0;
}
