/*
 * Checks how the image list of a folder is built, searched, stepped through and shrunk by a
 * deletion, against files made in a fresh temporary folder for each test. fListeFichiers fills a
 * name list, IndexOfName looks names up in it, and PreviousImageIndex and NextImageIndex move an
 * index through it with wrap-around. DeleteImage takes both the list and the current index and
 * updates them together. The tests only run these in that order, always listing first.
 */
#include "viewer/files/image_list.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <clocale>

#include "tests/support/file_fixtures.h"

using Names = std::vector<std::string>;

namespace {

// Each file gets one byte of content, so every name made here is a non-empty regular file.
void Touch(const testfiles::TempDir& dir, const Names& names) {
    for (const auto& n : names) testfiles::WriteBytes(dir / n, "x");
}

// Sets a locale for one test and puts the C locale back afterwards.
struct LocaleScope {
    // True only when setlocale accepted the name; the destructor still restores "C" when it did
    // not.
    bool ok;
    explicit LocaleScope(const char* name) : ok(std::setlocale(LC_ALL, name) != nullptr) {}
    ~LocaleScope() { std::setlocale(LC_ALL, "C"); }
};

}  // namespace

TEST(ImageList, ListsJpgAndBmpRegularFilesSortedWithoutRegardToCase)
{
    testfiles::TempDir dir;
    // Only .jpg and .bmp in any letter case should pass: .jpeg, .png, .txt and the name ending in
    // "~" are left out.
    Touch(dir, {"b.jpg", "A.bmp", "c.JPG", "notes.txt", "photo.jpeg", "scan.png", "d.Bmp", ".hidden.jpg.1a2b3c4d~"});
    ::mkdir((dir / "folder.jpg").c_str(), 0700);
    ::mkfifo((dir / "pipe.bmp").c_str(), 0600);
    ::symlink((dir / "b.jpg").c_str(), (dir / "link.jpg").c_str());
    ::symlink((dir / "gone.jpg").c_str(), (dir / "dangling.jpg").c_str());
    // Starts non-empty to show that listing replaces the list rather than appending to it.
    Names list = {"stale.jpg"};
    ovfiles::fListeFichiers(dir.path, list);
    // The folder, the fifo and the dangling link are dropped although their names end in .jpg or
    // .bmp, while the link to a regular file is kept.
    EXPECT_EQ(list, (Names {"A.bmp", "b.jpg", "c.JPG", "d.Bmp", "link.jpg"}));

    // Without the trailing separator, the same list.
    Names again;
    // Drops the last character of dir.path, its trailing separator.
    ovfiles::fListeFichiers(dir.path.substr(0, dir.path.size() - 1), again);
    EXPECT_EQ(again, list);
}

TEST(ImageList, NamesDifferingOnlyInLetterCaseAreBothKept)
{
    testfiles::TempDir dir;
    Touch(dir, {"same.jpg", "Same.jpg", "SAME.JPG", "other.bmp"});
    Names list;
    ovfiles::fListeFichiers(dir.path, list);
    // Sorting is by name without regard to case first ("other" before "same"), then the three
    // equal names fall back to byte order, where upper case comes first.
    EXPECT_EQ(list, (Names {"other.bmp", "SAME.JPG", "Same.jpg", "same.jpg"}));
    // Looking a name up: the exact name first, else the first without regard to case.
    EXPECT_EQ(ovfiles::IndexOfName(list, "same.jpg"), 3);
    // An exact match wins, even though "SAME.JPG" at index 1 also matches without regard to case.
    EXPECT_EQ(ovfiles::IndexOfName(list, "Same.jpg"), 2);
    // No exact match, so the first case-insensitive one, "SAME.JPG" at index 1.
    EXPECT_EQ(ovfiles::IndexOfName(list, "sAmE.jpg"), 1);
    EXPECT_EQ(ovfiles::IndexOfName(list, "OTHER.BMP"), 0);
    EXPECT_EQ(ovfiles::IndexOfName(list, "missing.jpg"), -1);
}

TEST(ImageList, OrderFollowsTheLocale)
{
    LocaleScope locale("en_US.UTF-8");
    // The test is skipped rather than failed where the locale is missing.
    if (!locale.ok) GTEST_SKIP() << "locale en_US.UTF-8 not installed";
    testfiles::TempDir dir;
    Touch(dir, {"zeta.jpg", "\xC3\xA9lan.jpg", "Eagle.jpg", "fox.bmp", "\xC3\x89t\xC3\xA9.jpg"});
    Names list;
    ovfiles::fListeFichiers(dir.path, list);
    // Accented letters sort beside their base letter, not after "z" as bytes would.
    EXPECT_EQ(list, (Names {"Eagle.jpg", "\xC3\xA9lan.jpg", "\xC3\x89t\xC3\xA9.jpg", "fox.bmp", "zeta.jpg"}));
}

