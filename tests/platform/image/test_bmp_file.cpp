/*
 * Checks BMP writing and reading through TBitmap24. BMP byte strings are built in memory with the
 * fixture helpers, written to a temporary directory, read back with platform::ReadBmpFile, and
 * compared with one fixed 3 x 2 picture. Rows, Palette, Masks and the pixel lambdas encode that
 * same picture in each layout. ExpectPicture checks the result against the top-first table, which
 * means mapping it onto the bitmap's bottom-first rows. The rejection tests pre-fill the target
 * bitmap and require it to come back unchanged, so a refusal must happen before the picture is
 * resized or written.
 */
#include "platform/image/bmp_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>

#include "tests/support/file_fixtures.h"

using testfiles::BmpHeaders;
using testfiles::Put16;
using testfiles::Put32;

namespace {

// Three bytes in r, g, b order; PaletteIndex compares values of this type three bytes at a time
// with memcmp.
struct Rgb {
    std::uint8_t r, g, b;
};

// The expected 3 x 2 picture, top row first: red, green, blue above white, black, grey.
const Rgb kTop[3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
const Rgb kBottom[3] = {{255, 255, 255}, {0, 0, 0}, {128, 128, 128}};

// Any yFromTop other than 0 selects the bottom row; x must lie in 0..2.
const Rgb& Expected(int x, int yFromTop) { return yFromTop == 0 ? kTop[x] : kBottom[x]; }

// The rows of a 3 x 2 file, each pixel encoded by `pixel`, padded to 4 bytes.
std::string Rows(bool topDown, int bytesPerPixel, const std::function<std::string(const Rgb&)>& pixel) {
    std::string out;
    for (int i = 0; i < 2; ++i) {
        // A bottom-up file stores the bottom picture row first, so i = 0 gives yFromTop 1.
        const int yFromTop = topDown ? i : 1 - i;
        std::string row;
        for (int x = 0; x < 3; ++x) row += pixel(Expected(x, yFromTop));
        // Pads to the next multiple of 4: 9 bytes (24 bits) becomes 12, 6 (16 bits) becomes 8, 3
        // (8 bits) becomes 4, and 12 stays 12.
        row.resize((row.size() + 3) / 4 * 4, '\0');
        // Catches a pixel encoder that emits a byte count other than bytesPerPixel.
        EXPECT_EQ(row.size(), static_cast<std::size_t>((3 * bytesPerPixel + 3) / 4 * 4));
        out += row;
    }
    return out;
}

// Masks appended after a 40-byte header.
std::string Masks(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    // Three 32-bit words at offsets 0, 4 and 8, in red, green, blue order.
    std::string s(12, '\0');
    Put32(s, 0, r);
    Put32(s, 4, g);
    Put32(s, 8, b);
    return s;
}

// BMP stores each colour blue first.
std::string Bgr(const Rgb& c) { return {static_cast<char>(c.b), static_cast<char>(c.g), static_cast<char>(c.r)}; }

// Masks placed in a V4/V5 header (offset 40 of the info header).
void PutMasks(std::string& file, std::size_t at, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    Put32(file, at, r);
    Put32(file, at + 4, g);
    Put32(file, at + 8, b);
}

// Returns the colour's position in Palette(): top colours take 0..2 and bottom colours take 3..5;
// an unknown colour falls back to 0.
int PaletteIndex(const Rgb& c) {
    for (int i = 0; i < 3; ++i) {
        if (std::memcmp(&c, &kTop[i], 3) == 0) return i;
        if (std::memcmp(&c, &kBottom[i], 3) == 0) return 3 + i;
    }
    return 0;
}

// Six 4-byte entries (B, G, R, 0), 24 bytes in all, in the order PaletteIndex assumes.
std::string Palette() {
    std::string p;
    for (const Rgb& c : kTop) p += Bgr(c) + '\0';
    for (const Rgb& c : kBottom) p += Bgr(c) + '\0';
    return p;
}

// Bitmap row 0 is the bottom, so the top picture row is row(1), and each pixel is stored B, G, R;
// tolerance absorbs the bits lost by 16-bit encodings.
void ExpectPicture(const TBitmap24& b, int tolerance, const std::string& what) {
    ASSERT_EQ(b.width(), 3) << what;
    ASSERT_EQ(b.height(), 2) << what;
    for (int yFromTop = 0; yFromTop < 2; ++yFromTop)
        for (int x = 0; x < 3; ++x) {
            const std::uint8_t* p = b.row(1 - yFromTop) + x * 3;
            const Rgb& e = Expected(x, yFromTop);
            EXPECT_NEAR(p[0], e.b, tolerance) << what << " at " << x << "," << yFromTop;
            EXPECT_NEAR(p[1], e.g, tolerance) << what << " at " << x << "," << yFromTop;
            EXPECT_NEAR(p[2], e.r, tolerance) << what << " at " << x << "," << yFromTop;
        }
}

}  // namespace

// Widths 1, 2, 5 and 17 give rows that need padding (for example 1 x 3 = 3 bytes padded to 4), so
// the byte-for-byte comparison also checks the padding.
TEST(BmpFile, WritesBottomUp24BitFilesThatReadBackExactly)
{
    testfiles::TempDir dir;
    const struct {
        int width, height;
    } sizes[] = {{1, 1}, {2, 3}, {3, 2}, {5, 4}, {17, 9}, {640, 480}};
    for (const auto& s : sizes) {
        TBitmap24 picture, back;
        ASSERT_TRUE(picture.setSize(s.width, s.height));
        testfiles::FillPositions(picture);
        std::FILE* f = std::fopen((dir / "p.bmp").c_str(), "wb");
        ASSERT_TRUE(platform::WriteBmp(picture, f).ok);
        std::fclose(f);
        const std::string bytes = testfiles::ReadBytes(dir / "p.bmp");
        // Exactly the 54 header bytes plus the pixel bytes: no palette and no trailing data.
        ASSERT_EQ(bytes.size(), 54 + static_cast<std::size_t>(picture.byteCount()));
        EXPECT_EQ(bytes.substr(0, 2), "BM");
        // Byte 10 is the low byte of the pixel data offset, and byte 28 is the low byte of the bit
        // count.
        EXPECT_EQ(static_cast<std::uint8_t>(bytes[10]), 54);
        EXPECT_EQ(static_cast<std::uint8_t>(bytes[28]), 24);
        // Byte 25 is the most significant byte of the little-endian height at offset 22, so its
        // top bit is the sign.
        EXPECT_EQ(static_cast<std::uint8_t>(bytes[25]) & 0x80, 0) << "height must be positive: bottom-up";
        // The stored rows must equal the bitmap's memory as it is, padding included.
        EXPECT_EQ(std::memcmp(bytes.data() + 54, picture.bits(), static_cast<std::size_t>(picture.byteCount())), 0);
        const platform::ImageStatus read = platform::ReadBmpFile(dir / "p.bmp", back);
        ASSERT_TRUE(read.ok) << read.detail;
        EXPECT_EQ(testfiles::MaxDifference(picture, back), 0) << s.width << " x " << s.height;
    }
}

TEST(BmpFile, ReadsEveryUncompressedLayout)
{
    testfiles::TempDir dir;
    // The fourth byte is set to 0x7F so that a reader treating it as colour would show it.
    const auto bgrx = [](const Rgb& c) { return Bgr(c) + '\x7F'; };
    const auto rgbx = [](const Rgb& c) {
        return std::string {static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b), '\0'};
    };
    const auto rgb565 = [](const Rgb& c) {
        std::string s(2, '\0');
        // Packs 5-6-5 bits; red 255 gives 31 << 11 = 0xF800, which matches the red mask used
        // below.
        Put16(s, 0, static_cast<std::uint32_t>((c.r >> 3) << 11 | (c.g >> 2) << 5 | c.b >> 3));
        return s;
    };
    const auto rgb555 = [](const Rgb& c) {
        std::string s(2, '\0');
        // Packs 5-5-5 bits, the layout a 16-bit file without bit fields is read with.
        Put16(s, 0, static_cast<std::uint32_t>((c.r >> 3) << 10 | (c.g >> 3) << 5 | c.b >> 3));
        return s;
    };
    const auto index8 = [](const Rgb& c) { return std::string(1, static_cast<char>(PaletteIndex(c))); };

