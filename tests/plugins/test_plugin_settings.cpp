// The settings rules the plug-ins share: the leading integer of a value, keys read from and
// written to the settings file, and the paths built from the program's folder.
#include <gtest/gtest.h>

#include <string>

#include "tests/plugins/plugin_test_support.h"
#include "plugins/common/plugin_settings.h"

namespace {

using ovplugin::LeadingInt;
using plugintest::ProgramFolder;

TEST(PluginSettings, LeadingIntegerOfAValue) {
    const struct {
        const char* text;
        std::int32_t expected;
    } cases[] = {
        {"255", 255},        {"12abc", 12},         {"  -7", -7},         {"\t+42", 42},
        {"abc", 0},          {"", 0},               {"-", 0},             {"+x5", 0},
        {"  - 5", 0},        {"0x10", 0},           {"007", 7},           {"3.9", 3},
        {"2147483647", 2147483647},                 {"-2147483648", -2147483647 - 1},
        {"99999999999", 2147483647},                {"-99999999999", -2147483647 - 1},
        {"16711680", 16711680},
    };
    for (const auto& c : cases) EXPECT_EQ(LeadingInt(c.text), c.expected) << '"' << c.text << '"';
}

TEST(PluginSettings, KeysReadWithTheirDefaultsAndWrittenInOrder) {
    ProgramFolder folder;
    folder.Write("Ovelio.ini",
                 "[Other]\r\nfirst=9\r\n[Section]\r\nfirst=  -12abc\r\nsecond=\r\nthird=letters\r\n"
                 "sixth=+0031\r\n");
    std::int32_t values[7] = {100, 100, 100, 100, 100, 100, 100};
    const ovplugin::SettingKey keys[] = {{"first", "5", &values[0]},  {"second", "5", &values[1]},
                                         {"third", "5", &values[2]},  {"fourth", "5", &values[3]},
                                         {"fifth", "-3x", &values[4]}, {"sixth", "0", &values[5]},
                                         {"SEVENTH", "", &values[6]}};
    ovplugin::ReadKeys(folder.Settings(), "section", keys);
    // Blanks and sign read, letters end the number, an empty value is 0 and not the default, a
    // missing key takes its default text through the same rule.
    EXPECT_EQ(values[0], -12);
    EXPECT_EQ(values[1], 0);
    EXPECT_EQ(values[2], 0);
    EXPECT_EQ(values[3], 5);
    EXPECT_EQ(values[4], -3);
    EXPECT_EQ(values[5], 31);
    EXPECT_EQ(values[6], 0);

    const ovplugin::SettingKey written[] = {{"second", "0", &values[0]}, {"new", "0", &values[5]}};
    ovplugin::WriteKeys(folder.Settings(), "Section", written);
    EXPECT_EQ(folder.Read("Ovelio.ini"),
              "[Other]\r\nfirst=9\r\n[Section]\r\nfirst=  -12abc\r\nsecond=-12\r\nthird=letters\r\n"
              "sixth=+0031\r\nnew=31\r\n");
}

TEST(PluginSettings, MissingFileReadsTheDefaults) {
    ProgramFolder folder;
    std::int32_t value = 0;
    const ovplugin::SettingKey keys[] = {{"couleur", "255", &value}};
    ovplugin::ReadKeys(folder.Settings(), "Contours", keys);
    EXPECT_EQ(value, 255);
    EXPECT_FALSE(folder.Exists("Ovelio.ini"));
}

TEST(PluginSettings, ValueLongerThanTheReadBufferIsCut) {
    ProgramFolder folder;
    // 79 characters fit the 80-byte buffer: 77 zeros and "12" are read whole, while with 78
    // zeros the "2" is the 80th character and is lost.
    folder.Write("Ovelio.ini", "[S]\r\nfits=" + std::string(77, '0') + "12\r\ncut=" + std::string(78, '0') + "12\r\n");
    std::int32_t fits = 0, cut = 0;
    const ovplugin::SettingKey keys[] = {{"fits", "0", &fits}, {"cut", "0", &cut}};
    ovplugin::ReadKeys(folder.Settings(), "S", keys);
    EXPECT_EQ(fits, 12);
    EXPECT_EQ(cut, 1);
}

TEST(PluginSettings, PathsFromTheProgramFolder) {
    {
        ProgramFolder folder;
        std::string path;
        ASSERT_TRUE(ovplugin::SettingsFilePath(path));
        EXPECT_EQ(path, folder.path + "Ovelio.ini");
        ASSERT_TRUE(ovplugin::ProgramFilePath("plugins/LUT_jet.txt", path));
        EXPECT_EQ(path, folder.path + "plugins/LUT_jet.txt");
        // Without the trailing slash the folder is taken the same.
        ::setenv(ovplugin::kProgramFolderVariable, "/some/where", 1);
        ASSERT_TRUE(ovplugin::SettingsFilePath(path));
        EXPECT_EQ(path, "/some/where/Ovelio.ini");
    }
    // Unset: the folder of this test program.
    std::string path;
    ASSERT_TRUE(ovplugin::SettingsFilePath(path));
    EXPECT_EQ(path.substr(path.rfind('/')), "/Ovelio.ini");
    EXPECT_NE(path.find("tests/plugins"), std::string::npos) << path;
}

TEST(PluginSettings, PathTooLongForTheBufferIsRefusedWhole) {
    const std::string fits(ovplugin::kPathCapacity - 1 - 11 - 1, 'a');  // "/" + name + "/Ovelio.ini" + zero
    const struct {
        std::string folder;
        bool accepted;
    } cases[] = {{"/" + fits, true}, {"/" + fits + "b", false}, {"/" + std::string(3 * ovplugin::kPathCapacity, 'c'), false}};
    for (const auto& c : cases) {
        ::setenv(ovplugin::kProgramFolderVariable, c.folder.c_str(), 1);
        std::string path = "stale";
        EXPECT_EQ(ovplugin::SettingsFilePath(path), c.accepted) << c.folder.size();
        EXPECT_EQ(path.empty(), !c.accepted);
        if (c.accepted) {
            EXPECT_EQ(path.size(), ovplugin::kPathCapacity - 1);
        }
    }
    ::unsetenv(ovplugin::kProgramFolderVariable);
}

}  // namespace