TEST(ImageList, AFolderThatCannotBeReadGivesAnEmptyList)
{
    Names list = {"old.jpg"};
    // A folder that cannot be read clears the list, so "old.jpg" does not survive.
    ovfiles::fListeFichiers("/nonexistent/folder/", list);
    EXPECT_TRUE(list.empty());
}

TEST(ImageList, PreviousAndNextWrapAround)
{
    // Each row gives the current index, the list size, and the index expected for previous and for
    // next.
    const struct {
        int index, count, previous, next;
    } cases[] = {
        {-1, 3, 2, 0},  // at start-up: next shows the first image, previous the last
        {0, 3, 2, 1},
        {1, 3, 0, 2},
        {2, 3, 1, 0},
        {0, 1, 0, 0},
        {-1, 0, -1, 0},  // an empty list shows nothing either way
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ovfiles::PreviousImageIndex(c.index, c.count), c.previous) << c.index << " of " << c.count;
        EXPECT_EQ(ovfiles::NextImageIndex(c.index, c.count), c.next) << c.index << " of " << c.count;
    }
    // A walk through three images and back.
    int index = -1;
    Names seen;
    // Starting from -1, next gives 0, 1, 2, then wraps to 0.
    for (int i = 0; i < 4; ++i) seen.push_back(std::to_string(index = ovfiles::NextImageIndex(index, 3)));
    // From 0, previous wraps to 2, then gives 1, 0, and wraps to 2 again.
    for (int i = 0; i < 4; ++i) seen.push_back(std::to_string(index = ovfiles::PreviousImageIndex(index, 3)));
    EXPECT_EQ(seen, (Names {"0", "1", "2", "0", "2", "1", "0", "2"}));
}

TEST(ImageList, DeletingShowsTheFollowingImageOrTheOneBefore)
{
    testfiles::TempDir dir;
    Touch(dir, {"a.jpg", "b.jpg", "c.jpg"});
    Names list;
    ovfiles::fListeFichiers(dir.path, list);

    // The middle one: the image that followed it.
    int index = 1;
    ASSERT_TRUE(ovfiles::ImageFileExists(dir / "b.jpg"));
    // The current index and the list are passed by reference and updated in place; the outcome
    // tells whether the file went and which path to show next.
    ovfiles::DeleteOutcome out = ovfiles::DeleteImage(dir.path, dir / "b.jpg", list, index);
    EXPECT_TRUE(out.deleted);
    EXPECT_FALSE(testfiles::Exists(dir / "b.jpg"));
    EXPECT_EQ(list, (Names {"a.jpg", "c.jpg"}));
    // The index stays at 1, which now names c.jpg, the image that followed.
    EXPECT_EQ(index, 1);
    EXPECT_EQ(out.nextPath, dir / "c.jpg");

    // The last one: the new last one.
    out = ovfiles::DeleteImage(dir.path, dir / "c.jpg", list, index);
    EXPECT_TRUE(out.deleted);
    EXPECT_EQ(list, (Names {"a.jpg"}));
    // Deleting the last entry moves the index back by one, here from 1 to 0.
    EXPECT_EQ(index, 0);
    EXPECT_EQ(out.nextPath, dir / "a.jpg");

    // The only one: nothing to show.
    out = ovfiles::DeleteImage(dir.path, dir / "a.jpg", list, index);
    EXPECT_TRUE(out.deleted);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(index, -1);
    EXPECT_EQ(out.nextPath, "");
}

TEST(ImageList, AFailedDeletionKeepsListAndIndex)
{
    testfiles::TempDir dir;
    Touch(dir, {"a.jpg", "b.jpg"});
    ::mkdir((dir / "c.jpg").c_str(), 0700);  // a folder under a picture's name
    Names list;
    ovfiles::fListeFichiers(dir.path, list);
    ASSERT_EQ(list, (Names {"a.jpg", "b.jpg"}));
    EXPECT_FALSE(ovfiles::ImageFileExists(dir / "c.jpg"));
    EXPECT_FALSE(ovfiles::ImageFileExists(dir / "gone.jpg"));
    EXPECT_FALSE(ovfiles::ImageFileExists(""));
    for (const std::string& path : {dir / "gone.jpg", dir / "c.jpg"}) {
        int index = 1;
        const ovfiles::DeleteOutcome out = ovfiles::DeleteImage(dir.path, path, list, index);
        EXPECT_FALSE(out.deleted) << path;
        // The failure detail names the path that was asked for.
        EXPECT_NE(out.detail.find(path), std::string::npos) << out.detail;
        EXPECT_EQ(index, 1);
        EXPECT_EQ(list, (Names {"a.jpg", "b.jpg"}));
        EXPECT_EQ(out.nextPath, "");
    }
    EXPECT_TRUE(testfiles::Exists(dir / "c.jpg"));
}
