// The private-profile text: lookups and changes on any bytes, each checked against a plain
// reference that splits the whole text again for every call (slow, but obviously right), and
// the integer reader against a reference of its own.
//
// Input: the file's bytes up to the first 0 byte, then changes and lookups, each an operation
// byte followed by section, key and value, each ended by a 0x01 byte.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "platform/profile/private_profile.h"
#include "platform/profile/profile_text.h"

namespace {

// ---- The reference: the rules of the text, read afresh on every call.

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Blank is a line empty after trimming, Section a line opening with '[' that holds a ']' after it,
// Entry any other line holding '=', and Other the rest; Other lines neither open a section nor
// answer a lookup.
enum class Kind { Blank, Section, Entry, Other };

// Both `next` and the value offsets index into the whole text, not into the line, so RefSet can
// replace a value or insert after a line in place; `next` is just past the line feed, or the
// text's end for an unterminated last line.
struct RefLine {
    std::size_t next = 0;
    Kind kind = Kind::Other;
    std::string name;                      // trimmed
    std::size_t valueBegin = 0, valueEnd = 0;  // trimmed
};

// An empty text gives no lines, and a final line without a line feed still counts; carriage
// returns are dropped before the blanks are trimmed, so "  [ a ]  \r\n" becomes the text "[ a ]".
std::vector<RefLine> RefSplit(const std::string& s) {
    std::vector<RefLine> lines;
    std::size_t pos = 0;
    while (pos < s.size()) {
        RefLine line;
        const std::size_t lf = s.find('\n', pos);
        line.next = lf == std::string::npos ? s.size() : lf + 1;
        std::size_t e = lf == std::string::npos ? s.size() : lf;
        while (e > pos && s[e - 1] == '\r') --e;
        std::size_t b = pos;
        while (b < e && IsBlank(s[b])) ++b;
        while (e > b && IsBlank(s[e - 1])) --e;
        const std::string text = s.substr(b, e - b);
        auto trimmed = [](std::string t) {
            std::size_t i = 0, j = t.size();
            while (i < j && IsBlank(t[i])) ++i;
            while (j > i && IsBlank(t[j - 1])) --j;
            return t.substr(i, j - i);
        };
        if (text.empty()) {
            line.kind = Kind::Blank;
        } else if (text[0] == '[' && text.rfind(']') != std::string::npos && text.rfind(']') > 0) {
            line.kind = Kind::Section;
            line.name = trimmed(text.substr(1, text.rfind(']') - 1));
        } else if (const std::size_t eq = text.find('='); eq != std::string::npos) {
            line.kind = Kind::Entry;
            line.name = trimmed(text.substr(0, eq));
            // `eq` counts from the trimmed line's start `b`, so adding `b` maps it back into the
            // whole text.
            line.valueBegin = b + eq + 1;
            line.valueEnd = e;
            while (line.valueBegin < line.valueEnd && IsBlank(s[line.valueBegin])) ++line.valueBegin;
        }
        lines.push_back(line);
        pos = line.next;
    }
    return lines;
}

// With duplicate headers only the first is found; lines.size() stands for "absent", as in RefKey.
std::size_t RefSection(const std::vector<RefLine>& lines, std::string_view section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind == Kind::Section && platform::ProfileNamesEqual(lines[i].name, section)) return i;
    }
    return lines.size();
}

// The scan stops at the next header, so a key under a later duplicate section is never seen; the
// first matching entry wins.
std::size_t RefKey(const std::vector<RefLine>& lines, std::size_t header, std::string_view key) {
    for (std::size_t i = header + 1; i < lines.size() && lines[i].kind != Kind::Section; ++i) {
        if (lines[i].kind == Kind::Entry && platform::ProfileNamesEqual(lines[i].name, key)) return i;
    }
    return lines.size();
}

// Only one matching pair is removed, and a lone quote (size 1) stays: "\"\"" gives an empty value,
// "'a\"" is kept whole.
std::string RefUnquote(std::string v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    return v;
}

std::optional<std::string> RefFind(const std::string& s, const std::vector<RefLine>& lines,
                                   std::string_view section, std::string_view key) {
    const std::size_t header = RefSection(lines, section);
    if (header == lines.size()) return std::nullopt;
    const std::size_t entry = RefKey(lines, header, key);
    if (entry == lines.size()) return std::nullopt;
    return RefUnquote(s.substr(lines[entry].valueBegin, lines[entry].valueEnd - lines[entry].valueBegin));
}