    std::vector<std::tuple<std::string, std::string, int>> cases;  // name, bytes, tolerance
    cases.emplace_back("24 bottom-up", BmpHeaders(3, 2, 24, 0, 40, 0) + Rows(false, 3, Bgr), 0);
    // A negative height marks a top-down file, so the rows are stored top first.
    cases.emplace_back("24 top-down", BmpHeaders(3, -2, 24, 0, 40, 0) + Rows(true, 3, Bgr), 0);
    cases.emplace_back("32 plain", BmpHeaders(3, 2, 32, 0, 40, 0) + Rows(false, 4, bgrx), 0);
    cases.emplace_back("8 palette", BmpHeaders(3, 2, 8, 0, 40, 24, 6) + Palette() + Rows(false, 1, index8), 0);
    // Grey 128 keeps only its top 5 bits (16), so a tolerance of 8 covers the expansion back to 8
    // bits.
    cases.emplace_back("16 plain 555", BmpHeaders(3, 2, 16, 0, 40, 0) + Rows(false, 2, rgb555), 8);
    {
        // Compression 3 means bit fields, and with a 40-byte header the 12 mask bytes follow it.
        std::string f = BmpHeaders(3, 2, 16, 3, 40, 12) + Masks(0xF800, 0x07E0, 0x001F);
        cases.emplace_back("16 bit fields 565", f + Rows(false, 2, rgb565), 8);
    }
    {
        // A 108-byte header carries its masks inside, at file offset 14 + 40 = 54.
        std::string f = BmpHeaders(3, 2, 32, 3, 108, 0);
        PutMasks(f, 54, 0x00FF0000, 0x0000FF00, 0x000000FF);
        cases.emplace_back("32 bit fields V4", f + Rows(false, 4, bgrx), 0);
    }
    {
        std::string f = BmpHeaders(3, -2, 32, 3, 124, 0);
        // Red in the low byte, so each pixel is written r, g, b, 0 by rgbx.
        PutMasks(f, 54, 0x000000FF, 0x0000FF00, 0x00FF0000);
        cases.emplace_back("32 bit fields V5 top-down RGBX", f + Rows(true, 4, rgbx), 0);
    }
    {
        // A 124-byte header without bit fields must read like the 40-byte one.
        std::string f = BmpHeaders(3, 2, 24, 0, 124, 0);
        cases.emplace_back("24 V5", f + Rows(false, 3, Bgr), 0);
    }
    {
        // Core header: 16-bit sizes, a palette of 3-byte entries.
        std::string f(14 + 12, '\0');
        f[0] = 'B';
        f[1] = 'M';
        Put32(f, 10, 26);
        Put32(f, 14, 12);
        Put16(f, 18, 3);
        Put16(f, 20, 2);
        Put16(f, 22, 1);
        Put16(f, 24, 24);
        cases.emplace_back("24 core header", f + Rows(false, 3, Bgr), 0);
    }
    {
        // 4 bits: two pixels a byte, high nibble first.
        std::string f = BmpHeaders(3, 2, 4, 0, 40, 24, 6) + Palette();
        // Bottom row first; three nibbles fill two bytes, and two zero bytes pad the row to 4.
        for (int yFromTop : {1, 0}) {
            const int a = PaletteIndex(Expected(0, yFromTop)), b = PaletteIndex(Expected(1, yFromTop)),
                      c = PaletteIndex(Expected(2, yFromTop));
            f += std::string {static_cast<char>(a << 4 | b), static_cast<char>(c << 4), '\0', '\0'};
        }
        cases.emplace_back("4 palette", f, 0);
    }
    // Every case overwrites the same p.bmp before reading it.
    for (const auto& [name, bytes, tolerance] : cases) {
        testfiles::WriteBytes(dir / "p.bmp", bytes);
        TBitmap24 out;
        const platform::ImageStatus read = platform::ReadBmpFile(dir / "p.bmp", out);
        ASSERT_TRUE(read.ok) << name << ": " << read.detail;
        ExpectPicture(out, tolerance, name);
    }
}

