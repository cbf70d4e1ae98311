// The built plug-in libraries as the host sees them: loaded with dlopen, only the four functions
// exported, their descriptions, settings written at load and unload, a processing call, and a
// dialog refused in a program that is no Qt application (this one).
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <dlfcn.h>
#include <elf.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "include/ov/plugin_interface.h"
#include "tests/plugins/plugin_test_support.h"

using plugintest::Frame;
using plugintest::ProgramFolder;

namespace {

const std::string kPluginFolder = OV_TEST_PLUGIN_DIR;

struct Library {
    const char* file;
    const char* version;
    const char* parameterLabel;
    const char* name;
    const char* description;
    const char* writtenAtLoad;    // the settings file after loading into an empty folder, or nullptr
    const char* writtenAtUnload;  // and after unloading
};

const Library kLibraries[] = {
    {"libpluginFaussesCouleurs.so", "0.4.0", "contraste", "fausses couleurs",
     "application d'une LUT sur image de luminance", "[pluginFaussesCouleurs]\r\nLUT=0\r\n",
     "[pluginFaussesCouleurs]\r\nLUT=0\r\n"},
    {"libpluginContours.so", "0.4.0", "seuil", "contours", "visualisation des contours en superposition de l'image",
     "[Contours]\r\ncouleur=255\r\nmode=0\r\n", "[Contours]\r\ncouleur=255\r\nmode=0\r\n"},
    {"libpluginNagao.so", "0.3.0", "", "filtre de Nagao", "filtre de lissage de Nagao", nullptr, nullptr},
    {"libpluginTableauVert.so", "0.5.0", "seuil", "tableau vert", "traitement pour tableau vert", nullptr,
     "[TableauVert]\r\nmode=0\r\npreInversion=0\r\ncompression=1\r\n"},
};

// Names of the symbols the library defines and exports, from its dynamic symbol table.
std::set<std::string> ExportedNames(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::set<std::string> names;
    if (bytes.size() < sizeof(Elf64_Ehdr)) return names;
    Elf64_Ehdr header;
    std::memcpy(&header, bytes.data(), sizeof header);
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    std::memcpy(sections.data(), bytes.data() + header.e_shoff, sections.size() * sizeof(Elf64_Shdr));
    for (const Elf64_Shdr& section : sections) {
        if (section.sh_type != SHT_DYNSYM) continue;
        const char* strings = bytes.data() + sections[section.sh_link].sh_offset;
        for (std::size_t i = 0; i < section.sh_size / sizeof(Elf64_Sym); ++i) {
            Elf64_Sym symbol;
            std::memcpy(&symbol, bytes.data() + section.sh_offset + i * sizeof(Elf64_Sym), sizeof symbol);
            const int binding = ELF64_ST_BIND(symbol.st_info);
            if (symbol.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK && binding != STB_GNU_UNIQUE)) continue;
            names.insert(strings + symbol.st_name);
        }
    }
    return names;
}

template <typename F>
F Bind(void* handle, const char* name) {
    return reinterpret_cast<F>(dlsym(handle, name));
}

TEST(PluginLibraries, ExportOnlyTheFourFunctions) {
    const std::set<std::string> four = {"OvPluginAppName", "OvPluginInfo", "OvPluginFunction", "OvPluginDialog"};
    for (const Library& lib : kLibraries) EXPECT_EQ(ExportedNames(kPluginFolder + lib.file), four) << lib.file;
}

