// Saving a 1920 x 1080 snapshot as JPEG (through a temporary name and a rename) and loading it
// back, against libjpeg-turbo called directly on the same bytes with the same settings.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <jpeglib.h>

#include "platform/bitmap/Bitmap24.h"
#include "platform/image/jpeg_file.h"
#include "bench/ratio.h"
#include "viewer/files/pictures.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A folder for the files of one benchmark, removed afterwards.
struct Scratch {
    std::string path;
    // mkdtemp rewrites the Xs in place; if it fails, path stays empty, so the file names below
    // resolve in the working directory and the destructor removes nothing.
    Scratch() {
        char pattern[] = "/tmp/ov-bench-XXXXXX";
        if (mkdtemp(pattern) != nullptr) path = std::string(pattern) + "/";
    }
    ~Scratch() {
        // The error_code overload of remove_all keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
};

// A camera-like picture: smooth shading with some grain.
void Fill(TBitmap24& b) {
    b.setSize(kWidth, kHeight);
    unsigned seed = 7;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = b.row(y) + x * 3;
            // The top four bits of the state minus 8 give grain from -8 to 7.
            const int grain = static_cast<int>((seed = seed * 1103515245u + 12345u) >> 28) - 8;
            // Clamping keeps each channel in a byte; blue peaks at 199 + 20 + 7 = 226.
            p[0] = static_cast<std::uint8_t>(std::clamp(x * 200 / kWidth + 20 + grain, 0, 255));
            p[1] = static_cast<std::uint8_t>(std::clamp(y * 200 / kHeight + 30 + grain, 0, 255));
            p[2] = static_cast<std::uint8_t>(std::clamp((x + y) * 120 / (kWidth + kHeight) + 60 + grain, 0, 255));
        }
}

void ReferenceWrite(const TBitmap24& b, const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = kWidth;
    cinfo.image_height = kHeight;
    cinfo.input_components = 3;
    // JCS_EXT_BGR, a libjpeg-turbo extension, lets the encoder read the bitmap's B, G, R byte
    // order with no swap.
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    // The same quality constant that the save path uses, so both sides compress alike.
    jpeg_set_quality(&cinfo, platform::kJpegQuality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // Scanline n is taken from bitmap row kHeight - 1 - n, so the JPEG's first scanline comes
        // from row 1079.
        JSAMPROW row = const_cast<JSAMPROW>(b.row(kHeight - 1 - static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(f);
}

void ReferenceRead(const std::string& path, TBitmap24& b) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, f);
    jpeg_read_header(&cinfo, TRUE);
    // The decoder is asked for B, G, R output to match the writer.
    cinfo.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&cinfo);
    // The bitmap is sized from the decoded header before any row is written.
    b.setSize(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height));
    while (cinfo.output_scanline < cinfo.output_height) {
        // The same row flip as the writer, so a write followed by a read keeps the picture the
        // same way up.
        JSAMPROW row = b.row(b.height() - 1 - static_cast<int>(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(f);
}

const bool registered = [] {
    ovbench::RegisterPair(
        "files/save_jpeg_1920x1080",
        [](benchmark::State& state) {
            Scratch dir;
            TBitmap24 picture;
            Fill(picture);
            for (auto _ : state) {
                // The save call gets the name without an extension, while the reference writes a
                // .jpg name; Replace lets each iteration overwrite the previous file.
                const auto saved = ovfiles::SaveImageFile(picture, dir.path + "im130110153042", ovfiles::SavedFormat::Jpeg,
                                                          ovfiles::AtomicFile::Existing::Replace);
                // A failed save marks the benchmark as skipped with the error detail.
                if (!saved.ok) state.SkipWithError(saved.detail.c_str());
            }
        },
        [](benchmark::State& state) {
            Scratch dir;
            TBitmap24 picture;
            Fill(picture);
            for (auto _ : state) ReferenceWrite(picture, dir.path + "im130110153042.jpg");
        });
    ovbench::RegisterPair(
        "files/load_jpeg_1920x1080",
        [](benchmark::State& state) {
            Scratch dir;
            TBitmap24 picture, back;
            Fill(picture);
            // The file is written once, before timing, with the reference writer, so both loaders
            // decode the same bytes.
            ReferenceWrite(picture, dir.path + "p.jpg");
            for (auto _ : state) {
                const auto read = ovfiles::LoadPictureFile(dir.path + "p.jpg", ovfiles::FileKind::Jpeg, back);
                if (!read.ok) state.SkipWithError(read.detail.c_str());
                benchmark::DoNotOptimize(back.bits());
            }
        },
        [](benchmark::State& state) {
            Scratch dir;
            TBitmap24 picture, back;
            Fill(picture);
            ReferenceWrite(picture, dir.path + "p.jpg");
            for (auto _ : state) {
                ReferenceRead(dir.path + "p.jpg", back);
                benchmark::DoNotOptimize(back.bits());
            }
        });
    return true;
}();

}  // namespace
