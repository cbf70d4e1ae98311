#include "plugins/common/plugin_settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/paths/program_folder.h"
#include "platform/profile/private_profile.h"

namespace ovplugin {
namespace {

// The 80-byte buffer of a profile read holds 79 characters and the terminating zero.
constexpr std::size_t kValueCapacity = 80;

std::string HostFolder() {
    const char* forced = std::getenv(kProgramFolderVariable);
    if (forced != nullptr && forced[0] != '\0') {
        std::string folder(forced);
        if (folder.back() != '/') folder += '/';
        return folder;
    }
    return platform::ProgramFolder();
}

}  // namespace

bool ProgramFilePath(std::string_view tail, std::string& out) {
    out.clear();
    const std::string folder = HostFolder();
    if (folder.empty()) return false;
    char buffer[kPathCapacity];
    const int n = std::snprintf(buffer, sizeof buffer, "%s%.*s", folder.c_str(), static_cast<int>(tail.size()),
                                tail.data());
    // A path that did not fit would name another file: keep none rather than a cut one.
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof buffer) return false;
    out.assign(buffer, static_cast<std::size_t>(n));
    return true;
}

bool SettingsFilePath(std::string& out) { return ProgramFilePath("Ovelio.ini", out); }

std::int32_t LeadingInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                               text[i] == '\v' || text[i] == '\f')) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::int64_t value = 0;
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > kLimit) value = kLimit;  // saturate, so a long run of digits cannot overflow
    }
    if (negative) return static_cast<std::int32_t>(-value);
    return static_cast<std::int32_t>(value < kLimit ? value : kLimit - 1);
}

void ReadKeys(const std::string& settingsFile, const char* section, std::span<const SettingKey> keys) {
    platform::ProfileText text;
    // An unreadable file reads as absent: every key takes its default text.
    if (!platform::ReadProfileFile(settingsFile, text).ok) text = platform::ProfileText();
    for (const SettingKey& k : keys) {
        std::string value = text.Find(section, k.key).value_or(k.defaultText);
        if (value.size() >= kValueCapacity) value.resize(kValueCapacity - 1);
        *k.value = LeadingInt(value);
    }
}

void WriteKeys(const std::string& settingsFile, const char* section, std::span<const SettingKey> keys) {
    // One rewrite of the file for the whole section, the keys set in order.
    platform::UpdateProfileFile(settingsFile, [&](platform::ProfileText& text) {
        for (const SettingKey& k : keys) text.Set(section, k.key, std::to_string(*k.value));
    });
}

}  // namespace ovplugin
