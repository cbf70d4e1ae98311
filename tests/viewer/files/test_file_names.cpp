#include "viewer/files/file_names.h"
#include "viewer/files/image_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

using ovfiles::FileKind;

TEST(FileNames, TheExtensionDecidesHowAFileIsRead) {
    const struct {
        const char* path;
        FileKind kind;
    } cases[] = {
        {"/p/a.jpg", FileKind::Jpeg},
        {"/p/a.jpeg", FileKind::Jpeg},
        {"/p/a.JPG", FileKind::Jpeg},
        {"/p/photo.JPEG", FileKind::Document},
        {"/p/a.Jpg", FileKind::Jpeg},
        {"/p/a.bmp", FileKind::Bitmap},
        {"/p/a.dib", FileKind::Bitmap},
        {"/p/scan.BMP", FileKind::Bitmap},
        {"/p/a.DIB", FileKind::Document},
        {"/p/report.pdf", FileKind::Document},
        {"/p/scan.tif", FileKind::Document},
        {"/p/noext", FileKind::Document},
        {"/p/x.jpg/inside", FileKind::Document},
        {"/p/v2.d/photo.jpg", FileKind::Jpeg},
        {"-density", FileKind::Document},
        {"/p/a.jpg.pdf", FileKind::Document},
        {"/p/a.pdf.jpg", FileKind::Jpeg},
    };
    for (const auto& c : cases) EXPECT_EQ(ovfiles::KindOfFile(c.path), c.kind) << c.path;
}

TEST(FileNames, EveryNameTheImageListTakesIsReadAsAPicture) {
    for (const char* name : {"a.jpg", "PHOTO.JPG", "b.Jpg", "c.jPG", "scan.BMP", "d.Bmp", "e.bmp", "f.bMP"}) {
        EXPECT_TRUE(ovfiles::IsListedImageName(name)) << name;
        EXPECT_NE(ovfiles::KindOfFile(std::string("/p/") + name), FileKind::Document) << name;
    }
}

TEST(FileNames, PathParts)
{
    EXPECT_EQ(ovfiles::FileNamePart("/a/b.c/d.jpg"), "d.jpg");
    EXPECT_EQ(ovfiles::FolderPart("/a/b.c/d.jpg"), "/a/b.c/");
    EXPECT_EQ(ovfiles::FileNamePart("d.jpg"), "d.jpg");
    EXPECT_EQ(ovfiles::FolderPart("d.jpg"), "");
    EXPECT_EQ(ovfiles::ExtensionOf("/a/b.c/d"), "");
    EXPECT_EQ(ovfiles::ExtensionOf("/a/b/d.tar.gz"), ".gz");
}

TEST(FileNames, OnlyAKnownImageExtensionIsStripped)
{
    const struct {
        const char* base;
        const char* stripped;
    } cases[] = {
        {"/s/note.png", "/s/note"},
        {"/s/note.jpg", "/s/note"},
        {"/s/NOTE.JPEG", "/s/NOTE"},
        {"/s/scan.Bmp", "/s/scan"},
        {"/s/doc.pdf", "/s/doc"},
        {"/s/a.b130110153042", "/s/a.b130110153042"},  // a prefix with a dot keeps its time stamp
        {"/s/report.v2", "/s/report.v2"},
        {"/s/archive.tar.gz", "/s/archive.tar.gz"},
        {"/s.jpg/im130110153042", "/s.jpg/im130110153042"},
        {"/s/im130110153042", "/s/im130110153042"},
    };
    for (const auto& c : cases) EXPECT_EQ(ovfiles::StripImageExtension(c.base), c.stripped) << c.base;
}

TEST(FileNames, SnapshotStampIsTwoDigitsEachOfLocalDateAndTime)
{
    const struct {
        int year, month, day, hour, minute, second;
        const char* stamp;
    } cases[] = {
        {2013, 1, 10, 15, 30, 42, "130110153042"},
        {2000, 12, 31, 23, 59, 59, "001231235959"},
        {2009, 2, 3, 4, 5, 6, "090203040506"},
        {2026, 7, 1, 0, 0, 0, "260701000000"},
    };
    for (const auto& c : cases) {
        std::tm t {};
        t.tm_year = c.year - 1900;
        t.tm_mon = c.month - 1;
        t.tm_mday = c.day;
        t.tm_hour = c.hour;
        t.tm_min = c.minute;
        t.tm_sec = c.second;
        EXPECT_EQ(ovfiles::SnapshotStamp(t), c.stamp);
    }
    const std::string now = ovfiles::SnapshotStampNow();
    EXPECT_EQ(now.size(), 12u);
    EXPECT_TRUE(std::all_of(now.begin(), now.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        << now;
}

TEST(FileNames, APrefixNamingAnotherFolderIsRefused)
{
    EXPECT_EQ(ovfiles::SnapshotBase("/s/", "im", "130110153042"), "/s/im130110153042");
    EXPECT_EQ(ovfiles::SnapshotBase("/s/", "a.b", "130110153042"), "/s/a.b130110153042");
    EXPECT_EQ(ovfiles::SnapshotBase("/s/", "", "130110153042"), "/s/130110153042");
    for (const char* prefix : {"../im", "a/b", "/etc/x", "im/"}) {
        EXPECT_FALSE(ovfiles::NamePrefixAllowed(prefix)) << prefix;
        EXPECT_EQ(ovfiles::SnapshotBase("/s/", prefix, "130110153042"), std::nullopt) << prefix;
    }
    EXPECT_FALSE(ovfiles::NamePrefixAllowed(std::string("im\0x", 4)));
}
