// False colours: every pixel takes the colour that a lookup table gives for its luminance,
// scaled by the processing level. The tables come from text files in the program's plug-in
// folder, one file per colour ramp.
#pragma once

#include <cstdint>
#include <string>

namespace faussescouleurs {

struct ColourTables {
    unsigned char blue[256] = {};
    unsigned char green[256] = {};
    unsigned char red[256] = {};
};

// The tables in use (all zero until a file was read) and the setting "LUT" of the section
// "pluginFaussesCouleurs": which table file, 0 to 4.
extern ColourTables tables;
extern std::int32_t lutSetting;

inline constexpr const char* kSection = "pluginFaussesCouleurs";

// File of the program folder for a "LUT" value; any value outside 0 to 4 names the spectrum.
const char* LutFileName(std::int32_t value);  // "plugins/LUT_spectrum.txt" ...

// Reads a table file into `into`: a header of four words, then up to 256 records "index red
// green blue" (decimal, 0 octal or 0x hexadecimal integers, optional sign; each colour kept as
// its low 8 bits). Later records win, a record whose index lies outside 0 to 255 is skipped,
// reading stops at the first record that is not four numbers. Entries no record names keep
// their value. False, changing nothing, when the file cannot be opened.
bool ReadLutFile(const std::string& path, ColourTables& into);

// Reads the table file of `value` from the program's folder into `tables`.
void LoadLut(std::int32_t value);

// The processing call; returns 0.
std::int32_t Process(const unsigned char* src, std::int32_t srcStep, unsigned char* dst, std::int32_t dstStep,
                     std::int32_t width, std::int32_t height, std::int32_t level);

// Library load: read "LUT", load its table, write the setting back. Unload: write it.
void OnLoad();
void OnUnload();

}  // namespace faussescouleurs