// A 1-bit row and an 8-bit index past a short palette.
TEST(BmpFile, OneBitRowsAndIndicesBeyondThePalette)
{
    testfiles::TempDir dir;
    // 10 x 1, bits 1010110010: white where 1.
    std::string f = BmpHeaders(10, 1, 1, 0, 40, 8, 2) + std::string("\0\0\0\0\xFF\xFF\xFF\0", 8);
    // 0xAC is 10101100 and 0x80 is 10000000; the first 10 bits give the pattern, and 4 bytes pad
    // the row.
    f += std::string {static_cast<char>(0xAC), static_cast<char>(0x80), 0, 0};
    testfiles::WriteBytes(dir / "bits.bmp", f);
    TBitmap24 out;
    ASSERT_TRUE(platform::ReadBmpFile(dir / "bits.bmp", out).ok);
    ASSERT_EQ(out.width(), 10);
    const char* bits = "1010110010";
    // Only the blue byte is checked; white gives 255 and black gives 0.
    for (int x = 0; x < 10; ++x) EXPECT_EQ(out.row(0)[x * 3], bits[x] == '1' ? 255 : 0) << "pixel " << x;

    // An 8-bit file with a palette of 2 whose pixels use index 200: black.
    std::string g = BmpHeaders(2, 1, 8, 0, 40, 8, 2) + std::string("\x10\x20\x30\0\x40\x50\x60\0", 8);
    // Pixel 0 uses index 1, so its blue byte is 0x40; pixel 1 uses 200, and its bytes 3..5 must
    // read 0.
    g += std::string {1, static_cast<char>(200), 0, 0};
    testfiles::WriteBytes(dir / "index.bmp", g);
    ASSERT_TRUE(platform::ReadBmpFile(dir / "index.bmp", out).ok);
    EXPECT_EQ(out.row(0)[0], 0x40);
    EXPECT_EQ(out.row(0)[3], 0);
    EXPECT_EQ(out.row(0)[5], 0);
}

