/*
 * Tests how the Documents and home folders are found. ParseDocumentsDir is fed user-dirs texts
 * with "/home/ana" as home. DocumentsFolder and HomeFolder are checked against HOME and
 * XDG_CONFIG_HOME, which the tests set and then unset or restore.
 */
#include "platform/paths/documents_folder.h"
#include "tests/support/leftover_guard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace {

TEST(DocumentsFolder, ParsesTheDesktopsSetting) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // The expected values show the rules: $HOME is expanded and a trailing slash dropped, leading
    // spaces and a CRLF ending are accepted, relative or unquoted values and commented lines give
    // an empty result, and the last of two settings wins.
    const std::vector<Case> cases = {
        {"XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n", "/home/ana/Documents"},
        {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Bureau\"\nXDG_DOCUMENTS_DIR=\"$HOME/Documents pro/\"\n",
         "/home/ana/Documents pro"},
        {"  XDG_DOCUMENTS_DIR=\"/data/docs\"\r\n", "/data/docs"},
        {"XDG_DOCUMENTS_DIR=\"$HOME\"\n", "/home/ana"},
        {"XDG_DOCUMENTS_DIR=\"relative/path\"\n", ""},
        {"XDG_DOCUMENTS_DIR=$HOME/Documents\n", ""},
        {"#XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n", ""},
        {"XDG_DOCUMENTS_DIR=\"$HOME/A\"\nXDG_DOCUMENTS_DIR=\"$HOME/B\"\n", "/home/ana/B"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::ParseDocumentsDir(c.text, "/home/ana"), c.expected) << c.text;
}

TEST(DocumentsFolder, ReadsUserDirsOfTheConfigFolderElseHome) {
    const std::string home = ovtest::MakeTempFolder("/tmp/ov-home-XXXXXX");
    ASSERT_FALSE(home.empty());
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    // With no user-dirs.dirs under HOME/.config yet, the Documents folder is the home folder
    // itself.
    EXPECT_EQ(platform::DocumentsFolder(), home);

    std::filesystem::create_directories(home + "/.config");
    std::ofstream(home + "/.config/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
    EXPECT_EQ(platform::DocumentsFolder(), home + "/Dokumente");

    std::filesystem::create_directories(home + "/cfg");
    std::ofstream(home + "/cfg/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n";
    // Both files now exist, and the one under XDG_CONFIG_HOME wins over HOME/.config.
    setenv("XDG_CONFIG_HOME", (home + "/cfg").c_str(), 1);
    EXPECT_EQ(platform::DocumentsFolder(), home + "/Docs");
    unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(home);
}

TEST(DocumentsFolder, WithoutAnAbsoluteHomeTheAccountsHomeFolder) {
    const passwd* account = getpwuid(getuid());
    ASSERT_NE(account, nullptr);
    const std::string accountHome = account->pw_dir;
    ASSERT_FALSE(accountHome.empty());
    const std::string config = ovtest::MakeTempFolder("/tmp/ov-config-XXXXXX");
    ASSERT_FALSE(config.empty());
    // A configuration folder without user-dirs.dirs: the Documents folder is the home folder.
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const char* saved = std::getenv("HOME");
    // HOME is copied into a string because a later setenv or unsetenv may invalidate the pointer
    // that getenv returned.
    const std::string savedHome = saved != nullptr ? saved : "";
    // An unset, empty or relative HOME each falls back to the account's home folder from the
    // password database.
    for (const char* home : {static_cast<const char*>(nullptr), "", "relative/home"}) {
        SCOPED_TRACE(home == nullptr ? "HOME unset" : home);
        if (home == nullptr)
            unsetenv("HOME");
        else
            setenv("HOME", home, 1);
        EXPECT_EQ(platform::HomeFolder(), accountHome);
        EXPECT_EQ(platform::DocumentsFolder(), accountHome);
    }
    // An absolute HOME is taken as it is, even when no such folder exists.
    setenv("HOME", "/home/ana", 1);
    EXPECT_EQ(platform::HomeFolder(), "/home/ana");
    if (saved != nullptr)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");
    unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove(config);
}

}  // namespace
