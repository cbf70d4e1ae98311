/*
 * Checks the private profile layer. ParseProfileInt accepts signed decimal and unsigned
 * hexadecimal that fit in 32 bits. Read and write calls act on an ini file inside a TempFolder.
 * Writes create the file, merge keys by case-insensitive section and key names, and use CR LF
 * ends. They also keep the file's permissions, leave no other file beside it and refuse line
 * breaks. A refused or failed update leaves the file and folder as they were. Writers on several
 * threads each keep their keys.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "tests/platform/profile/temp_folder.h"
#include "platform/profile/private_profile.h"

using namespace platform;

namespace {

TEST(ParseProfileInt, DecimalAndHexadecimalOnly) {
    // Hexadecimal may use either case of prefix and digits, and holds up to 32 bits read as two's
    // complement, so 0xFFFFFFFF gives -1. It takes no sign. Trailing text, inner blanks and empty
    // input are refused.
    const struct {
        const char* text;
        std::optional<std::int32_t> expected;
    } cases[] = {
        {"0", 0},
        {"-17", -17},
        {"+5", 5},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"0x20", 32},
        {"0X1f", 31},
        {"0xFFFFFFFF", -1},
        {"0x100000000", std::nullopt},
        {"0x", std::nullopt},
        {"0x1G", std::nullopt},
        {"-0x10", std::nullopt},
        {"12abc", std::nullopt},
        {"true", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"1 2", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseProfileInt(c.text), c.expected) << c.text;
}

TEST(PrivateProfile, WritesCreateMergeAndReadBack) {
    TempFolder folder;
    const std::string path = folder.path + "Ovelio.ini";
    // With no file yet, both reads fall back to their defaults.
    EXPECT_EQ(ReadProfileString("A", "k", "dflt", path), "dflt");
    EXPECT_EQ(ReadProfileInt("A", "k", 7, path), 7);

    ASSERT_TRUE(WriteProfileString("pluginFaussesCouleurs", "LUT", "3", path));
    ASSERT_TRUE(WriteProfileString("Contours", "couleur", "255", path));
    // "lut" matches the existing "LUT", so the value is replaced in place and keeps the first
    // spelling, while [Contours] stays after [pluginFaussesCouleurs].
    ASSERT_TRUE(WriteProfileString("pluginFaussesCouleurs", "lut", "0x10", path));
    EXPECT_EQ(ReadBytes(path), "[pluginFaussesCouleurs]\r\nLUT=0x10\r\n[Contours]\r\ncouleur=255\r\n");
    EXPECT_EQ(ReadProfileInt("PLUGINFAUSSESCOULEURS", "LUT", 0, path), 16);
    EXPECT_EQ(ReadProfileString("Contours", "COULEUR", "", path), "255");
    EXPECT_EQ(ReadProfileInt("Contours", "missing", -4, path), -4);
    // Only the ini file is present, so nothing used while writing is left behind.
    EXPECT_EQ(EntryCount(folder.path), 1u);  // no temporary file left behind
}

TEST(PrivateProfile, KeepsThePermissionsOfTheFileItReplaces) {
    TempFolder folder;
    const std::string path = folder.path + "Ovelio.ini";
    WriteBytes(path, "[A]\r\nk=1\r\n");
    // 0640 is set on purpose, so that a replacement file with a new file's mode would show.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(WriteProfileString("A", "k", "2", path));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Each row is a file that must not be written; the old content (if any) stays whole and nothing
// is left beside it.
TEST(PrivateProfile, RefusedWritesLeaveEverythingAsItWas) {
    // The three ways a write must fail: a read-only file, a parent folder that does not exist, and
    // a directory at the file's path.
    enum class Make { ReadOnlyFile, MissingFolder, Directory };
    for (const Make make : {Make::ReadOnlyFile, Make::MissingFolder, Make::Directory}) {
        TempFolder folder;
        std::string path = folder.path + "Ovelio.ini";
        const std::string content = "[A]\r\nk=1\r\n";
        if (make == Make::ReadOnlyFile) {
            WriteBytes(path, content);
            // Even a process that the system lets write everywhere must leave a read-only file.
            ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
        } else if (make == Make::MissingFolder) {
            path = folder.path + "missing/Ovelio.ini";
        } else {
            ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
        }
        // Counted before the attempt, so the count afterwards shows nothing was created beside the
        // file.
        const std::size_t entries = EntryCount(folder.path);

        // UpdateProfileFile applies the edit to the file's ProfileText, and its detail must name
        // the path.
        const ProfileStatus status =
            UpdateProfileFile(path, [](ProfileText& text) { text.Set("A", "k", "2"); });
        EXPECT_FALSE(status.ok) << static_cast<int>(make);
        EXPECT_NE(status.detail.find(path), std::string::npos) << status.detail;
        EXPECT_FALSE(WriteProfileString("A", "k", "2", path));
        EXPECT_EQ(EntryCount(folder.path), entries);
        if (make == Make::ReadOnlyFile) {
            EXPECT_EQ(ReadBytes(path), content);
        }
        // Reads still work where there is something to read.
        EXPECT_EQ(ReadProfileString("A", "k", "none", path), make == Make::ReadOnlyFile ? "1" : "none");
    }
}

// A failed read leaves the ProfileText empty.
TEST(PrivateProfile, ADirectoryInPlaceOfTheFileFailsToRead) {
    TempFolder folder;
    const std::string path = folder.path + "Ovelio.ini";
    ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
    ProfileText text;
    const ProfileStatus status = ReadProfileFile(path, text);
    EXPECT_FALSE(status.ok);
    EXPECT_TRUE(text.Bytes().empty());
}

TEST(PrivateProfile, ValueWithALineBreakIsRefused) {
    TempFolder folder;
    const std::string path = folder.path + "Ovelio.ini";
    WriteBytes(path, "[A]\r\nk=1\r\n");
    // The line break would inject a new section, so the write is refused and the bytes stay the
    // same.
    EXPECT_FALSE(WriteProfileString("A", "k", "1\r\n[Injected]\r\nx=1", path));
    EXPECT_EQ(ReadBytes(path), "[A]\r\nk=1\r\n");
}

// For example, ("T", 3) gives "T3".
std::string Numbered(const char* prefix, int n) {
    std::string name(prefix);
    name.append(std::to_string(n));
    return name;
}

// Writers on several threads (the plug-ins write theirs at thread events): none loses another's key.
TEST(PrivateProfile, ConcurrentWritersAllSurvive) {
    TempFolder folder;
    const std::string path = folder.path + "Ovelio.ini";
    // Four threads write 25 keys each, each thread in its own section, and all 100 keys must read
    // back. No write may be built on file content that another thread has since replaced.
    constexpr int kThreads = 4;
    constexpr int kKeys = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int k = 0; k < kKeys; ++k) {
                WriteProfileString(Numbered("T", t), Numbered("k", k), std::to_string(k), path);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) {
        for (int k = 0; k < kKeys; ++k) {
            // The default -1 can never equal a written k, so a lost key fails the check.
            EXPECT_EQ(ReadProfileInt(Numbered("T", t), Numbered("k", k), -1, path), k);
        }
    }
}

}  // namespace
