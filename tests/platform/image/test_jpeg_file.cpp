/*
 * Checks JPEG writing and reading through TBitmap24 with platform::WriteJpeg and
 * platform::ReadJpegFile. Round trips compare pictures within a small tolerance, and
 * ReadHeaderFacts opens written files with libjpeg directly to inspect sampling, quantisation and
 * progression. Grey, progressive and many-scan inputs are written with libjpeg's compressor.
 * Damaged and oversized inputs come from patching the baseline frame header of a good file. The
 * bitmap's row 0 is the picture's bottom, so code feeding libjpeg hands it rows from the highest
 * index down.
 */
#include "platform/image/jpeg_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "tests/support/file_fixtures.h"

namespace {

// Uses EXPECT rather than ASSERT, so the bytes on disk are returned even after a failed write.
std::string Write(const TBitmap24& picture, const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    const platform::ImageStatus status = platform::WriteJpeg(picture, f);
    std::fclose(f);
    EXPECT_TRUE(status.ok) << status.detail;
    return testfiles::ReadBytes(path);
}

// Four quadrants of distinct colours; the bottom-left one is the first in memory.
void FillQuadrants(TBitmap24& b) {
    // Each quadrant index q counts 2 for the upper half of memory rows and 1 for the right half.
    const std::uint8_t colours[4][3] = {{0, 0, 220}, {0, 200, 0}, {230, 0, 0}, {240, 240, 240}};
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            const int q = (y >= b.height() / 2 ? 2 : 0) + (x >= b.width() / 2 ? 1 : 0);
            std::memcpy(b.row(y) + x * 3, colours[q], 3);
        }
}

// Sampling factors of components 0 and 1, and the first step of quantisation table 0.
struct HeaderFacts {
    bool progressive = true;
    int lumaH = 0, lumaV = 0, chromaH = 0, chromaV = 0;
    int firstLumaStep = 0;
    int components = 0;
};

// Uses libjpeg's standard error manager, whose default on a fatal error ends the process, so it
// suits only files just written by a working encoder.
HeaderFacts ReadHeaderFacts(const std::string& path) {
    HeaderFacts facts;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    jpeg_stdio_src(&cinfo, f);
    jpeg_read_header(&cinfo, TRUE);
    facts.progressive = cinfo.progressive_mode;
    facts.components = cinfo.num_components;
    facts.lumaH = cinfo.comp_info[0].h_samp_factor;
    facts.lumaV = cinfo.comp_info[0].v_samp_factor;
    facts.chromaH = cinfo.comp_info[1].h_samp_factor;
    facts.chromaV = cinfo.comp_info[1].v_samp_factor;
    // Slot 0 holds the table libjpeg's defaults give to luma; quantval[0] is its DC step.
    facts.firstLumaStep = cinfo.quant_tbl_ptrs[0]->quantval[0];
    jpeg_destroy_decompress(&cinfo);
    std::fclose(f);
    return facts;
}

}  // namespace

// Sizes include odd ones and ones that are not multiples of 16, so partial blocks at the edges are
// exercised.
TEST(JpegFile, RoundTripKeepsSizeOrientationAndColoursWithinJpegTolerance)
{
    testfiles::TempDir dir;
    const struct {
        int width, height;
    } sizes[] = {{1, 1}, {2, 2}, {7, 5}, {16, 16}, {33, 17}, {64, 48}, {641, 479}};
    for (const auto& s : sizes) {
        TBitmap24 picture, back;
        ASSERT_TRUE(picture.setSize(s.width, s.height));
        testfiles::FillRamps(picture);
        Write(picture, dir / "ramps.jpg");
        const platform::ImageStatus read = platform::ReadJpegFile(dir / "ramps.jpg", back);
        ASSERT_TRUE(read.ok) << read.detail;
        ASSERT_EQ(back.width(), s.width);
        ASSERT_EQ(back.height(), s.height);
        EXPECT_LE(testfiles::MaxDifference(picture, back), 6) << s.width << " x " << s.height;
    }
    // Quadrants: a flipped or mirrored read shows at once.
    TBitmap24 picture, back;
    ASSERT_TRUE(picture.setSize(64, 48));
    FillQuadrants(picture);
    Write(picture, dir / "quadrants.jpg");
    ASSERT_TRUE(platform::ReadJpegFile(dir / "quadrants.jpg", back).ok);
    // Sample points sit at quadrant centres, away from the borders that 4:2:0 chroma blurs.
    for (const auto& [x, y] : {std::pair {16, 12}, {48, 12}, {16, 36}, {48, 36}})
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(back.row(y)[x * 3 + c], picture.row(y)[x * 3 + c], 6) << x << "," << y << " byte " << c;
}

