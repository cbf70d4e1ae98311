/*
 * Decodes uncompressed Windows bitmap files into a TBitmap24, and writes one back as a 24-bit
 * bitmap. ReadBmpFile opens the file and hands it to ParseHeaders, which reads and checks every
 * header, palette and mask into a Layout and checks that the promised pixel bytes fit in the file.
 * Only then is the bitmap sized. The pixels are then either read straight into it, or row by row
 * through ConvertRow, which turns each row into blue, green, red triples using the Layout.
 * WriteBmp writes a 54-byte header followed by the bitmap's own bytes.
 */
#include "platform/image/bmp_file.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <vector>

namespace platform {

namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;
constexpr std::uint32_t kBiAlphaBitfields = 6;

// Little-endian readers and writers: Get16 of the bytes 0x34, 0x12 gives 0x1234.
std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t Get32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
void Put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
// The low half goes first, so all four bytes come out least significant first.
void Put32(std::uint8_t* p, std::uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

// One colour channel of a bit-field pixel: where it sits and how to widen it to 8 bits.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;  // largest value of the field

    // For the mask 0x7C00 the shift is 10 and the field 0x1F; 0x1F & 0x20 is 0, so the mask is
    // accepted. The mask 0x5 gives field 5, and 5 & 6 = 4, so it is refused. A zero mask is
    // accepted and makes the channel read as 0.
    bool Set(std::uint32_t m) {
        mask = m;
        if (m == 0) return true;
        shift = std::countr_zero(m);
        const std::uint32_t field = m >> shift;
        if ((field & (field + 1)) != 0) return false;  // the mask's bits must be contiguous
        max = field;
        return true;
    }
    std::uint8_t Get(std::uint32_t pixel) const {
        if (mask == 0) return 0;
        // max is at least 1 whenever mask is nonzero, so the division is defined. The 64-bit
        // product keeps a full 32-bit field from overflowing. With max 31, the value 16 gives
        // (4080 + 15) / 31 = 132, and 31 gives 255.
        const std::uint64_t v = (pixel & mask) >> shift;
        // Round to nearest when widening a 5- or 6-bit field to 0..255.
        return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
    }
};

// Everything ParseHeaders learns that the pixel reading needs. The palette holds 3 bytes for each
// of all 2^bits indices.
struct Layout {
    std::int64_t width = 0;
    std::int64_t height = 0;  // always positive here
    bool topDown = false;
    int bits = 0;
    std::int64_t stride = 0;
    std::uint32_t pixelOffset = 0;
    std::vector<std::uint8_t> palette;  // blue, green, red per entry
    Channel red, green, blue;
};

// Returns nullptr when the pixels can be read, else a short reason. The stream is left just past
// what was read, so the caller must still seek to pixelOffset.
const char* ParseHeaders(std::FILE* file, std::int64_t fileSize, Layout& l) {
    // The 14-byte file header plus the info header's first 4 bytes, its size, which decides how
    // much more to read.
    std::uint8_t head[kFileHeaderSize + 4];
    if (std::fread(head, 1, sizeof head, file) != sizeof head) return "file too short";
    if (head[0] != 'B' || head[1] != 'M') return "not a bitmap file";
    l.pixelOffset = Get32(head + 10);
    const std::uint32_t infoSize = Get32(head + 14);
    const bool core = infoSize == kCoreHeaderSize;
    if (!core && infoSize != kInfoHeaderSize && infoSize != 52 && infoSize != 56 && infoSize != 108 &&
        infoSize != 124)
        return "unsupported header";
    // info is indexed by offsets within the info header. Its size field was already read, so the
    // rest lands at info + 4. The buffer fits the largest accepted header.
    std::uint8_t info[124] = {};
    if (std::fread(info + 4, 1, infoSize - 4, file) != infoSize - 4) return "file too short";

    std::uint32_t compression = kBiRgb;
    std::uint32_t colourCount = 0;
    int planes;
    // The core header holds unsigned 16-bit sizes and no compression or colour count. The info
    // header's sizes are signed 32-bit, and a negative height marks top-down rows.
    if (core) {
        l.width = Get16(info + 4);
        l.height = Get16(info + 6);
        planes = Get16(info + 8);
        l.bits = Get16(info + 10);
    } else {
        l.width = static_cast<std::int32_t>(Get32(info + 4));
        l.height = static_cast<std::int32_t>(Get32(info + 8));
        planes = Get16(info + 12);
        l.bits = Get16(info + 14);
        compression = Get32(info + 16);
        colourCount = Get32(info + 32);
    }
    if (planes != 1) return "bad plane count";
    if (l.height < 0) {
        l.topDown = true;
        l.height = -l.height;  // 64-bit: the most negative 32-bit height cannot overflow
    }
    // This runs before anything is allocated; a zero or negative width is refused here too.
    if (!PictureSizeAllowed(l.width, l.height)) return "picture size out of range";

    bool masks = false;
    if (compression == kBiBitfields || compression == kBiAlphaBitfields) {
        if (l.bits != 16 && l.bits != 32) return "bit fields need 16 or 32 bits";
        masks = true;
    } else if (compression != kBiRgb) {
        return "compressed bitmaps are not supported";
    }
    switch (l.bits) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return "unsupported bit count";
    }