// A carriage return or line feed in any part is refused before the text is touched, since it would
// split the entry into other lines.
bool RefSet(std::string& s, std::string_view section, std::string_view key, std::string_view value) {
    for (std::string_view t : {section, key, value}) {
        if (t.find_first_of("\r\n") != std::string_view::npos) return false;
    }
    const auto lines = RefSplit(s);
    const std::size_t header = RefSection(lines, section);
    std::string written(value);
    // Quoting keeps the value readable after trimming and unquoting: " x" is written "\" x\"", and
    // "\"a\"" is written "\"\"a\"\"", which unquotes to "\"a\"".
    if ((!value.empty() && (IsBlank(value.front()) || IsBlank(value.back()))) ||
        (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])) {
        written = "\"" + written + "\"";
    }
    std::string entry = std::string(key) + "=" + written + "\r\n";
    if (header == lines.size()) {
        // An unterminated last line gets a line break first, so the new header starts a line of
        // its own.
        if (!s.empty() && s.back() != '\n') s += "\r\n";
        s += "[" + std::string(section) + "]\r\n" + entry;
        return true;
    }
    const std::size_t found = RefKey(lines, header, key);
    if (found != lines.size()) {
        const RefLine& line = lines[found];
        // An equal value leaves the bytes alone, so its existing spelling, quoted or not,
        // survives.
        if (RefUnquote(s.substr(line.valueBegin, line.valueEnd - line.valueBegin)) == value) return true;
        s.replace(line.valueBegin, line.valueEnd - line.valueBegin, written);
        return true;
    }
    // The entry goes after the section's last non-blank line, keeping trailing blank lines below
    // it: in "[s]\r\na=1\r\n\r\n[t]" it lands after "a=1\r\n"; an empty section takes it straight
    // after the header.
    std::size_t last = header;
    for (std::size_t i = header + 1; i < lines.size() && lines[i].kind != Kind::Section; ++i) {
        if (lines[i].kind != Kind::Blank) last = i;
    }
    const std::size_t at = lines[last].next;
    // The section exists here, so the text is not empty and s.back() is defined.
    if (at == s.size() && s.back() != '\n') entry.insert(0, "\r\n");
    s.insert(at, entry);
    return true;
}

// Signed decimal, or 0x and up to 32 bits of hexadecimal digits taken as a bit pattern.
std::optional<std::int32_t> RefInt(std::string_view t) {
    // Leading zeros go but one digit stays, so "000" becomes "0" and the length limits count only
    // significant digits.
    auto strip = [](std::string_view d) {
        while (d.size() > 1 && d[0] == '0') d.remove_prefix(1);
        return d;
    };
    // "0x" alone fails the size test and is rejected on the decimal path; "0xFFFFFFFF" passes
    // eight digits and casts to -1.
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        std::string_view d = t.substr(2);
        if (d.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos) return std::nullopt;
        d = strip(d);
        if (d.size() > 8) return std::nullopt;
        return static_cast<std::int32_t>(std::strtoul(std::string(d).c_str(), nullptr, 16));
    }
    bool negative = false;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    if (t.empty() || t.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    t = strip(t);
    // Ten digits cannot overflow strtoll; "-2147483648" is kept and "2147483648" rejected below.
    if (t.size() > 10) return std::nullopt;
    long long v = std::strtoll(std::string(t).c_str(), nullptr, 10);
    if (negative) v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(v);
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_private_profile: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    // The text under test and the reference start from the same bytes, which must stay equal after
    // every change.
    std::string reference = in.Until('\0');
    platform::ProfileText text(reference);
    std::vector<std::string> names;  // every name used so far, looked up after each change

    for (int operations = 0; !in.Empty() && operations < 32; ++operations) {
        const std::uint8_t op = in.Byte();
        const std::string section = in.Until('\x01');
        const std::string key = in.Until('\x01');
        const std::string value = in.Until('\x01');
        // The last few names, each once.
        for (const std::string& name : {section, key}) {
            // Moving each name to the end keeps it once, and the last eight kept bound the lookups
            // to 64 per operation.
            std::erase(names, name);
            names.push_back(name);
        }
        if (names.size() > 8) names.erase(names.begin(), names.end() - 8);
        // Operation 0 only looks up, 1 checks the integer reader, and 2 and 3 set a value.
        if (op % 4 == 0) {
            // Lookups only.
        } else if (op % 4 == 1) {
            if (RefInt(value) != platform::ParseProfileInt(value)) Fail("integer differs from the reference");
        } else {
            const bool accepted = text.Set(section, key, value);
            if (accepted != RefSet(reference, section, key, value)) Fail("Set accepted differently");
            if (text.Bytes() != reference) Fail("Set wrote other bytes than the reference");
            // Under plain names (the rules trim names, and a key can hold no "=" and cannot open
            // a section line), what was set reads back as it was.
            auto plain = [](const std::string& name) {
                return name.empty() || (!IsBlank(name.front()) && !IsBlank(name.back()));
            };
            if (accepted && plain(section) && plain(key) && key.find('=') == std::string::npos &&
                key.rfind('[', 0) != 0 && text.Find(section, key) != value) {
                Fail("a value set does not read back");
            }
        }
        // The reference is split once per operation and shared by every lookup that follows.
        const auto lines = RefSplit(reference);
        for (const std::string& s : names) {
            if (text.HasSection(s) != (RefSection(lines, s) != lines.size())) {
                Fail("HasSection differs from the reference");
            }
            for (const std::string& k : names) {
                if (text.Find(s, k) != RefFind(reference, lines, s, k)) Fail("Find differs from the reference");
            }
        }
    }
    // A copy answers as the original.
    const platform::ProfileText copy = text;
    // A copy must hold the same bytes and answer every name pair as the original.
    if (copy.Bytes() != text.Bytes()) Fail("a copy holds other bytes");
    for (const std::string& s : names) {
        for (const std::string& k : names) {
            if (copy.Find(s, k) != text.Find(s, k)) Fail("a copy answers differently");
        }
    }
    return 0;
}