// Each bad file must fail with a non-empty detail while the pre-filled 2 x 2 bitmap keeps its size
// and contents.
TEST(BmpFile, RefusesHostileHeadersBeforeTouchingThePicture)
{
    testfiles::TempDir dir;
    // Two rows of 12 bytes: 3 pixels x 3 bytes = 9, padded to 12.
    const std::string pixels24(12 * 2, '\x55');
    auto sized = [&](std::int32_t w, std::int32_t h) { return BmpHeaders(w, h, 24, 0, 40, 0) + pixels24; };
    std::string badOffset = sized(3, 2);
    // Offset 10 is the pixel data offset; 1 << 30 lies past the end of the file, and 20 lies
    // inside the 54 header bytes.
    Put32(badOffset, 10, 1u << 30);
    std::string lowOffset = sized(3, 2);
    Put32(lowOffset, 10, 20);
    std::string planes = sized(3, 2);
    // Offset 26 is the plane count.
    Put16(planes, 26, 0);
    // The red mask 0x00F0F000 has a gap between its set bits.
    const std::string gappyMasks =
        BmpHeaders(3, 2, 32, 3, 40, 12) + Masks(0x00F0F000, 0x0000000F, 0x000000F0) + std::string(24, '\0');

    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"magic", "XM" + sized(3, 2).substr(2)},
        {"short header", sized(3, 2).substr(0, 30)},
        {"zero width", sized(0, 2)},
        {"negative width", sized(-3, 2)},
        {"zero height", sized(3, 0)},
        {"wide", sized(20000, 2)},
        {"tall", sized(3, 16385)},
        {"most negative height", sized(3, INT_MIN)},
        {"huge both", sized(INT_MAX, INT_MAX)},
        {"truncated pixels", sized(3, 2).substr(0, 54 + 20)},
        {"claims many rows", sized(3, 5000)},
        {"offset beyond the file", badOffset},
        {"offset inside the headers", lowOffset},
        {"no planes", planes},
        {"run-length", BmpHeaders(3, 2, 8, 1, 40, 1024) + std::string(1024 + 64, '\0')},
        {"png inside", BmpHeaders(3, 2, 24, 5, 40, 0) + pixels24},
        {"two bits", BmpHeaders(3, 2, 2, 0, 40, 16) + std::string(16, '\0')},
        {"oversized palette", BmpHeaders(3, 2, 8, 0, 40, 0, 100000) + std::string(4096, '\0')},
        {"bit fields on 24 bits", BmpHeaders(3, 2, 24, 3, 40, 12) + Masks(0xFF0000, 0xFF00, 0xFF) + pixels24},
        {"gappy masks", gappyMasks},
        {"unknown header size", BmpHeaders(3, 2, 24, 0, 64, 0) + pixels24},
    };
    // "wide" is only 40000 pixels, so some refusals rest on a single dimension rather than the
    // pixel total.
    for (const auto& c : cases) {
        testfiles::WriteBytes(dir / "bad.bmp", c.bytes);
        TBitmap24 out;
        ASSERT_TRUE(out.setSize(2, 2));
        out.fill(0xA5);
        const platform::ImageStatus status = platform::ReadBmpFile(dir / "bad.bmp", out);
        EXPECT_FALSE(status.ok) << c.name;
        EXPECT_FALSE(status.detail.empty()) << c.name;
        EXPECT_EQ(out.width(), 2) << c.name;
        EXPECT_EQ(out.bits()[0], 0xA5) << c.name;
    }
}