    std::uint32_t extra = 0;  // bytes of masks after a 40-byte header
    if (masks) {
        std::uint8_t* m = info + 40;
        // Only a 40-byte header is followed by separate masks. The larger headers hold them inside
        // themselves at the same offset 40, so m points there either way.
        if (infoSize == kInfoHeaderSize) {
            extra = compression == kBiAlphaBitfields ? 16 : 12;
            if (std::fread(m, 1, extra, file) != extra) return "file too short";
        }
        if (!l.red.Set(Get32(m)) || !l.green.Set(Get32(m + 4)) || !l.blue.Set(Get32(m + 8)))
            return "bad colour masks";
    } else if (l.bits == 16) {
        l.red.Set(0x7C00);
        l.green.Set(0x03E0);
        l.blue.Set(0x001F);
    }

    // At 8 bits, most is 256. A count of 0, or any core header, means the full palette. Core
    // entries take 3 bytes and info entries 4, both starting with blue, green, red.
    if (l.bits <= 8) {
        const std::uint32_t most = 1u << l.bits;
        if (colourCount == 0 || core) colourCount = most;
        if (colourCount > most) return "palette too large";
        const std::uint32_t entry = core ? 3 : 4;
        std::vector<std::uint8_t> raw(colourCount * entry);
        if (std::fread(raw.data(), 1, raw.size(), file) != raw.size()) return "file too short";
        // Indices beyond the palette show black.
        l.palette.assign(static_cast<std::size_t>(most) * 3, 0);
        for (std::uint32_t i = 0; i < colourCount; ++i) std::memcpy(&l.palette[i * 3], &raw[i * entry], 3);
    }

    // Rows are padded to whole 4-byte words: a width of 5 at 24 bits gives (120 + 31) >> 5 = 4
    // words, a stride of 16 bytes.
    l.stride = ((l.width * l.bits + 31) >> 5) << 2;
    // The pixels may not start inside the headers or masks just read.
    if (l.pixelOffset < kFileHeaderSize + infoSize + extra) return "bad pixel offset";
    // The comparison is done in 64 bits, so stride times height cannot wrap, and the pixel reads
    // below never expect more bytes than the file holds.
    if (static_cast<std::int64_t>(l.pixelOffset) + l.stride * l.height > fileSize) return "file shorter than its pixels";
    return nullptr;
}

void ConvertRow(const Layout& l, const std::uint8_t* src, std::uint8_t* dst) {
    const int w = static_cast<int>(l.width);
    switch (l.bits) {
    case 1: case 4: case 8: {
        const int perByte = 8 / l.bits;
        const unsigned mask = (1u << l.bits) - 1;
        for (int x = 0; x < w; ++x) {
            // Pixels fill a byte from its high bits: at 4 bits, x = 0 takes the top nibble (shift
            // 4) and x = 1 the bottom one (shift 0).
            const int shift = (perByte - 1 - x % perByte) * l.bits;
            const unsigned index = (src[x / perByte] >> shift) & mask;
            std::memcpy(dst + x * 3, &l.palette[index * 3], 3);
        }
        break;
    }
    case 16:
    case 32: {
        // 32 bits without masks are read as blue, green, red plus one skipped byte. With masks,
        // and always at 16 bits, each channel goes through Channel::Get.
        const bool plain32 = l.bits == 32 && l.red.mask == 0 && l.green.mask == 0 && l.blue.mask == 0;
        for (int x = 0; x < w; ++x) {
            if (plain32) {  // blue, green, red, unused
                std::memcpy(dst + x * 3, src + x * 4, 3);
                continue;
            }
            const std::uint32_t pixel = l.bits == 16 ? Get16(src + x * 2) : Get32(src + x * 4);
            dst[x * 3] = l.blue.Get(pixel);
            dst[x * 3 + 1] = l.green.Get(pixel);
            dst[x * 3 + 2] = l.red.Get(pixel);
        }
        break;
    }
    // A 24-bit row already is blue, green, red triples; only its padding is left behind.
    default:  // 24
        std::memcpy(dst, src, static_cast<std::size_t>(w) * 3);
    }
}

}  // namespace

