// Private-profile files: ini files read and written key by key, shared by the viewer and the
// plug-ins. Every write re-reads the file and merges into it, so sections that others wrote
// since survive; the file is replaced all at once, never left half written.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/profile/profile_text.h"

namespace platform {

// ok false: `detail` says what failed (path and system error), for the developer.
struct ProfileStatus {
    bool ok = true;
    std::string detail;
};

// Reads the whole file into `text`. A missing file reads as empty and is no failure.
ProfileStatus ReadProfileFile(const std::string& path, ProfileText& text);

// Re-reads the file, lets `edit` change it and writes it back when its bytes changed. A file
// without write permission is refused (even where the system would let the process write it).
// Calls are serialised within the process.
ProfileStatus UpdateProfileFile(const std::string& path, const std::function<void(ProfileText&)>& edit);

// An integer value: signed decimal, or "0x"/"0X" and hexadecimal digits (up to 32 bits, taken
// as the signed value of that bit pattern); nullopt when the text is anything else.
std::optional<std::int32_t> ParseProfileInt(std::string_view text);

// One value at a time, on the file as it is now.
std::string ReadProfileString(std::string_view section, std::string_view key,
                              std::string_view defaultValue, const std::string& path);
std::int32_t ReadProfileInt(std::string_view section, std::string_view key,
                            std::int32_t defaultValue, const std::string& path);
// False when the value holds a line break or the file cannot be written.
bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                        const std::string& path);

}  // namespace platform
