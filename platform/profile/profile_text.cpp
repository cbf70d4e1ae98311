#include "platform/profile/profile_text.h"

#include <vector>

namespace platform {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

unsigned char FoldCase(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
    // Latin-1 capitals À..Þ sit 32 below their small letters; 0xD7 is the multiplication sign.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
    return c;
}

enum class LineKind { Blank, Section, Entry, Other };

// One line of the file: [begin, next) holds it with its line end; [begin, end) without the CRs
// and LF that close it. For a section the name, for an entry the key and the value (offsets
// into the file, blanks trimmed).
struct Line {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t next = 0;
    LineKind kind = LineKind::Other;
    std::size_t nameBegin = 0, nameEnd = 0;
    std::size_t valueBegin = 0, valueEnd = 0;
};

void Trim(const std::string& s, std::size_t& b, std::size_t& e) {
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
}

std::vector<Line> SplitLines(const std::string& s) {
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < s.size()) {
        Line line;
        line.begin = pos;
        const std::size_t lf = s.find('\n', pos);
        line.next = lf == std::string::npos ? s.size() : lf + 1;
        std::size_t e = lf == std::string::npos ? s.size() : lf;
        while (e > pos && s[e - 1] == '\r') --e;
        line.end = e;
        std::size_t b = pos;
        Trim(s, b, e);
        if (b == e) {
            line.kind = LineKind::Blank;
        } else if (const std::size_t close = s.rfind(']', e - 1);
                   s[b] == '[' && close != std::string::npos && close > b) {
            // The name runs from "[" to the last "]" of the line.
            line.kind = LineKind::Section;
            line.nameBegin = b + 1;
            line.nameEnd = close;
            Trim(s, line.nameBegin, line.nameEnd);
        } else if (const std::size_t eq = s.find('=', b); eq < e) {
            line.kind = LineKind::Entry;
            line.nameBegin = b;
            line.nameEnd = eq;
            Trim(s, line.nameBegin, line.nameEnd);
            line.valueBegin = eq + 1;
            line.valueEnd = e;
            Trim(s, line.valueBegin, line.valueEnd);
        }
        lines.push_back(line);
        pos = line.next;
    }
    return lines;
}

std::string_view NameOf(const std::string& s, const Line& line) {
    return std::string_view(s).substr(line.nameBegin, line.nameEnd - line.nameBegin);
}

std::string Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v = v.substr(1, v.size() - 2);
    }
    return std::string(v);
}

// Index of the first matching section header, or lines.size().
std::size_t FindSection(const std::string& s, const std::vector<Line>& lines,
                        std::string_view section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind == LineKind::Section && ProfileNamesEqual(NameOf(s, lines[i]), section)) {
            return i;
        }
    }
    return lines.size();
}

// Index of the first matching key in the section whose header is at `header`, or lines.size().
std::size_t FindKey(const std::string& s, const std::vector<Line>& lines, std::size_t header,
                    std::string_view key) {
    for (std::size_t i = header + 1; i < lines.size() && lines[i].kind != LineKind::Section; ++i) {
        if (lines[i].kind == LineKind::Entry && ProfileNamesEqual(NameOf(s, lines[i]), key)) {
            return i;
        }
    }
    return lines.size();
}

bool HoldsLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

bool ProfileNamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(static_cast<unsigned char>(a[i])) != FoldCase(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::optional<std::string> ProfileText::Find(std::string_view section, std::string_view key) const {
    const auto lines = SplitLines(bytes_);
    const std::size_t header = FindSection(bytes_, lines, section);
    if (header == lines.size()) return std::nullopt;
    const std::size_t entry = FindKey(bytes_, lines, header, key);
    if (entry == lines.size()) return std::nullopt;
    const Line& line = lines[entry];
    return Unquote(std::string_view(bytes_).substr(line.valueBegin, line.valueEnd - line.valueBegin));
}

bool ProfileText::HasSection(std::string_view section) const {
    const auto lines = SplitLines(bytes_);
    return FindSection(bytes_, lines, section) != lines.size();
}

bool ProfileText::Set(std::string_view section, std::string_view key, std::string_view value) {
    if (HoldsLineBreak(section) || HoldsLineBreak(key) || HoldsLineBreak(value)) return false;
    const auto lines = SplitLines(bytes_);
    const std::size_t header = FindSection(bytes_, lines, section);

    std::string entry;
    entry.append(key).append("=").append(value).append("\r\n");

    if (header == lines.size()) {
        std::string added;
        if (!bytes_.empty() && bytes_.back() != '\n') added = "\r\n";
        added.append("[").append(section).append("]\r\n").append(entry);
        bytes_ += added;
        return true;
    }

    const std::size_t found = FindKey(bytes_, lines, header, key);
    if (found != lines.size()) {
        const Line& line = lines[found];
        const std::string_view old =
            std::string_view(bytes_).substr(line.valueBegin, line.valueEnd - line.valueBegin);
        // An unchanged value keeps its quotes and spacing.
        if (Unquote(old) == value) return true;
        bytes_.replace(line.valueBegin, line.valueEnd - line.valueBegin, value);
        return true;
    }

    // The new key goes after the last non-blank line of the section, before any blank lines
    // that separate it from the next one.
    std::size_t last = header;
    for (std::size_t i = header + 1; i < lines.size() && lines[i].kind != LineKind::Section; ++i) {
        if (lines[i].kind != LineKind::Blank) last = i;
    }
    const std::size_t at = lines[last].next;
    if (at == bytes_.size() && bytes_.back() != '\n') entry.insert(0, "\r\n");
    bytes_.insert(at, entry);
    return true;
}

}  // namespace platform