TEST(PluginLibraries, LoadDescribeProcessAndUnload) {
    for (const Library& lib : kLibraries) {
        SCOPED_TRACE(lib.file);
        ProgramFolder folder;
        const std::string path = kPluginFolder + lib.file;
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();

        const auto appName = Bind<OvPluginAppNameFn>(handle, "OvPluginAppName");
        const auto info = Bind<OvPluginInfoFn>(handle, "OvPluginInfo");
        const auto function = Bind<OvPluginFunctionFn>(handle, "OvPluginFunction");
        const auto dialog = Bind<OvPluginDialogFn>(handle, "OvPluginDialog");
        ASSERT_TRUE(appName && info && function && dialog);

        EXPECT_STREQ(appName(), "Ovelio");
        EXPECT_EQ(info(nullptr), 1);
        PluginDescription description{};
        EXPECT_EQ(info(&description), 0);
        EXPECT_STREQ(description.version, lib.version);
        EXPECT_STREQ(description.parameterLabel, lib.parameterLabel);
        EXPECT_STREQ(description.name, lib.name);
        EXPECT_STREQ(description.description, lib.description);

        // Sections made at load: false colours and contours write theirs back at once, the green
        // board only reads, Nagao has none.
        if (lib.writtenAtLoad != nullptr) {
            EXPECT_EQ(folder.Read("Ovelio.ini"), lib.writtenAtLoad);
        } else {
            EXPECT_FALSE(folder.Exists("Ovelio.ini"));
        }

        Frame src(31, 17, 4), dst(31, 17, 4);
        src.Randomise(42);
        const auto before = src.bytes;
        EXPECT_EQ(function(src.bytes.data(), src.step, dst.bytes.data(), dst.step, 31, 17, -1, 50), 0);
        EXPECT_EQ(src.bytes, before);
        EXPECT_TRUE(dst.PaddingUntouched());

        // No Qt application in this program: no dialog, the result 1.
        ASSERT_EQ(QCoreApplication::instance(), nullptr);
        testing::internal::CaptureStderr();
        EXPECT_EQ(dialog(handle, nullptr), 1);
        EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("erreur : 0\n", 0), 0u);

        EXPECT_EQ(dlclose(handle), 0);
        EXPECT_EQ(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "still loaded after dlclose";
        if (lib.writtenAtUnload != nullptr) {
            EXPECT_EQ(folder.Read("Ovelio.ini"), lib.writtenAtUnload);
        } else {
            EXPECT_FALSE(folder.Exists("Ovelio.ini"));
        }
    }
}

// The built colour tables read at load: level 64 sends white to the last entry, black to the
// first. Spectrum runs from violet to red, fire from black to white.
TEST(PluginLibraries, FalseColoursReadTheBuiltTables) {
    const struct {
        const char* stored;
        std::vector<unsigned char> white, black;
    } cases[] = {{"0", {0, 0, 255}, {255, 0, 128}}, {"1", {255, 255, 255}, {0, 0, 0}}, {"9", {0, 0, 255}, {255, 0, 128}}};
    for (const auto& c : cases) {
        ProgramFolder folder;
        std::filesystem::create_directories(folder.path + "plugins");
        for (const auto& entry : std::filesystem::directory_iterator(kPluginFolder)) {
            if (entry.path().extension() == ".txt") std::filesystem::copy(entry.path(), folder.path + "plugins/");
        }
        folder.Write("Ovelio.ini", std::string("[pluginFaussesCouleurs]\r\nLUT=") + c.stored + "\r\n");
        void* handle = dlopen((kPluginFolder + "libpluginFaussesCouleurs.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        const auto function = Bind<OvPluginFunctionFn>(handle, "OvPluginFunction");
        Frame src(2, 1), dst(2, 1);
        src.Set(0, 0, 255, 255, 255);
        src.Set(1, 0, 0, 0, 0);
        function(src.bytes.data(), src.step, dst.bytes.data(), dst.step, 2, 1, -1, 64);
        EXPECT_EQ(std::vector<unsigned char>(dst.Pixel(0, 0), dst.Pixel(0, 0) + 3), c.white) << c.stored;
        EXPECT_EQ(std::vector<unsigned char>(dst.Pixel(1, 0), dst.Pixel(1, 0) + 3), c.black) << c.stored;
        dlclose(handle);
    }
}

TEST(PluginLibraries, NagaoIgnoresLevelAndOption) {
    ProgramFolder folder;
    void* handle = dlopen((kPluginFolder + "libpluginNagao.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    const auto function = Bind<OvPluginFunctionFn>(handle, "OvPluginFunction");
    Frame src(23, 19), a(23, 19), b(23, 19);
    src.Randomise(11);
    function(src.bytes.data(), src.step, a.bytes.data(), a.step, 23, 19, -1, 0);
    function(src.bytes.data(), src.step, b.bytes.data(), b.step, 23, 19, 5, 100);
    EXPECT_EQ(a.bytes, b.bytes);
    dlclose(handle);
}

}  // namespace
