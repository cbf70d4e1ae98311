// The plug-in folder and its libraries without the window: the listing and its order, the name
// check, and what loading makes of each kind of library (accepted, refused and unloaded).
#include "tests/platform/paths/library_places.h"
#include "tests/support/root_only.h"
#include "tests/viewer/pluginhost/plugin_folders.h"
#include "viewer/pluginhost/plugin_library.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using pluginhosttest::CopyVariant;
using pluginhosttest::IsLoaded;
using pluginhosttest::Symbol;

TEST(PluginFolder, ListsTheSharedLibrariesByNameWithoutRegardToLetterCase) {
    TempFolder folder;
    for (const char* name :
         {"b.so", "Zeta.so", "alpha.so", "Alpha.so", "A.so", "notes.txt", "c.SO", "d.so.1", ".so", "plugin.so.txt"})
        WriteBytes(folder.path + name, "x");
    std::filesystem::create_directory(folder.path + "folder.so");
    std::filesystem::create_symlink(folder.path + "b.so", folder.path + "link.so");
    std::filesystem::create_symlink(folder.path + "folder.so", folder.path + "folderlink.so");
    std::filesystem::create_symlink(folder.path + "missing", folder.path + "dangling.so");
    ASSERT_EQ(mkfifo((folder.path + "pipe.so").c_str(), 0600), 0) << "a pipe would block the loader";
    const std::vector<std::string> expected = {"A.so", "Alpha.so", "alpha.so", "b.so", "link.so", "Zeta.so"};
    EXPECT_EQ(listPluginFiles(folder.path), expected);
}

TEST(PluginFolder, AMissingOrEmptyFolderListsNothing) {
    TempFolder folder;
    EXPECT_TRUE(listPluginFiles(folder.path).empty());
    EXPECT_TRUE(listPluginFiles(folder.path + "plugins/").empty());
    EXPECT_TRUE(listPluginFiles(std::string()).empty());
}

TEST(PluginName, OnlyOvelioInAnyLetterCaseIsAccepted) {
    const struct {
        const char* name;
        bool accepted;
    } cases[] = {
        {"Ovelio", true},         {"OVELIO", true},         {"ovelio", true}, {"oVeLiO", true}, {"Ovelio ", false},
        {" Ovelio", false},       {"Ovelio2", false},       {"Ovel", false},  {"", false},      {"Other", false},
        {"\xC3\x96velio", false}, {"OVEL\xC4\xB0O", false},  // a dotted capital I is no letter i
    };
    for (const auto& c : cases) EXPECT_EQ(isOvelioName(c.name), c.accepted) << '"' << c.name << '"';
    EXPECT_FALSE(isOvelioName(nullptr));
}

TEST(PluginName, IsNeverReadPastItsSeventhByte) {
    // Seven bytes without a terminating zero: the check must stop at the seventh.
    const auto text = std::make_unique<char[]>(7);
    std::memcpy(text.get(), "Ovelio2", 7);
    EXPECT_FALSE(isOvelioName(text.get()));
    std::memcpy(text.get(), "Ovelio", 7);
    EXPECT_TRUE(isOvelioName(text.get()));
}

// Each kind of library as loading sees it.
TEST(PluginLibrary, AcceptsTheLibrariesThatAnswerTheNameAndDescribeThemselves) {
    const struct {
        const char* variant;
        bool accepted;
        bool function;
        bool dialog;
        const char* reason;  // part of the refusal's reason
    } cases[] = {
        {"accepted", true, true, true, nullptr},
        {"lowercase", true, true, true, nullptr},
        {"mixedcase", true, true, true, nullptr},
        {"nofunction", true, false, true, nullptr},
        {"nodialog", true, true, false, nullptr},
        {"wrongname", false, false, false, "does not answer"},
        {"trailingblank", false, false, false, "does not answer"},
        {"longername", false, false, false, "does not answer"},
        {"nullname", false, false, false, "does not answer"},
        {"noappname", false, false, false, "no OvPluginAppName"},
        {"noinfo", false, false, false, "no OvPluginInfo"},
        {"throwing", false, false, false, "exception"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant);
        TempFolder folder;
        const std::string name = std::string(c.variant) + ".so";
        CopyVariant(c.variant, folder.path, name);
        PluginEntry entry;
        entry.fileName = "before";
        std::string reason;
        ASSERT_EQ(loadPlugin(folder.path, name, entry, reason), c.accepted) << reason;
        if (!c.accepted) {
            EXPECT_NE(reason.find(folder.path + name), std::string::npos) << reason;
            EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
            EXPECT_EQ(entry.fileName, "before") << "a refused library leaves the entry alone";
            EXPECT_FALSE(IsLoaded(folder.path + name)) << "a refused library is unloaded";
            continue;
        }
        EXPECT_EQ(entry.fileName, name);
        ASSERT_NE(entry.module, nullptr);
        EXPECT_TRUE(IsLoaded(folder.path + name));
        EXPECT_EQ(entry.function != nullptr, c.function);
        EXPECT_EQ(entry.dialog != nullptr, c.dialog);
        ASSERT_NE(entry.description.name, nullptr);
        EXPECT_EQ(std::string(entry.description.parameterLabel), "niveau");
        EXPECT_EQ(Symbol<int (*)()>(entry.module, "TestPluginInfoCalls")(), 1) << "the description is asked once";
        ASSERT_TRUE(unloadPlugin(entry, reason)) << reason;
        EXPECT_EQ(entry.module, nullptr);
        EXPECT_FALSE(IsLoaded(folder.path + name));
    }
}