TEST(JpegFile, WritesBaselineQuality90With420Chroma)
{
    testfiles::TempDir dir;
    TBitmap24 picture;
    ASSERT_TRUE(picture.setSize(40, 30));
    testfiles::FillRamps(picture);
    Write(picture, dir / "p.jpg");
    const HeaderFacts facts = ReadHeaderFacts(dir / "p.jpg");
    EXPECT_FALSE(facts.progressive);
    EXPECT_EQ(facts.components, 3);
    // Luma sampled 2 x 2 against chroma 1 x 1 is 4:2:0.
    EXPECT_EQ(facts.lumaH, 2);
    EXPECT_EQ(facts.lumaV, 2);
    EXPECT_EQ(facts.chromaH, 1);
    EXPECT_EQ(facts.chromaV, 1);
    // The standard luma table's first step 16, scaled for quality 90 (20 %): 3.
    EXPECT_EQ(facts.firstLumaStep, 3);
    const std::string bytes = testfiles::ReadBytes(dir / "p.jpg");
    // FF C0 is the baseline frame marker.
    EXPECT_NE(bytes.find("\xFF\xC0"), std::string::npos) << "no baseline frame marker";
}

// A one-component file must be spread into three equal bytes per pixel.
TEST(JpegFile, ReadsGreyPicturesIntoEqualBytes)
{
    testfiles::TempDir dir;
    // A grey JPEG written with libjpeg directly.
    const int w = 9, h = 4;
    std::FILE* f = std::fopen((dir / "grey.jpg").c_str(), "wb");
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = w;
    cinfo.image_height = h;
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    // Quality 100 keeps the two grey levels within the tolerance of 4.
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::uint8_t row[w];
    for (int y = 0; y < h; ++y) {
        // JPEG stores the top scanline first, so the dark rows become the top, which is the high
        // row indices in the bitmap.
        for (int x = 0; x < w; ++x) row[x] = static_cast<std::uint8_t>(y < h / 2 ? 30 : 200);  // dark top
        JSAMPROW r = row;
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(f);

    TBitmap24 back;
    ASSERT_TRUE(platform::ReadJpegFile(dir / "grey.jpg", back).ok);
    ASSERT_EQ(back.width(), w);
    ASSERT_EQ(back.height(), h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = back.row(y) + x * 3;
            EXPECT_EQ(p[0], p[1]);
            EXPECT_EQ(p[1], p[2]);
            EXPECT_NEAR(p[0], y >= h / 2 ? 30 : 200, 4) << "row " << y << " from the bottom";
        }
}

TEST(JpegFile, RefusesDamagedAndHostileFiles)
{
    testfiles::TempDir dir;
    TBitmap24 picture;
    ASSERT_TRUE(picture.setSize(96, 64));
    testfiles::FillRamps(picture);
    const std::string good = Write(picture, dir / "good.jpg");

    const std::size_t sof = good.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    // After FF C0 come a 2-byte length and a precision byte, then the big-endian height (sof + 5,
    // 6) and width (sof + 7, 8).
    auto withSize = [&](int width, int height) {
        std::string s = good;
        s[sof + 5] = static_cast<char>(height >> 8);
        s[sof + 6] = static_cast<char>(height & 0xFF);
        s[sof + 7] = static_cast<char>(width >> 8);
        s[sof + 8] = static_cast<char>(width & 0xFF);
        return s;
    };
    std::string corrupt = good;
    const std::size_t sos = good.find("\xFF\xDA");
    ASSERT_NE(sos, std::string::npos);
    // Sets every seventh byte of the entropy data to 0xFF, from 20 bytes past the scan marker to
    // 40 before the end, which breaks the coded data.
    for (std::size_t i = sos + 20; i < corrupt.size() - 40; i += 7) corrupt[i] = static_cast<char>(0xFF);

    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty.jpg", ""},
        {"text.jpg", "no picture in here"},
        {"head.jpg", good.substr(0, 2)},
        {"truncated.jpg", good.substr(0, good.size() / 2)},
        {"no-end.jpg", good.substr(0, good.size() - 2 - 100)},
        {"corrupt.jpg", corrupt},
        {"wide.jpg", withSize(20000, 64)},
        {"tall.jpg", withSize(96, 16385)},
        {"huge.jpg", withSize(65535, 65535)},
        {"zero.jpg", withSize(0, 64)},
    };
    for (const auto& c : cases) {
        testfiles::WriteBytes(dir / c.name, c.bytes);
        TBitmap24 out;
        const platform::ImageStatus status = platform::ReadJpegFile(dir / c.name, out);
        EXPECT_FALSE(status.ok) << c.name;
        EXPECT_FALSE(status.detail.empty()) << c.name;
    }
    // Not files at all: a missing name, a folder, a FIFO (must not wait for a writer).
    ASSERT_EQ(::mkfifo((dir / "fifo.jpg").c_str(), 0600), 0);
    for (const std::string& path : {dir / "missing.jpg", dir.path, dir / "fifo.jpg"}) {
        TBitmap24 out;
        EXPECT_FALSE(platform::ReadJpegFile(path, out).ok) << path;
    }
}