ImageStatus ReadBmpFile(const std::string& path, TBitmap24& out, const ReadStop* stop) {
    std::string detail;
    std::FILE* file = OpenPictureFileForReading(path, detail);
    if (file == nullptr) return ImageStatus::Failure(detail);
    // Closes the file on every return below.
    struct FileCloser {
        std::FILE* f;
        ~FileCloser() { std::fclose(f); }
    } closer{file};

    struct stat st {};
    // The size lets ParseHeaders check that the pixel data fit in the file.
    if (fstat(fileno(file), &st) != 0) return ImageStatus::Failure(path + ": cannot read its size");
    Layout l;
    if (const char* why = ParseHeaders(file, st.st_size, l)) return ImageStatus::Failure(path + ": " + why);
    // Skips any gap between the headers and the pixels.
    if (std::fseek(file, static_cast<long>(l.pixelOffset), SEEK_SET) != 0)
        return ImageStatus::Failure(path + ": cannot reach the pixels");

    // Both narrowings are exact, since PictureSizeAllowed bounded each side to kMaxImageSide.
    const int width = static_cast<int>(l.width);
    const int height = static_cast<int>(l.height);
    if (!out.setSize(width, height)) return ImageStatus::Failure(path + ": cannot hold the picture");

    // The flag is looked at before each mebibyte or row, never during one fread.
    const auto stopped = [stop] { return stop != nullptr && stop->load(); };
    const ImageStatus noLongerWaitedFor = ImageStatus::Failure(path + ": no longer waited for");
    // Our bitmap has the same row step as a 24-bit file: bottom-up files are read straight into
    // it, a mebibyte at a time.
    if (l.bits == 24 && !l.topDown) {
        constexpr std::size_t kChunk = std::size_t{1} << 20;
        const auto bytes = static_cast<std::size_t>(out.byteCount());
        for (std::size_t done = 0; done < bytes;) {
            if (stopped()) return noLongerWaitedFor;
            const std::size_t n = std::min(kChunk, bytes - done);
            if (std::fread(out.bits() + done, 1, n, file) != n) return ImageStatus::Failure(path + ": read error");
            done += n;
        }
        return {};
    }
    // One padded file row; nothrow turns a failed allocation into a status instead of an
    // exception.
    std::unique_ptr<std::uint8_t[]> row(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(l.stride)]);
    if (!row) return ImageStatus::Failure(path + ": out of memory");
    for (int y = 0; y < height; ++y) {
        if (stopped()) return noLongerWaitedFor;
        if (std::fread(row.get(), 1, static_cast<std::size_t>(l.stride), file) != static_cast<std::size_t>(l.stride))
            return ImageStatus::Failure(path + ": read error");
        // The first row of a top-down file is the picture's top row, which out stores last: with
        // height 3, y = 0 goes to row 2.
        ConvertRow(l, row.get(), out.row(l.topDown ? height - 1 - y : y));
    }
    return {};
}

// Writes the bitmap's bytes as they stand, after headers that describe them as 24-bit bottom-up
// rows.
ImageStatus WriteBmp(const TBitmap24& picture, std::FILE* file) {
    if (picture.empty()) return ImageStatus::Failure("no picture to write");
    const auto pixels = static_cast<std::uint64_t>(picture.byteCount());
    const std::uint64_t total = kFileHeaderSize + kInfoHeaderSize + pixels;
    // The file size field holds only 32 bits.
    if (total > 0xFFFFFFFFu) return ImageStatus::Failure("picture too large for a bitmap file");
    // Fields not set below, such as resolution and colour counts, stay zero.
    std::uint8_t head[kFileHeaderSize + kInfoHeaderSize] = {};
    head[0] = 'B';
    head[1] = 'M';
    Put32(head + 2, static_cast<std::uint32_t>(total));
    // The pixels start right after the two headers, at byte 54.
    Put32(head + 10, kFileHeaderSize + kInfoHeaderSize);
    std::uint8_t* info = head + kFileHeaderSize;
    Put32(info, kInfoHeaderSize);
    Put32(info + 4, static_cast<std::uint32_t>(picture.width()));
    Put32(info + 8, static_cast<std::uint32_t>(picture.height()));  // positive: bottom-up
    Put16(info + 12, 1);
    Put16(info + 14, 24);
    Put32(info + 16, kBiRgb);
    Put32(info + 20, static_cast<std::uint32_t>(pixels));
    if (std::fwrite(head, 1, sizeof head, file) != sizeof head ||
        std::fwrite(picture.bits(), 1, pixels, file) != pixels)
        return ImageStatus::Failure("write error");
    return {};
}

}  // namespace platform
