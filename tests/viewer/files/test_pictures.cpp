/*
 * Checks how pictures are saved to disk and read back: SaveImageFile turns a base name into a path
 * with the right extension, writes it, and either finds a numbered free name (Keep) or overwrites
 * (Replace). KindOfFile tells the format from the written bytes, and LoadPictureFile decodes by
 * that kind. LoadPictureFile can also take a time limit and a stop function, and it refuses files
 * too large to be a picture. The helpers build test bitmaps and lower the process file-size limit
 * so that a failed write can be produced on demand.
 */
#include "viewer/files/pictures.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <utility>

#include "platform/image/jpeg_file.h"
#include "tests/support/file_fixtures.h"

using ovfiles::AtomicFile;
using ovfiles::SavedFormat;

namespace {

// An ASSERT failure here only returns from the helper, so callers carry on with whatever size the
// bitmap had.
void Picture(TBitmap24& b, int width, int height) {
    ASSERT_TRUE(b.setSize(width, height));
    testfiles::FillRamps(b);
}

// substr clamps, so a file shorter than n gives all of its bytes.
std::string Head(const std::string& path, std::size_t n) { return testfiles::ReadBytes(path).substr(0, n); }

// Lowers the largest file this process may write, for one test.
struct FileSizeLimit {
    rlimit saved {};
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
        // The old limits are saved first, and only the soft limit is lowered. The hard limit stays
        // as it was, so the destructor is allowed to raise the soft limit back.
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit lower = saved;
        lower.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved); }
};

}  // namespace

TEST(SavedPictures, NamesAndFormats)
{
    testfiles::TempDir dir;
    TBitmap24 picture, back;
    Picture(picture, 61, 37);
    const struct {
        std::string base;
        SavedFormat format;
        std::string written;
    } cases[] = {
        {dir / "im130110153042", SavedFormat::Jpeg, dir / "im130110153042.jpg"},
        {dir / "im130110153043", SavedFormat::Bitmap, dir / "im130110153043.bmp"},
        {dir / "a.b130110153042", SavedFormat::Jpeg, dir / "a.b130110153042.jpg"},
        {dir / "note.png", SavedFormat::Jpeg, dir / "note.jpg"},
        {dir / "note.png", SavedFormat::Bitmap, dir / "note.bmp"},
        {dir / "report.v2", SavedFormat::Bitmap, dir / "report.v2.bmp"},
        {dir / "it's \"q\" -density", SavedFormat::Jpeg, dir / "it's \"q\" -density.jpg"},
    };
    for (const auto& c : cases) {
        const ovfiles::SaveResult saved = ovfiles::SaveImageFile(picture, c.base, c.format, AtomicFile::Existing::Keep);
        ASSERT_TRUE(saved.ok) << saved.detail;
        EXPECT_EQ(saved.path, c.written);
        const ovfiles::FileKind kind = ovfiles::KindOfFile(saved.path);
        if (c.format == SavedFormat::Jpeg) {
            // A JPEG file starts with the bytes of its start-of-image marker, and a BMP with "BM".
            EXPECT_EQ(Head(saved.path, 3), "\xFF\xD8\xFF");
            EXPECT_EQ(kind, ovfiles::FileKind::Jpeg);
        } else {
            EXPECT_EQ(Head(saved.path, 2), "BM");
            EXPECT_EQ(kind, ovfiles::FileKind::Bitmap);
        }
        // Read back through the image loader: BMP exact, JPEG within its tolerance.
        const platform::ImageStatus read = ovfiles::LoadPictureFile(saved.path, kind, back);
        ASSERT_TRUE(read.ok) << read.detail;
        // BMP round-trips exactly; lossy JPEG may differ by up to 6 per channel.
        EXPECT_LE(testfiles::MaxDifference(picture, back), c.format == SavedFormat::Jpeg ? 6 : 0) << saved.path;
    }
    // Exactly one file per case, so no temporary file is left beside the results.
    EXPECT_EQ(dir.Names().size(), std::size(cases)) << "a temporary file was left behind";
}