// Same limits as the BMP test; JPEG sizes are unsigned 16-bit, so no negative cases.
TEST(JpegFile, MorePixelsThan8192SquaredAreRefusedBeforeThePictureIsTouched) {
    testfiles::TempDir dir;
    TBitmap24 small;
    ASSERT_TRUE(small.setSize(16, 16));
    testfiles::FillRamps(small);
    const std::string good = Write(small, dir / "small.jpg");
    const std::size_t sof = good.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    const struct {
        int width, height;
        bool refusedForSize;
    } cases[] = {
        {8193, 8192, true},  {16384, 4097, true},  {16000, 16000, true},
        {8192, 8192, false}, {16384, 4096, false}, {8000, 8000, false},
    };
    for (const auto& c : cases) {
        // The small file's data under a header claiming the size: a few hundred bytes.
        std::string claimed = good;
        claimed[sof + 5] = static_cast<char>(c.height >> 8);
        claimed[sof + 6] = static_cast<char>(c.height & 0xFF);
        claimed[sof + 7] = static_cast<char>(c.width >> 8);
        claimed[sof + 8] = static_cast<char>(c.width & 0xFF);
        testfiles::WriteBytes(dir / "claimed.jpg", claimed);
        TBitmap24 out;
        ASSERT_TRUE(out.setSize(2, 2));
        out.fill(0xA5);
        const platform::ImageStatus status = platform::ReadJpegFile(dir / "claimed.jpg", out);
        // Either way the data does not fill the picture; only the size decides when it is refused.
        EXPECT_FALSE(status.ok) << c.width << " x " << c.height;
        EXPECT_EQ(status.detail.ends_with("picture size out of range"), c.refusedForSize) << status.detail;
        // A file not refused for size may have been decoded partly into out, so the untouched
        // picture is checked only for size refusals.
        if (c.refusedForSize) {
            EXPECT_EQ(out.width(), 2) << c.width << " x " << c.height;
            EXPECT_EQ(out.bits()[0], 0xA5) << c.width << " x " << c.height;
        }
    }
}

