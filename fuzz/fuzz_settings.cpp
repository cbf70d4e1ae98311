// The settings file: any bytes load, save and load again to the same settings, and a second
// save changes nothing. What the loader accepts, the writer must write back.
//
// Input: one byte for the user's decimal separator ('f': French, a comma; anything else: US
// English, a point), then the bytes of "Ovelio.ini".
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/fuzz_folder.h"
#include "fuzz/fuzz_input.h"
#include "viewer/settings/OvSettings.h"

namespace {

// Writes the reason and its detail (the input or the two descriptions) to standard error, then
// aborts so that the fuzzer keeps the input as a crash.
[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "fuzz_settings: %s\n%s\n", what, detail.c_str());
    std::abort();
}

// The file is written at this text followed directly by "Ovelio.ini", and TOvSettings is given the
// same text, so both must name the same folder.
const std::string& Folder() { return FuzzFolder("settings"); }

// Reads the file in binary; a file that cannot be opened gives an empty string.
std::string ReadWhole(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The quotes make leading or trailing spaces and an empty value visible in a failure report.
template <std::size_t N>
std::string Text(const OvFixedText<N>& t) {
    return "\"" + t.Str() + "\"";
}

// "%a" prints the exact binary value, for example "0x1.8p+0" for 1.5, so floats that differ only
// in their last bit still differ here, where std::to_string's six decimals would hide it.
std::string Real(float v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%a", static_cast<double>(v));
    return buffer;
}

// Every stored field, one per line (the first-launch flag apart: it is always written as 0).
std::string Describe(const TOvSettings& s) {
    std::string d;
    auto add = [&d](const char* name, const std::string& value) { d.append(name).append("=").append(value).append("\n"); };
    // Generic, so each field is printed through its own integer type.
    auto n = [](auto v) { return std::to_string(v); };
    add("demonstration", n(s.files.demonstration));
    add("top", n(s.window.top));
    add("left", n(s.window.left));
    add("height", n(s.window.height));
    add("width", n(s.window.width));
    add("maximised", n(s.window.maximised));
    const OvHeldAdjustments& h = s.held;
    add("processingMode", n(h.processingMode));
    add("captureDevice", n(h.captureDevice));
    add("imageStability", n(h.imageStability));
    add("rotation", n(h.rotation));
    add("windowSizeMode", n(h.windowSizeMode));
    add("brightness", n(h.brightness));
    add("contrast", Real(h.contrast));
    add("level", n(h.level));
    add("colour", n(h.colour));
    add("negative", n(h.negative));
    add("falseColours", n(h.falseColours));
    const OvExpertBlock& x = s.expert;
    add("holdAdjustments", n(x.holdAdjustments));
    add("frameFrequency", n(x.frameFrequency));
    add("maximumResolution", n(x.maximumResolution));
    add("ecoMode", n(x.ecoMode));
    add("falseBackground", n(s.falseColours.background));
    add("falseLines", n(s.falseColours.lines));
    add("displayBackground", n(s.display.background));
    add("displayText", n(s.display.textColour));
    add("showOnLabel", n(s.display.showOnLabel));
    add("fontName", Text(s.display.fontName));
    add("navigatorBackground", n(s.navigator.background));
    add("navigatorShape", n(s.navigator.shapeColour));
    add("navigatorShow", n(s.navigator.show));
    add("saveRawImage", n(s.images.saveRawImage));
    add("jpegFormat", n(s.images.jpegFormat));
    add("pdfCopy", n(s.images.pdfCopy));
    add("namePrefix", Text(s.images.namePrefix));
    add("saveFolder", Text(s.images.saveFolder));
    add("readFolder", Text(s.files.readFolder));
    add("writeFolder", Text(s.files.writeFolder));
    add("textEditor", Text(s.files.textEditor));
    add("statisticsShown", n(x.statisticsShown));
    add("statusBarShown", n(x.statusBarShown));
    add("soundFeedback", n(x.soundFeedback));
    add("interpolation", n(x.interpolation));
    // All five options share one name, so only their order tells them apart.
    for (int i = 0; i < 5; ++i) add("processingOption", n(x.processingOptions[i]));
    add("lastRoom", Text(x.lastRoom));
    add("lastAlias", Text(x.lastAlias));
    return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    ::setenv("LC_ALL", in.Byte() == 'f' ? "fr_FR.UTF-8" : "en_US.UTF-8", 1);
    const std::string original = in.Rest();
    const std::string& folder = Folder();
    const std::string path = folder + "Ovelio.ini";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << original;
    }

    std::string loaded, saved;
    {
        TOvSettings first(folder);
        loaded = Describe(first);
        // Every input that loads, however malformed, must be savable.
        if (!first.Save()) Fail("a loaded file could not be saved", original);
        // The bytes of the first save are the reference for the second save.
        saved = ReadWhole(path);
        TOvSettings second(folder);
        // Descriptions are compared rather than bytes, since the first save may write the file
        // differently from the input.
        if (Describe(second) != loaded) {
            Fail("the saved settings load back otherwise", loaded + "----\n" + Describe(second));
        }
        // Describe leaves the flag out, so it is checked here: a file written by Save must not
        // load as a first launch.
        if (second.files.firstLaunch) Fail("the first launch is still set after a save", saved);
        if (!second.Save()) Fail("a saved file could not be saved again", saved);
        // A second save must reproduce the first byte for byte.
        if (ReadWhole(path) != saved) Fail("a second save changed the file", saved + "----\n" + ReadWhole(path));
    }
    // Reached only when every check passed, since each Fail aborts.
    std::filesystem::remove(path);
    return 0;
}
