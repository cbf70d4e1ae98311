// The component registry file, identifiers, and what creation by ProgID answers when a step
// of the registry is missing.
#include "platform/com/activation.h"
#include "platform/com/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <array>
#include <fstream>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace com = platform::com;

namespace {

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "ovcomXXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace

TEST(Guid, ParsesEitherCaseAndPrintsUpperCase)
{
    const auto g = com::GuidFromString("{23B5F4ED-94B6-45ca-88AB-03A91D4D6B37}");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->data1, 0x23B5F4EDu);
    EXPECT_EQ(g->data2, 0x94B6);
    EXPECT_EQ(g->data3, 0x45CA);
    EXPECT_EQ(g->data4[0], 0x88);
    EXPECT_EQ(g->data4[7], 0x37);
    EXPECT_EQ(com::GuidToString(*g), "{23B5F4ED-94B6-45CA-88AB-03A91D4D6B37}");
    EXPECT_EQ(com::GuidToString(com::IID_IUnknown), "{00000000-0000-0000-C000-000000000046}");
    for (const char* bad : {"", "23B5F4ED-94B6-45ca-88AB-03A91D4D6B37", "{23B5F4ED-94B6-45ca-88AB-03A91D4D6B3}",
                            "{23B5F4ED-94B6-45ca-88AB+03A91D4D6B37}", "{G3B5F4ED-94B6-45ca-88AB-03A91D4D6B37}"})
        EXPECT_FALSE(com::GuidFromString(bad)) << bad;
}

TEST(Registry, KeysMatchWithoutCaseAndSurviveSaveAndLoad)
{
    TempFolder folder;
    const std::string path = folder.file("sub/registry.reg");
    com::Registry r(path);
    ASSERT_TRUE(r.Load());  // missing file: empty
    r.SetValue("HKEY_CLASSES_ROOT\\A\\B", "", "default \"quoted\" \\ value");
    r.SetValue("HKEY_CLASSES_ROOT\\A\\B", "Name", "v1");
    r.SetValue("hkey_classes_root\\a\\b", "NAME", "v2");
    EXPECT_TRUE(r.KeyExists("HKEY_CLASSES_ROOT\\A"));  // parents are created
    ASSERT_TRUE(r.Save());
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    com::Registry back(path);
    ASSERT_TRUE(back.Load());
    EXPECT_EQ(back.Value("HKEY_CLASSES_ROOT\\a\\B"), "default \"quoted\" \\ value");
    EXPECT_EQ(back.Value("HKEY_CLASSES_ROOT\\A\\B", "name"), "v2");
    EXPECT_FALSE(back.Value("HKEY_CLASSES_ROOT\\A\\B", "other"));
    EXPECT_FALSE(back.Value("HKEY_CLASSES_ROOT\\A"));
}

TEST(Registry, DeleteTreeTakesSubkeysButNotSiblingsWithTheSamePrefix)
{
    com::Registry r("/nonexistent/none.reg");
    r.SetValue("R\\Key\\Sub\\Deep", "", "1");
    r.SetValue("R\\KeyOther", "", "2");
    r.DeleteTree("R\\key");
    EXPECT_FALSE(r.KeyExists("R\\Key"));
    EXPECT_FALSE(r.KeyExists("R\\Key\\Sub\\Deep"));
    EXPECT_EQ(r.Value("R\\KeyOther"), "2");
    EXPECT_TRUE(r.HasSubkeys("R"));
}

TEST(Registry, PathFromEnvironmentElsePerProgramFolder)
{
    setenv("OV_REGISTRY_FILE", "/tmp/x.reg", 1);
    EXPECT_EQ(com::Registry::DefaultPath(), "/tmp/x.reg");
    unsetenv("OV_REGISTRY_FILE");
    setenv("XDG_CONFIG_HOME", "/home/u/cfg", 1);
    const auto a = com::Registry::PathForProgramFolder("/opt/a/");
    const auto b = com::Registry::PathForProgramFolder("/opt/b/");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(a.rfind("/home/u/cfg/ovelio/registry-", 0), 0u) << a;
    EXPECT_NE(a, b);
}

TEST(Activation, EachMissingStepHasItsAnswer)
{
    TempFolder folder;
    const std::string clsid = "{11111111-2222-3333-4444-555555555555}";
    struct Case {
        const char* what;
        std::vector<std::array<const char*, 3>> entries;  // key under HKEY_CLASSES_ROOT, name, value
        com::HRESULT expected;
    };
    const std::string lib = folder.file("missing.so");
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
         com::CO_E_DLLNOTFOUND},
        {"CurVer to a missing ProgID", {{"P\\CurVer", "", "Q"}, {"P\\CLSID", "", clsid.c_str()}},
         com::REGDB_E_CLASSNOTREG},
    };
    for (const auto& c : cases) {
        com::Registry r(folder.file("r.reg"));
        for (const auto& e : c.entries) r.SetValue(std::string("HKEY_CLASSES_ROOT\\") + e[0], e[1], e[2]);
        void* object = reinterpret_cast<void*>(1);
        std::string detail;
        EXPECT_EQ(com::CreateInstanceFromProgID(r, "P", com::IID_IUnknown, &object, &detail), c.expected) << c.what;
        EXPECT_EQ(object, nullptr) << c.what;
        EXPECT_FALSE(detail.empty()) << c.what;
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

TEST(TaskAllocator, BlocksAreUsableAndFreed)
{
    auto* block = static_cast<unsigned char*>(com::TaskMemAlloc(16));
    ASSERT_NE(block, nullptr);
    block[15] = 1;
    com::TaskMemFree(block);
    void* empty = com::TaskMemAlloc(0);
    EXPECT_NE(empty, nullptr);
    com::TaskMemFree(empty);
    com::TaskMemFree(nullptr);
}