// 8192 squared is 67,108,864. 8193 x 8192 = 67,117,056 and 16384 x 4097 = 67,125,248 exceed it,
// while 16384 x 4096 equals it and is not refused for size. 8000 x -8000 (64,000,000) shows a
// negative height counts by its magnitude.
TEST(BmpFile, MorePixelsThan8192SquaredAreRefusedForTheirSize) {
    testfiles::TempDir dir;
    const struct {
        std::int32_t width, height;
        bool refusedForSize;
    } cases[] = {
        {8193, 8192, true},  {16384, 4097, true},  {-16000, 16000, true}, {16000, -16000, true},
        {8192, 8192, false}, {16384, 4096, false}, {8000, -8000, false},
    };
    for (const auto& c : cases) {
        // Headers and a few pixels: the file is short of the size it claims either way.
        testfiles::WriteBytes(dir / "claimed.bmp",
                              BmpHeaders(c.width, c.height, 24, 0, 40, 0) + std::string(64, '\x55'));
        TBitmap24 out;
        ASSERT_TRUE(out.setSize(2, 2));
        out.fill(0xA5);
        const platform::ImageStatus status = platform::ReadBmpFile(dir / "claimed.bmp", out);
        EXPECT_FALSE(status.ok) << c.width << " x " << c.height;
        EXPECT_EQ(status.detail.ends_with("picture size out of range"), c.refusedForSize) << status.detail;
        EXPECT_EQ(out.width(), 2) << c.width << " x " << c.height;
    }
}