TEST(SavedPictures, SnapshotsOfTheSameSecondDoNotOverwriteEachOther)
{
    testfiles::TempDir dir;
    TBitmap24 first, second, third, back;
    Picture(first, 16, 16);
    Picture(second, 20, 10);
    Picture(third, 8, 30);
    const std::string base = dir / "im130110153042";
    const auto a = ovfiles::SaveImageFile(first, base, SavedFormat::Bitmap, AtomicFile::Existing::Keep);
    const auto b = ovfiles::SaveImageFile(second, base, SavedFormat::Bitmap, AtomicFile::Existing::Keep);
    // Already carrying ".bmp", this name is not doubled: base.bmp and base_1.bmp exist, so it
    // becomes base_2.bmp.
    const auto c = ovfiles::SaveImageFile(third, base + ".bmp", SavedFormat::Bitmap, AtomicFile::Existing::Keep);
    ASSERT_TRUE(a.ok && b.ok && c.ok);
    EXPECT_EQ(a.path, base + ".bmp");
    EXPECT_EQ(b.path, base + "_1.bmp");
    EXPECT_EQ(c.path, base + "_2.bmp");
    // Each numbered file must still hold its own picture, so no save overwrote an earlier one.
    for (const auto& [path, picture] : {std::pair {a.path, &first}, {b.path, &second}, {c.path, &third}}) {
        ASSERT_TRUE(ovfiles::LoadPictureFile(path, ovfiles::FileKind::Bitmap, back).ok);
        EXPECT_EQ(testfiles::MaxDifference(*picture, back), 0) << path;
    }
}

TEST(SavedPictures, SavingUnderAChosenNameReplacesTheFile)
{
    testfiles::TempDir dir;
    TBitmap24 first, second, back;
    Picture(first, 16, 16);
    Picture(second, 20, 10);
    ASSERT_TRUE(ovfiles::SaveImageFile(first, dir / "note", SavedFormat::Bitmap, AtomicFile::Existing::Replace).ok);
    // With Replace, the existing note.bmp is overwritten in place instead of getting a numbered
    // name.
    const auto again = ovfiles::SaveImageFile(second, dir / "note.bmp", SavedFormat::Bitmap, AtomicFile::Existing::Replace);
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(again.path, dir / "note.bmp");
    ASSERT_TRUE(ovfiles::LoadPictureFile(again.path, ovfiles::FileKind::Bitmap, back).ok);
    EXPECT_EQ(testfiles::MaxDifference(second, back), 0);
    // Only note.bmp remains, so no temporary file was left behind.
    EXPECT_EQ(dir.Names(), (std::vector<std::string> {"note.bmp"}));
}

TEST(SavedPictures, AFailedWriteLeavesNoHalfFile)
{
    testfiles::TempDir dir;
    TBitmap24 small, large, back;
    Picture(small, 8, 8);
    ASSERT_TRUE(large.setSize(640, 480));
    // Noise: its JPEG too is far above the limit.
    unsigned seed = 1;
    for (std::int64_t i = 0; i < large.byteCount(); ++i)
        large.bits()[i] = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
    // Written before the limit is lowered, so this small file is complete.
    ASSERT_TRUE(ovfiles::SaveImageFile(small, dir / "kept", SavedFormat::Bitmap, AtomicFile::Existing::Replace).ok);
    {
        FileSizeLimit limit(4096);
        for (const SavedFormat format : {SavedFormat::Bitmap, SavedFormat::Jpeg}) {
            // Keep mode with a new name: both formats must fail and say why.
            const auto fresh = ovfiles::SaveImageFile(large, dir / "fresh", format, AtomicFile::Existing::Keep);
            EXPECT_FALSE(fresh.ok);
            EXPECT_FALSE(fresh.detail.empty());
        }
        // Replacing an existing file that fails halfway must leave the old file untouched.
        const auto over = ovfiles::SaveImageFile(large, dir / "kept", SavedFormat::Bitmap, AtomicFile::Existing::Replace);
        EXPECT_FALSE(over.ok);
    }
    // Neither a half file nor a temporary one; the file that was there is intact.
    EXPECT_EQ(dir.Names(), (std::vector<std::string> {"kept.bmp"}));
    ASSERT_TRUE(ovfiles::LoadPictureFile(dir / "kept.bmp", ovfiles::FileKind::Bitmap, back).ok);
    EXPECT_EQ(testfiles::MaxDifference(small, back), 0);
    // A folder that does not exist, and an empty picture.
    TBitmap24 empty;
    // A missing parent folder is not created by this save, so the save fails.
    EXPECT_FALSE(ovfiles::SaveImageFile(small, dir / "no/such/folder/x", SavedFormat::Jpeg, AtomicFile::Existing::Keep).ok);
    EXPECT_FALSE(ovfiles::SaveImageFile(empty, dir / "x", SavedFormat::Jpeg, AtomicFile::Existing::Keep).ok);
    EXPECT_EQ(dir.Names().size(), 1u);
}

