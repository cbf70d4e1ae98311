// The component registry file, identifiers, and what creation by ProgID answers when a step
// of the registry is missing.
#include "platform/com/activation.h"
#include "platform/com/registry.h"
#include "tests/platform/paths/library_places.h"
#include "tests/support/leftover_guard.h"
#include "tests/support/root_only.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace com = platform::com;

namespace {

// Makes a folder with a unique name from the XXXXXX template in the temporary directory and
// removes it and everything in it on destruction. file("") gives the folder path with a trailing
// slash.
class TempFolder {
public:
    TempFolder() { path_ = ovtest::MakeTempFolder((std::filesystem::temp_directory_path() / "ovcomXXXXXX").string()); }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace

TEST(Guid, ParsesEitherCaseAndPrintsUpperCase)
{
    // Lower-case hex (45ca) is accepted and stored as 0x45CA.
    const auto g = com::GuidFromString("{23B5F4ED-94B6-45ca-88AB-03A91D4D6B37}");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->data1, 0x23B5F4EDu);
    EXPECT_EQ(g->data2, 0x94B6);
    EXPECT_EQ(g->data3, 0x45CA);
    EXPECT_EQ(g->data4[0], 0x88);
    EXPECT_EQ(g->data4[7], 0x37);
    EXPECT_EQ(com::GuidToString(*g), "{23B5F4ED-94B6-45CA-88AB-03A91D4D6B37}");
    EXPECT_EQ(com::GuidToString(com::IID_IUnknown), "{00000000-0000-0000-C000-000000000046}");
    // The bad inputs are an empty string, no braces, a last group one digit short, a wrong
    // separator, and a non-hex digit.
    for (const char* bad : {"", "23B5F4ED-94B6-45ca-88AB-03A91D4D6B37", "{23B5F4ED-94B6-45ca-88AB-03A91D4D6B3}",
                            "{23B5F4ED-94B6-45ca-88AB+03A91D4D6B37}", "{G3B5F4ED-94B6-45ca-88AB-03A91D4D6B37}"})
        EXPECT_FALSE(com::GuidFromString(bad)) << bad;
}

TEST(Registry, KeysMatchWithoutCaseAndSurviveSaveAndLoad)
{
    TempFolder folder;
    // Neither the file nor the sub folder exists yet: Load treats that as an empty registry, and
    // Save must create the folder.
    const std::string path = folder.file("sub/registry.reg");
    com::Registry r(path);
    ASSERT_TRUE(r.Load());  // missing file: empty
    // The empty name is the key's default value; the quotes and backslash must survive a save and
    // load.
    r.SetValue("HKEY_CLASSES_ROOT\\A\\B", "", "default \"quoted\" \\ value");
    r.SetValue("HKEY_CLASSES_ROOT\\A\\B", "Name", "v1");
    // The same key and name in other letter cases overwrite v1 instead of adding a second value.
    r.SetValue("hkey_classes_root\\a\\b", "NAME", "v2");
    EXPECT_TRUE(r.KeyExists("HKEY_CLASSES_ROOT\\A"));  // parents are created
    ASSERT_TRUE(r.Save());
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The saved file may be read and written by its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    com::Registry back(path);
    ASSERT_TRUE(back.Load());
    EXPECT_EQ(back.Value("HKEY_CLASSES_ROOT\\a\\B"), "default \"quoted\" \\ value");
    EXPECT_EQ(back.Value("HKEY_CLASSES_ROOT\\A\\B", "name"), "v2");
    // A name that is not set gives an empty result, and so does the default value of A, which was
    // never set.
    EXPECT_FALSE(back.Value("HKEY_CLASSES_ROOT\\A\\B", "other"));
    EXPECT_FALSE(back.Value("HKEY_CLASSES_ROOT\\A"));
}

TEST(Registry, DeleteTreeTakesSubkeysButNotSiblingsWithTheSamePrefix)
{
    // The registry is only used in memory here; nothing is loaded from or saved to this path.
    com::Registry r("/nonexistent/none.reg");
    r.SetValue("R\\Key\\Sub\\Deep", "", "1");
    r.SetValue("R\\KeyOther", "", "2");
    // Deleting works without regard to case. KeyOther starts with the same characters as Key but
    // is not below it, so deletion must match whole path parts.
    r.DeleteTree("R\\key");
    EXPECT_FALSE(r.KeyExists("R\\Key"));
    EXPECT_FALSE(r.KeyExists("R\\Key\\Sub\\Deep"));
    EXPECT_EQ(r.Value("R\\KeyOther"), "2");
    EXPECT_TRUE(r.HasSubkeys("R"));
}

TEST(Registry, PathFromEnvironmentElsePerProgramFolder)
{
    // OV_REGISTRY_FILE, when set, is the default path as given.
    setenv("OV_REGISTRY_FILE", "/tmp/x.reg", 1);
    EXPECT_EQ(com::Registry::DefaultPath(), "/tmp/x.reg");
    unsetenv("OV_REGISTRY_FILE");
    setenv("XDG_CONFIG_HOME", "/home/u/cfg", 1);
    // Without that variable, the path is built under XDG_CONFIG_HOME/ovelio/registry-, with a
    // different file for each program folder.
    const auto a = com::Registry::PathForProgramFolder("/opt/a/");
    const auto b = com::Registry::PathForProgramFolder("/opt/b/");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(a.rfind("/home/u/cfg/ovelio/registry-", 0), 0u) << a;
    EXPECT_NE(a, b);
}

namespace {

// HOME (and XDG_CONFIG_HOME) set for one test, restored after it.
class HomeFolder {
public:
    // The old values are saved first so the destructor can put them back. A null home unsets HOME.
    // XDG_CONFIG_HOME is always cleared, so paths are built from HOME.
    explicit HomeFolder(const char* home) {
        save("HOME", home_);
        save("XDG_CONFIG_HOME", config_);
        if (home != nullptr)
            setenv("HOME", home, 1);
        else
            unsetenv("HOME");
        unsetenv("XDG_CONFIG_HOME");
    }
    ~HomeFolder() {
        restore("HOME", home_);
        restore("XDG_CONFIG_HOME", config_);
    }

private:
    // An unset variable leaves the optional empty, so restore unsets it again instead of setting
    // it to an empty string.
    static void save(const char* name, std::optional<std::string>& into) {
        if (const char* value = std::getenv(name)) into = value;
    }
    static void restore(const char* name, const std::optional<std::string>& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    std::optional<std::string> home_;
    std::optional<std::string> config_;
};

}  // namespace

TEST(Registry, OnlyAPrivateFileInPrivateFoldersBelowTheHomeIsRead) {
    TempFolder folder;
    const std::string home = folder.file("home");
    HomeFolder homeFolder(home.c_str());
    const std::string config = home + "/.config";
    const std::string ovelio = config + "/ovelio";
    // With XDG_CONFIG_HOME cleared, the path lies under home/.config/ovelio.
    const std::string path = com::Registry::PathForProgramFolder("/opt/ovelio/");
    ASSERT_EQ(path.rfind(ovelio + "/registry-", 0), 0u) << path;
    const std::string outside = folder.file("outside");
    // Only root can give a file to another user: that row is left to the end on an ordinary account.
    const char* const anotherUsersFile = "file of another user";

    struct Case {
        const char* what;
        std::function<void(const std::string& file)> change;  // applied to a good registry at `file`
        bool outsideHome;
        bool read;
        std::string named;  // what the refusal line names besides the file
    };
    // A file writable by its group or by others is refused, and so are a file of another user and
    // a link, even one to a private file. A group-writable .config or an ovelio folder writable by
    // others is refused and named. The home folder itself open to all is still read. Outside the
    // home, the registry's folder is checked as well.
    const Case cases[] = {
        {"private file and folders", [](const std::string&) {}, false, true, ""},
        {"file writable by its group", [](const std::string& f) { chmod(f.c_str(), 0620); }, false, false, ""},
        {"file writable by others", [](const std::string& f) { chmod(f.c_str(), 0602); }, false, false, ""},
        {anotherUsersFile, [](const std::string& f) { ASSERT_EQ(chown(f.c_str(), 65534, 65534), 0); }, false, false,
         ""},
        {"a link to a private file",
         [&](const std::string& f) {
             std::filesystem::rename(f, folder.file("elsewhere.reg"));
             std::filesystem::create_symlink(folder.file("elsewhere.reg"), f);
         },
         false, false, ""},
        {"folder below the home writable by its group", [&](const std::string&) { chmod(config.c_str(), 0770); }, false,
         false, config},
        {"the registry's folder writable by others", [&](const std::string&) { chmod(ovelio.c_str(), 0707); }, false,
         false, ovelio},
        {"the home folder itself is not examined", [&](const std::string&) { chmod(home.c_str(), 0777); }, false, true,
         ""},
        {"outside the home, in a private folder", [](const std::string&) {}, true, true, ""},
        {"outside the home, in a folder writable by others", [&](const std::string&) { chmod(outside.c_str(), 0777); },
         true, false, outside + " is writable by others"},
    };
    bool notRun = false;
    for (const auto& c : cases) {
        if (std::string(c.what) == anotherUsersFile && geteuid() != 0) {
            notRun = true;
            continue;
        }
        SCOPED_TRACE(c.what);
        // Each case starts over from a private home and outside folder, and the link target left
        // by an earlier case is removed.
        std::filesystem::remove_all(home);
        std::filesystem::remove_all(outside);
        std::filesystem::remove(folder.file("elsewhere.reg"));
        ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
        ASSERT_EQ(mkdir(outside.c_str(), 0700), 0);
        const std::string file = c.outsideHome ? outside + "/registry.reg" : path;
        // A good registry is written first; the case's change then spoils one part of it.
        ASSERT_TRUE(com::Registry::Update(file, [](com::Registry& r) {
            r.SetValue("HKEY_CLASSES_ROOT\\P\\CLSID", "", "{11111111-2222-3333-4444-555555555555}");
            return true;
        }));
        c.change(file);

        com::Registry r(file);
        // Standard error is captured so that the refusal message can be checked.
        testing::internal::CaptureStderr();
        const bool loaded = r.Load();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(loaded, c.read);
        EXPECT_EQ(r.KeyExists("HKEY_CLASSES_ROOT\\P"), c.read);
        if (c.read) {
            EXPECT_EQ(said, "");
        } else {
            // One line, naming the file (and the folder at fault).
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
            EXPECT_NE(said.find(file), std::string::npos) << said;
            EXPECT_NE(said.find(c.named), std::string::npos) << said;
            // Nor is a refused file taken over by a registration.
            testing::internal::CaptureStderr();
            // Update refuses a file that Load refused, so a registration cannot write over it
            // either.
            EXPECT_FALSE(com::Registry::Update(file, [](com::Registry&) { return true; }));
            testing::internal::GetCapturedStderr();
        }
        // One case opens the home folder to all; it is closed again before the next case.
        chmod(home.c_str(), 0700);
    }
    // The skip is reported only after the other rows have run, so a normal account still checks
    // them.
    if (notRun) OV_SKIP_ROOT_TEST(std::string("giving a file to another user needs root: ") + anotherUsersFile);
}

TEST(Registry, RegistrationMakesPrivateFoldersAndFile) {
    TempFolder folder;
    const std::string home = folder.file("home");
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    HomeFolder homeFolder(home.c_str());
    const std::string path = com::Registry::PathForProgramFolder("/opt/ovelio/");
    // With a mask of 0, any mode other than 0700 or 0600 must come from the code itself. The mask
    // is put back before the assertions, which may return early.
    const mode_t mask = umask(0);  // the most permissive creation mask: the modes must not depend on it
    const bool updated = com::Registry::Update(path, [](com::Registry& r) {
        r.SetValue("HKEY_CLASSES_ROOT\\P", "", "x");
        return true;
    });
    umask(mask);
    ASSERT_TRUE(updated);
    struct stat st {};
    for (const std::string& made : {home + "/.config", home + "/.config/ovelio"}) {
        ASSERT_EQ(stat(made.c_str(), &st), 0) << made;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
    }
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    com::Registry back(path);
    EXPECT_TRUE(back.Load());
    EXPECT_EQ(back.Value("HKEY_CLASSES_ROOT\\P"), "x");
}

TEST(Registry, NoHomeFolderMeansNoRegistryRatherThanASharedOne) {
    // Without HOME, no per-user path can be built, so the path is empty. Load, Update and Save all
    // fail, and the message names the missing home folder.
    HomeFolder noHome(nullptr);
    const std::string path = com::Registry::PathForProgramFolder("/opt/ovelio/");
    EXPECT_EQ(path, "");
    com::Registry r(path);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(r.Load());
    EXPECT_FALSE(com::Registry::Update(path, [](com::Registry&) { return true; }));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("no home folder"), std::string::npos) << said;
    EXPECT_FALSE(r.Save());
}

TEST(Activation, EachMissingStepHasItsAnswer)
{
    TempFolder folder;
    const std::string clsid = "{11111111-2222-3333-4444-555555555555}";
    struct Case {
        const char* what;
        std::vector<std::array<const char*, 3>> entries;  // key under HKEY_CLASSES_ROOT, name, value
        com::HRESULT expected;
        std::string said = {};  // the whole detail, where it is checked
    };
    const std::string lib = folder.file("missing.so");
    const std::string loop = folder.file("loop.so");
    // A link to itself, so resolving it fails with ELOOP.
    ASSERT_EQ(symlink(loop.c_str(), loop.c_str()), 0);
    // A CurVer that points at a missing ProgID gives "not registered" even though P has its own
    // CLSID, so the CLSID is not used as a fallback. A relative library path is answered as not
    // found.
    const Case cases[] = {
        {"no ProgID", {}, com::REGDB_E_CLASSNOTREG},
        {"ProgID without CLSID", {{"P", "", "x"}}, com::REGDB_E_CLASSNOTREG},
        {"malformed CLSID", {{"P\\CLSID", "", "{nope}"}}, com::CO_E_CLASSSTRING},
        {"class without library", {{"P\\CLSID", "", clsid.c_str()}}, com::REGDB_E_CLASSNOTREG},
        {"relative library",
         {{"P\\CLSID", "", clsid.c_str()}, {"CLSID\\{11111111-2222-3333-4444-555555555555}\\InprocServer32", "", "lib.so"}},
         com::CO_E_DLLNOTFOUND},
        {"missing library",
         {{"P\\CLSID", "", clsid.c_str()},
          {"CLSID\\{11111111-2222-3333-4444-555555555555}\\InprocServer32", "", lib.c_str()}},
         com::CO_E_DLLNOTFOUND,
         "class " + clsid + " names a library that is missing: " + lib},
        {"library behind a loop of links",
         {{"P\\CLSID", "", clsid.c_str()},
          {"CLSID\\{11111111-2222-3333-4444-555555555555}\\InprocServer32", "", loop.c_str()}},
         com::CO_E_DLLNOTFOUND,
         "class " + clsid + " names a library that cannot be checked, refused: " + loop +
             ": it cannot be resolved: " + std::strerror(ELOOP)},
        {"CurVer to a missing ProgID", {{"P\\CurVer", "", "Q"}, {"P\\CLSID", "", clsid.c_str()}},
         com::REGDB_E_CLASSNOTREG},
    };
    for (const auto& c : cases) {
        // Each case gets a new registry that is never saved, so no entries carry over from one
        // case to the next.
        com::Registry r(folder.file("r.reg"));
        for (const auto& e : c.entries) r.SetValue(std::string("HKEY_CLASSES_ROOT\\") + e[0], e[1], e[2]);
        // The output is preset to a non-null value, so the check below shows that a failure writes
        // null into it.
        void* object = reinterpret_cast<void*>(1);
        std::string detail;
        EXPECT_EQ(com::CreateInstanceFromProgID(r, "P", com::IID_IUnknown, &object, &detail), c.expected) << c.what;
        EXPECT_EQ(object, nullptr) << c.what;
        EXPECT_FALSE(detail.empty()) << c.what;
        // The full text is compared only where a case gives it; the other cases only need some
        // detail.
        if (!c.said.empty()) {
            EXPECT_EQ(detail, c.said) << c.what;
        }
    }
}

TEST(Activation, LibraryWithoutEntryIsRefused)
{
    // The C library itself: loadable, but no class objects in it.
    com::Registry r("/nonexistent/none.reg");
    r.SetValue("HKEY_CLASSES_ROOT\\P\\CLSID", "", "{11111111-2222-3333-4444-555555555555}");
    r.SetValue("HKEY_CLASSES_ROOT\\CLSID\\{11111111-2222-3333-4444-555555555555}\\InprocServer32", "",
               "/lib/x86_64-linux-gnu/libm.so.6");
    void* object = nullptr;
    EXPECT_EQ(com::CreateInstanceFromProgID(r, "P", com::IID_IUnknown, &object), com::CO_E_ERRORINDLL);
}

namespace {

// Activates a class whose library lies as each case of the table lays it out (rows that give files
// to another user, or the others), and checks that only a trusted library's code ran.
void ActivateLibraryCases(bool rowsOfAnotherUser) {
    // Runs the rows of LibraryCases whose needsRoot matches the argument. Each one lays out the
    // marker component as its row describes, registers that path, activates it, and checks the
    // marker's file to see whether the library's code ran.
    const std::string clsid = "{11111111-2222-3333-4444-555555555555}";
    // Kept to the end: a library stays loaded, and a new copy must not reuse a loaded one's inode.
    std::vector<std::unique_ptr<TempFolder>> folders;
    for (const auto& c : librarytest::LibraryCases()) {
        if (c.needsRoot() != rowsOfAnotherUser) continue;
        SCOPED_TRACE(c.what);
        const TempFolder& folder = *folders.emplace_back(std::make_unique<TempFolder>());
        const std::string root = folder.file("");
        // LayOut returns the path to register for the library; an empty result means the layout
        // failed.
        const std::string named = librarytest::LayOut(c, root, OV_TEST_MARKER_COMPONENT, "component.so");
        ASSERT_FALSE(named.empty());
        com::Registry r("/nonexistent/none.reg");
        r.SetValue("HKEY_CLASSES_ROOT\\P\\CLSID", "", clsid);
        r.SetValue("HKEY_CLASSES_ROOT\\CLSID\\" + clsid + "\\InprocServer32", "", named);
        const std::string ran = folder.file("ran.txt");
        // The variable tells the marker where to write. It is unset right after activation so that
        // no later load writes to this case's file.
        setenv(librarytest::kRanVariable, ran.c_str(), 1);
        void* object = nullptr;
        std::string detail;
        const com::HRESULT hr = com::CreateInstanceFromProgID(r, "P", com::IID_IUnknown, &object, &detail);
        unsetenv(librarytest::kRanVariable);
        // The marker wrote its line exactly when c.trusted is set, so a refused library was never
        // loaded.
        EXPECT_EQ(librarytest::Ran(ran), c.trusted);
        EXPECT_EQ(object, nullptr);
        if (c.trusted) {
            // The library was loaded, and its DllGetClassObject gives this result with a null
            // object.
            EXPECT_EQ(hr, com::CLASS_E_CLASSNOTAVAILABLE) << detail;  // the marker's own answer
        } else {
            // A refused library is answered as not found, with a detail that names the reason.
            EXPECT_EQ(hr, com::CO_E_DLLNOTFOUND);
            // Only a library that is there can be one that others could have changed.
            EXPECT_EQ(detail, c.removed ? "class " + clsid + " names a library that is missing: " + named
                                        : "class " + clsid +
                                              " names a library that others could have changed, refused: " + named +
                                              ": " + librarytest::Said(c, root, "component.so"));
        }
    }
}

}  // namespace

// Runs the rows that an ordinary account can set up.
TEST(Activation, LoadsOnlyALibraryThatNobodyButTheUserOrRootCanChange) { ActivateLibraryCases(false); }

TEST(Activation, LoadsNoLibraryOfAnotherUserNorFromItsFolder) {
    // These rows give files to another user, which only root can do.
    if (geteuid() != 0) OV_SKIP_ROOT_TEST("giving a file to another user needs root");
    ActivateLibraryCases(true);
}

TEST(TaskAllocator, BlocksAreUsableAndFreed)
{
    // All 16 bytes must be usable; the last one is written.
    auto* block = static_cast<unsigned char*>(com::TaskMemAlloc(16));
    ASSERT_NE(block, nullptr);
    block[15] = 1;
    com::TaskMemFree(block);
    // A zero-byte request still returns a block that must be freed. Freeing null is accepted.
    void* empty = com::TaskMemAlloc(0);
    EXPECT_NE(empty, nullptr);
    com::TaskMemFree(empty);
    com::TaskMemFree(nullptr);
}
