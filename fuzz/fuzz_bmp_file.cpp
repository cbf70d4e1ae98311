// Bitmap files: any bytes either fail to read or give a picture of 1 ... 16384 pixels a side
// whose pixels the file really holds (at least one bit each), that written back as a bitmap
// reads back the same. A file refused for its headers leaves the caller's picture as it was.
//
// Input: the bytes of the file.
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/fuzz_picture_file.h"
#include "platform/image/bmp_file.h"

namespace {

constexpr const char* kTarget = "fuzz_bmp_file";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fuzz_picture;
    const std::string& folder = Folder("bmp-file");
    const std::string path = folder + "picture.bmp";
    if (!WriteWhole(path, data, size)) Fail(kTarget, "the input could not be written");

    TBitmap24 picture;
    MakeMarker(picture);
    const platform::ImageStatus read = platform::ReadBmpFile(path, picture);
    if (!read) {
        // Only a failure while reading the pixels or getting their memory may touch the picture.
        const bool late = read.detail.ends_with("read error") || read.detail.ends_with("cannot hold the picture") ||
                          read.detail.ends_with("out of memory");
        if (!late && !IsMarker(picture)) Fail(kTarget, ("a refused file changed the picture: " + read.detail).c_str());
        return 0;
    }
    if (picture.empty() || !platform::PictureSizeAllowed(picture.width(), picture.height())) {
        Fail(kTarget, "a picture size the readers refuse");
    }
    if (static_cast<std::uint64_t>(picture.width()) * static_cast<std::uint64_t>(picture.height()) > 8 * size) {
        Fail(kTarget, "more pixels than the file has bits");
    }

    const std::string copy = folder + "copy.bmp";
    std::FILE* file = std::fopen(copy.c_str(), "wb");
    if (file == nullptr) Fail(kTarget, "the copy could not be created");
    const platform::ImageStatus written = platform::WriteBmp(picture, file);
    if (std::fclose(file) != 0 || !written) Fail(kTarget, "a picture read could not be written");
    TBitmap24 again;
    if (!platform::ReadBmpFile(copy, again)) Fail(kTarget, "a written bitmap could not be read");
    if (!SameContent(picture, again)) Fail(kTarget, "a written bitmap reads back otherwise");
    return 0;
}