TEST(SavedPictures, TheLoaderReadsByKindAndLeavesDocumentsToTheConverter)
{
    testfiles::TempDir dir;
    TBitmap24 picture, back;
    Picture(picture, 30, 20);
    const auto saved = ovfiles::SaveImageFile(picture, dir / "p", SavedFormat::Bitmap, AtomicFile::Existing::Keep);
    ASSERT_TRUE(saved.ok);
    EXPECT_TRUE(ovfiles::LoadPictureFile(saved.path, ovfiles::FileKind::Bitmap, back).ok);
    // A bitmap file under a JPEG name is not a JPEG.
    EXPECT_FALSE(ovfiles::LoadPictureFile(saved.path, ovfiles::FileKind::Jpeg, back).ok);
    // The Document kind is not decoded by this loader at all.
    EXPECT_FALSE(ovfiles::LoadPictureFile(saved.path, ovfiles::FileKind::Document, back).ok);
}

TEST(SavedPictures, APictureThatLooksEndlessIsRefusedFromItsSizeOrCutShort) {
    using namespace std::chrono_literals;
    testfiles::TempDir dir;
    // A picture's first bytes, then a terabyte of zeros that a decoder would read to its end
    // looking for the next marker (sparse: they take no room).
    testfiles::WriteSparse(dir / "endless.jpg", testfiles::JfifHead(), std::uintmax_t{1} << 40);
    testfiles::WriteSparse(dir / "endless.bmp", testfiles::BmpHeaders(64, 64, 24, 0, 40, 0), std::uintmax_t{1} << 40);
    TBitmap24 out;
    for (const auto& [name, kind] :
         {std::pair{"endless.jpg", ovfiles::FileKind::Jpeg}, std::pair{"endless.bmp", ovfiles::FileKind::Bitmap}}) {
        // Twenty seconds and an empty stop function. The refusal must come from the file's size
        // alone, before any decoding.
        const platform::ImageStatus read = ovfiles::LoadPictureFile(dir / name, kind, out, 20s, {});
        EXPECT_FALSE(read.ok) << name;
        EXPECT_NE(read.detail.find("far larger than any picture"), std::string::npos) << name << ": " << read.detail;
    }

    // The largest file we read, zeros after the first bytes again: reading it lasts seconds, and
    // the read ends at the time limit or when the caller stops waiting.
    const std::string largest = dir / "largest.jpg";
    // Exactly the largest size accepted, so this file passes the size check and reaches the
    // decoder.
    testfiles::WriteSparse(largest, testfiles::JfifHead(), platform::kMaxPictureFileBytes);
    TBitmap24 kept;
    Picture(kept, 8, 6);
    const struct {
        std::chrono::milliseconds limit;
        int asksBeforeStop;  // -1: never stops
        const char* reason;
    } cuts[] = {
        {100ms, -1, "not read within 100 ms"},
        {20000ms, 2, "no longer waited for"},
    };
    for (const auto& c : cuts) {
        // Refilled each round so the check below shows a failed read left the output bitmap
        // untouched.
        ASSERT_TRUE(out.assign(kept));
        int asks = 0;
        // With asksBeforeStop at 2, the first two calls return false and the third returns true;
        // at -1 it never stops.
        const std::function<bool()> stop = [&asks, &c] { return c.asksBeforeStop >= 0 && ++asks > c.asksBeforeStop; };
        const platform::ImageStatus read =
            ovfiles::LoadPictureFile(largest, ovfiles::FileKind::Jpeg, out, c.limit, stop);
        EXPECT_FALSE(read.ok) << c.reason;
        EXPECT_NE(read.detail.find(c.reason), std::string::npos) << read.detail;
        // The picture given is left as it was.
        EXPECT_EQ(testfiles::MaxDifference(out, kept), 0) << c.reason;
    }

    // A picture within the bounds reads as the plain read gives it.
    TBitmap24 picture, plain;
    Picture(picture, 30, 20);
    const auto saved = ovfiles::SaveImageFile(picture, dir / "p", SavedFormat::Jpeg, AtomicFile::Existing::Keep);
    ASSERT_TRUE(saved.ok);
    ASSERT_TRUE(ovfiles::LoadPictureFile(saved.path, ovfiles::FileKind::Jpeg, plain).ok);
    int asks = 0;
    const platform::ImageStatus read =
        ovfiles::LoadPictureFile(saved.path, ovfiles::FileKind::Jpeg, out, 20s, [&asks] { return ++asks > 1000; });
    ASSERT_TRUE(read.ok) << read.detail;
    // The bounded read gives the same pixels as the plain read above.
    EXPECT_EQ(testfiles::MaxDifference(out, plain), 0);
}