TEST(PluginLibrary, AFileThatIsNoLibraryIsSkippedWithTheLoadersReason) {
    TempFolder folder;
    WriteBytes(folder.path + "notalibrary.so", "this is no shared library\n");
    PluginEntry entry;
    std::string reason;
    EXPECT_FALSE(loadPlugin(folder.path, "notalibrary.so", entry, reason));
    EXPECT_NE(reason.find("notalibrary.so"), std::string::npos) << reason;
    EXPECT_EQ(entry.module, nullptr);
    // A name that went missing since the listing.
    EXPECT_FALSE(loadPlugin(folder.path, "gone.so", entry, reason));
    EXPECT_NE(reason.find("gone.so"), std::string::npos) << reason;
}

// Loads a plug-in laid out as each case of the table does (rows that give files to another user,
// or the others), and checks that only a trusted one's code ran; the plug-in folder, where a link
// lies, must be trusted too.
void LoadLibraryCases(bool rowsOfAnotherUser) {
    std::vector<librarytest::LibraryCase> cases = librarytest::LibraryCases();
    cases.push_back({"a link in a plug-in folder writable by others", 0755, false, 0755, false, 0757, 0, false, false,
                     "the folder {named} is writable by others"});
    for (const auto& c : cases) {
        if (c.needsRoot() != rowsOfAnotherUser) continue;
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string named =
            librarytest::LayOut(c, folder.path, pluginhosttest::kBuiltTestPlugins + "libtest_accepted.so", "marker.so");
        ASSERT_FALSE(named.empty());
        const std::string pluginFolder = named.substr(0, named.rfind('/') + 1);
        const std::string ran = folder.path + "ran.txt";
        setenv(librarytest::kRanVariable, ran.c_str(), 1);
        PluginEntry entry;
        std::string reason;
        const bool accepted = loadPlugin(pluginFolder, "marker.so", entry, reason);
        unsetenv(librarytest::kRanVariable);
        EXPECT_EQ(accepted, c.trusted) << reason;
        EXPECT_EQ(librarytest::Ran(ran), c.trusted);
        if (accepted)
            EXPECT_TRUE(unloadPlugin(entry, reason)) << reason;
        else
            EXPECT_EQ(reason, named + ": " + librarytest::Said(c, folder.path, "marker.so"));
    }
}

TEST(PluginLibrary, LoadsOnlyALibraryThatNobodyButTheUserOrRootCanChange) { LoadLibraryCases(false); }

TEST(PluginLibrary, LoadsNoLibraryOfAnotherUserNorFromItsFolder) {
    if (geteuid() != 0) OV_SKIP_ROOT_TEST("giving a file to another user needs root");
    LoadLibraryCases(true);
}

// The user's plug-in exchanged in a loop with a library that others may write, while it loads:
// what loads is the file that was checked, so the other one never runs. A load by name runs the
// other one after a few to some hundreds of loads, so the loop goes on to its time bound.
TEST(PluginLibrary, ALibraryExchangedWhileItLoadsNeverRunsTheOtherOne) {
    TempFolder folder;
    CopyVariant("accepted", folder.path, "plugin.so");
    CopyVariant("mixedcase", folder.path, "spare.so");
    ASSERT_EQ(chmod((folder.path + "spare.so").c_str(), 0757), 0);
    const std::string ran = folder.path + "ran.txt";
    const auto otherRan = [&] { return ReadBytes(ran).find("mixed case") != std::string::npos; };
    setenv(librarytest::kRanVariable, ran.c_str(), 1);
    std::atomic<bool> stop{false};
    std::atomic<long> swaps{0};
    std::thread swapper([&] {
        const std::string a = folder.path + "plugin.so";
        const std::string b = folder.path + "spare.so";
        while (!stop.load())
            if (renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) ++swaps;
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    int loads = 0;
    int accepted = 0;
    for (; std::chrono::steady_clock::now() < end && !otherRan(); ++loads) {
        PluginEntry entry;
        std::string reason;
        if (!loadPlugin(folder.path, "plugin.so", entry, reason)) continue;
        ++accepted;
        EXPECT_STREQ(entry.description.name, "accepted");
        EXPECT_TRUE(unloadPlugin(entry, reason)) << reason;
    }
    stop = true;
    swapper.join();
    unsetenv(librarytest::kRanVariable);
    EXPECT_GT(swaps.load(), 0);
    EXPECT_GT(accepted, 0) << "the checked library never loaded in " << loads << " tries";
    EXPECT_FALSE(otherRan()) << "after " << loads << " loads";
}

}  // namespace
