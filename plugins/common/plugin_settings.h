// What the plug-ins share about files: the host program's folder, the settings file beside it,
// and their keys, each a 32-bit integer read from and written to one section of that file.
// Qt-free: the processing side of every plug-in uses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ovplugin {

// Paths are built in buffers of this size; a longer one is refused, never cut.
inline constexpr std::size_t kPathCapacity = 4096;

// Setting this environment variable to a folder makes the plug-ins take it for the program's
// folder (settings file and table files); tests use it. Unset or empty: the running program's.
inline constexpr const char* kProgramFolderVariable = "OV_PLUGIN_PROGRAM_FOLDER";

// Folder of the host program with `tail` appended ("Ovelio.ini", "plugins/LUT_jet.txt"). False
// when the folder is unknown or the whole does not fit kPathCapacity bytes; `out` is then empty.
bool ProgramFilePath(std::string_view tail, std::string& out);

// The settings file "Ovelio.ini" beside the program; false as above.
bool SettingsFilePath(std::string& out);

// The leading decimal integer of a text: white space skipped, an optional sign, digits up to
// the first other character; 0 without digits. Beyond 32 bits the value stops at the limit.
std::int32_t LeadingInt(std::string_view text);

// One key of a plug-in's section: its default text and the process-wide variable it feeds.
struct SettingKey {
    const char* key;
    const char* defaultText;
    std::int32_t* value;
};

// Reads every key in order: the value text (at most 79 bytes, as the 80-byte read buffer of
// the settings format allows) through LeadingInt; a missing key reads its default text, a key
// with an empty value reads 0.
void ReadKeys(const std::string& settingsFile, const char* section, std::span<const SettingKey> keys);

// Writes every key in order as decimal text. Failures are not reported.
void WriteKeys(const std::string& settingsFile, const char* section, std::span<const SettingKey> keys);

}  // namespace ovplugin
