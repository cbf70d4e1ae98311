/*
 * Loads a colour table file chosen by the "LUT" setting into the shared tables, then maps each
 * pixel's weighted luminance, scaled by the level, through those tables. At library load the
 * setting is read, its table file is parsed by a whitespace tokenizer and a lenient integer
 * parser, and the setting is written back. The dialog changes lutSetting and tables directly
 * between frames. Process only reads tables, so a table that could not be read leaves whatever was
 * loaded before: all zero at first, which makes every pixel black.
 */
#include "plugins/pluginFaussesCouleurs/FaussesCouleurs.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <span>
#include <string_view>

#include "plugins/common/frame_call.h"
#include "plugins/common/plugin_settings.h"

namespace faussescouleurs {

ColourTables tables;
std::int32_t lutSetting = 0;

namespace {

// The single key binds "LUT", with default "0", to lutSetting, so ReadKeys and WriteKeys read and
// write that variable in place.
const ovplugin::SettingKey kKeys[] = {{"LUT", "0", &lutSetting}};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The items of a table file, one at a time.
class Items {
public:
    // Only a view is kept, so the text must outlive the Items object.
    explicit Items(std::string_view text) : text_(text) {}
    // Skips blanks, then yields the run up to the next blank; it returns false once only blanks
    // remain, so an empty text gives no item.
    bool Next(std::string_view& item) {
        while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
        if (pos_ == text_.size()) return false;
        const std::size_t begin = pos_;
        while (pos_ < text_.size() && !IsBlank(text_[pos_])) ++pos_;
        item = text_.substr(begin, pos_ - begin);
        return true;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

struct Integer {
    std::uint64_t low = 0;  // the value modulo 2^64, enough for its low 8 bits
    bool small = true;      // the value lies within -2^31 .. 2^31
    std::int64_t value = 0; // exact when small
};

// A whole item as one integer: optional sign, then decimal, 0 octal or 0x hexadecimal digits.
bool ParseInteger(std::string_view item, Integer& out) {
    bool negative = false;
    if (!item.empty() && (item[0] == '+' || item[0] == '-')) {
        negative = item[0] == '-';
        item.remove_prefix(1);
    }
    int base = 10;
    // "0x" with no digits leaves the item empty and fails. A lone "0" stays decimal because octal
    // needs at least two characters, so "010" is 8 and "0" is 0.
    if (item.size() >= 2 && item[0] == '0' && (item[1] == 'x' || item[1] == 'X')) {
        base = 16;
        item.remove_prefix(2);
    } else if (item.size() >= 2 && item[0] == '0') {
        base = 8;
    }
    if (item.empty()) return false;
    Integer n;
    std::uint64_t magnitude = 0;
    for (const char c : item) {
        // Any character that is not a hex digit keeps 99, above every base, so the item fails; "8"
        // in octal and "a" in decimal fail the same way.
        int d = 99;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d >= base) return false;
        n.low = n.low * static_cast<unsigned>(base) + static_cast<unsigned>(d);
        if (n.small) {
            magnitude = magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(d);
            // Past 2^31 the magnitude stops growing and value is no longer exact, while low keeps
            // wrapping modulo 2^64, so the low byte stays right for any length.
            if (magnitude > (std::uint64_t{1} << 31)) n.small = false;
        }
    }
    // Two's complement modulo 2^64: "-1" gives low byte 255 and "-256" gives 0.
    if (negative) n.low = ~n.low + 1;
    n.value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    out = n;
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
    // A read error after partial data still returns false; the caller then drops the bytes
    // gathered.
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

}  // namespace

const char* LutFileName(std::int32_t value) {
    switch (value) {
    case 1: return "plugins/LUT_fire.txt";
    case 2: return "plugins/LUT_jet.txt";
    case 3: return "plugins/LUT_autumn.txt";
    case 4: return "plugins/LUT_copper.txt";
    default: return "plugins/LUT_spectrum.txt";
    }
}

bool ReadLutFile(const std::string& path, ColourTables& into) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    Items items(bytes);
    std::string_view item;
    // The four header words are skipped unread, whatever they say.
    for (int word = 0; word < 4; ++word) {
        if (!items.Next(item)) return true;  // no records: the tables keep what they hold
    }
    for (int record = 0; record < 256; ++record) {
        Integer fields[4];
        for (Integer& field : fields) {
            // A short or unparsable record ends reading with success; the fields already parsed in
            // that record are dropped, and entries set by earlier records stay.
            if (!items.Next(item) || !ParseInteger(item, field)) return true;
        }
        const Integer& index = fields[0];
        // A skipped index still uses up one of the 256 records.
        if (!index.small || index.value < 0 || index.value > 255) continue;
        const auto i = static_cast<std::size_t>(index.value);
        into.red[i] = static_cast<unsigned char>(fields[1].low & 0xFF);
        into.green[i] = static_cast<unsigned char>(fields[2].low & 0xFF);
        into.blue[i] = static_cast<unsigned char>(fields[3].low & 0xFF);
    }
    return true;
}

void LoadLut(std::int32_t value) {
    std::string path;
    if (!ovplugin::ProgramFilePath(LutFileName(value), path)) return;
    // The result is ignored: a missing or unreadable file leaves tables as they were, so a failed
    // switch keeps the previous ramp.
    ReadLutFile(path, tables);
}

std::int32_t Process(const unsigned char* src, std::int32_t srcStep, unsigned char* dst, std::int32_t dstStep,
                     std::int32_t width, std::int32_t height, std::int32_t level) {
    if (!ovplugin::ValidFrameCall(src, srcStep, dst, dstStep, width, height)) return 0;
    // A negative level would index before the tables: it takes entry 0, like level 0. Above
    // 65280 every non-black pixel already saturates, and the product stays within 32 bits.
    const std::int32_t gain = std::clamp(level, 0, 65280);
    const ColourTables& t = tables;
    for (std::int32_t y = 0; y < height; ++y) {
        const unsigned char* s = src + std::int64_t{y} * srcStep;
        unsigned char* d = dst + std::int64_t{y} * dstStep;
        for (std::int32_t x = 0; x < width; ++x, s += 3, d += 3) {
            // The weighted luminance s0 + 2 s1 + s2 runs from 0 to 1020; multiplied by gain,
            // capped at 65280 and shifted by 8, it becomes an index from 0 to 255. For grey 128
            // the sum is 512: level 64 gives 32768 >> 8 = 128, and level 128 gives 65536, capped
            // to index 255.
            const auto i = static_cast<unsigned>(std::min((s[0] + 2 * s[1] + s[2]) * gain, 65280)) >> 8;
            // Output bytes are written blue, green, red.
            d[0] = t.blue[i];
            d[1] = t.green[i];
            d[2] = t.red[i];
        }
    }
    return 0;
}

void OnLoad() {
    std::string settings;
    // A program path too long for the path buffer: the defaults stay and nothing is written.
    if (!ovplugin::SettingsFilePath(settings)) return;
    ovplugin::ReadKeys(settings, kSection, kKeys);
    LoadLut(lutSetting);
    // The value read, or its default when absent, goes back to the settings file at once.
    ovplugin::WriteKeys(settings, kSection, kKeys);
}

void OnUnload() {
    std::string settings;
    if (!ovplugin::SettingsFilePath(settings)) return;
    ovplugin::WriteKeys(settings, kSection, kKeys);
}

}  // namespace faussescouleurs