TEST(JpegFile, WritingNothingFails)
{
    testfiles::TempDir dir;
    TBitmap24 empty;
    std::FILE* f = std::fopen((dir / "x.jpg").c_str(), "wb");
    // A default-constructed bitmap has nothing to write and must fail.
    EXPECT_FALSE(platform::WriteJpeg(empty, f).ok);
    std::fclose(f);
    // A stream that cannot be written.
    TBitmap24 picture;
    ASSERT_TRUE(picture.setSize(64, 64));
    testfiles::FillRamps(picture);
    // Every write to /dev/full fails for lack of space, so the write error must reach the status.
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    EXPECT_FALSE(platform::WriteJpeg(picture, full).ok);
    std::fclose(full);
}

TEST(JpegFile, ReadsProgressiveFiles)
{
    testfiles::TempDir dir;
    TBitmap24 picture, back;
    ASSERT_TRUE(picture.setSize(50, 30));
    testfiles::FillRamps(picture);
    std::FILE* f = std::fopen((dir / "progressive.jpg").c_str(), "wb");
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = 50;
    cinfo.image_height = 30;
    cinfo.input_components = 3;
    // JCS_EXT_BGR matches the bitmap's B, G, R byte order.
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    // Replaces the default scan list with libjpeg's simple progressive script.
    jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    // The JPEG top row is the bitmap's last row.
    for (int y = 29; y >= 0; --y) {
        JSAMPROW r = picture.row(y);
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(f);
    EXPECT_TRUE(ReadHeaderFacts(dir / "progressive.jpg").progressive);
    const platform::ImageStatus read = platform::ReadJpegFile(dir / "progressive.jpg", back);
    ASSERT_TRUE(read.ok) << read.detail;
    EXPECT_LE(testfiles::MaxDifference(picture, back), 6);
}

namespace {

// A progressive file with one scan per coefficient and component, each coefficient sent in
// `passes` successive-approximation passes.
void WriteManyScans(const TBitmap24& picture, const std::string& path, int passes) {
    std::vector<jpeg_scan_info> scans;
    // Fields are component count, component indices, spectral start, spectral end, Ah and Al; this
    // first scan carries the DC terms of all three components at full precision.
    scans.push_back({3, {0, 1, 2, 0}, 0, 0, 0, 0});
    for (int c = 0; c < 3; ++c)
        for (int k = 1; k < 64; ++k)
            for (int p = 0; p < passes; ++p) {
                // With passes = 3, coefficient k goes out as (Ah 0, Al 2), then (2, 1), then (1,
                // 0); with one pass it is sent whole as (0, 0).
                const int al = passes - 1 - p;
                scans.push_back({1, {c, 0, 0, 0}, k, k, p == 0 ? 0 : al + 1, al});
            }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = static_cast<JDIMENSION>(picture.width());
    cinfo.image_height = static_cast<JDIMENSION>(picture.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    // Set after jpeg_set_defaults, which clears any scan list given before it.
    cinfo.scan_info = scans.data();
    cinfo.num_scans = static_cast<int>(scans.size());
    jpeg_start_compress(&cinfo, TRUE);
    for (int y = picture.height() - 1; y >= 0; --y) {
        // row() of a const bitmap yields a const pointer, while JSAMPROW is not const.
        JSAMPROW r = const_cast<JSAMPROW>(picture.row(y));
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(f);
}

}  // namespace

// The reader must accept 190 scans and refuse 568 with a detail that mentions scans, so its limit
// lies somewhere between the two.
TEST(JpegFile, RefusesAProgressiveFileOfTooManyScans)
{
    testfiles::TempDir dir;
    TBitmap24 picture, back;
    ASSERT_TRUE(picture.setSize(16, 16));
    testfiles::FillRamps(picture);
    WriteManyScans(picture, dir / "190.jpg", 1);  // 1 + 3 x 63 scans
    WriteManyScans(picture, dir / "568.jpg", 3);  // 1 + 3 x 63 x 3 scans
    const platform::ImageStatus fine = platform::ReadJpegFile(dir / "190.jpg", back);
    ASSERT_TRUE(fine.ok) << fine.detail;
    EXPECT_LE(testfiles::MaxDifference(picture, back), 6);
    const platform::ImageStatus many = platform::ReadJpegFile(dir / "568.jpg", back);
    EXPECT_FALSE(many.ok);
    EXPECT_NE(many.detail.find("scans"), std::string::npos) << many.detail;
}
