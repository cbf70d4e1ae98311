// The built shared library exports the C functions of ovdll.h and nothing of its insides.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// Loads the library anew for each test. RTLD_NOW makes any unresolved symbol fail at dlopen, and
// RTLD_LOCAL keeps its symbols from being used to resolve later loads.
class SharedLibrary : public testing::Test {
protected:
    void SetUp() override {
        handle_ = dlopen(OVDLL_PATH, RTLD_NOW | RTLD_LOCAL);
        // A failed ASSERT in SetUp skips the test body but TearDown still runs, which is why
        // TearDown checks for null.
        ASSERT_NE(handle_, nullptr) << dlerror();
    }
    void TearDown() override {
        if (handle_ != nullptr) dlclose(handle_);
    }
    void* handle_ = nullptr;
};

TEST_F(SharedLibrary, ExportsTheInterfaceFunctions) {
    const char* names[] = {"OvDllVersion", "GetProcessorSpeed", "OvGetVersion", "OvMedian", "OvMedianCouleur",
                           "OvDilate",     "OvErode",           "OvSharpen",    "OvCopy",   "OvResize",
                           "OvLaplace",    "OvClean",           "OvMalloc",     "OvFree"};
    for (const char* name : names) EXPECT_NE(dlsym(handle_, name), nullptr) << name;
}

TEST_F(SharedLibrary, HidesInternalFunctions) {
    // Itanium-mangled names of functions in namespace ov together with the bare names, so that
    // neither a C++ export nor a C-linkage export of these functions goes unnoticed.
    const char* names[] = {"_ZN2ov9CopyImageEPKhiPhiii", "_ZN2ov16ReplicateBorder1EPhiii",
                           "_ZN2ov13ActiveKernelsEv",   "_ZN2ov10AllocImageEiiPi",
                           "CopyImage",                 "ReplicateBorder1"};
    for (const char* name : names) EXPECT_EQ(dlsym(handle_, name), nullptr) << name;
}

// Every defined global symbol of the library's dynamic table, read from the ELF file.
std::vector<std::string> DefinedDynamicSymbols(const char* path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> names;
    // A file that is too short or is not 64-bit ELF gives an empty list; the ASSERT_GE below then
    // fails instead of passing with nothing checked.
    if (bytes.size() < sizeof(Elf64_Ehdr) || bytes[EI_CLASS] != ELFCLASS64) return names;
    Elf64_Ehdr header;
    std::memcpy(&header, bytes.data(), sizeof header);
    // Section headers start at e_shoff and are e_shentsize bytes apart.
    for (int i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr section;
        std::memcpy(&section, bytes.data() + header.e_shoff + static_cast<std::size_t>(i) * header.e_shentsize,
                    sizeof section);
        if (section.sh_type != SHT_DYNSYM) continue;
        Elf64_Shdr strings;
        // For a dynamic symbol table, sh_link is the index of its string table.
        std::memcpy(&strings, bytes.data() + header.e_shoff + static_cast<std::size_t>(section.sh_link) * header.e_shentsize,
                    sizeof strings);
        for (std::size_t off = 0; off + sizeof(Elf64_Sym) <= section.sh_size; off += sizeof(Elf64_Sym)) {
            Elf64_Sym sym;
            std::memcpy(&sym, bytes.data() + section.sh_offset + off, sizeof sym);
            const int binding = ELF64_ST_BIND(sym.st_info);
            // Skips imports, which are undefined here, and local symbols; weak symbols are
            // exported and count.
            if (sym.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK)) continue;
            // st_name is an offset into the string table, where the NUL-terminated name starts.
            names.emplace_back(bytes.data() + strings.sh_offset + sym.st_name);
        }
    }
    return names;
}

TEST(SharedLibraryFile, ExportsOnlyTheInterface) {
    // Wider than the dlsym list above: any of these may be exported, and anything else is a leak.
    const std::set<std::string> allowed = {
        "OvDllVersion", "GetProcessorSpeed", "OvGetVersion", "OvMedian",      "OvMedianCouleur",
        "OvDilate",     "OvErode",           "OvSharpen",    "OvCopy",        "OvResize",
        "OvLaplace",    "OvClean",           "OvMalloc",     "OvFree",        "OvScNormal",
        "OvScSombre",   "OvScTexteImprime",  "OvScTexteManuel", "OvScContrasteLumiere",
        "OvHomo",       "OvClahe",           "FiltreTemporel"};
    const std::vector<std::string> names = DefinedDynamicSymbols(OVDLL_PATH);
    // At least the fourteen names the dlsym test requires.
    ASSERT_GE(names.size(), 14u);
    for (const std::string& name : names) EXPECT_EQ(allowed.count(name), 1u) << name << " leaves the library";
}

// Calls through the loaded library reach the same code as the static archive.
TEST_F(SharedLibrary, VersionTextThroughTheLoadedLibrary) {
    using VersionFn = const char* (*)();
    // The same text that test_wrappers expects from the statically linked call.
    auto version = reinterpret_cast<VersionFn>(dlsym(handle_, "OvDllVersion"));
    ASSERT_NE(version, nullptr);
    EXPECT_STREQ(version(), "4.1.0");
}

}  // namespace
