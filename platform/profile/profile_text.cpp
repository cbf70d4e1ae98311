#include "platform/profile/profile_text.h"

#include <cstring>
#include <unordered_map>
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

std::string Folded(std::string_view name) {
    std::string out(name);
    for (char& c : out) c = static_cast<char>(FoldCase(static_cast<unsigned char>(c)));
    return out;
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

    void Shift(std::ptrdiff_t delta) {
        for (std::size_t* p : {&begin, &end, &next, &nameBegin, &nameEnd, &valueBegin, &valueEnd}) {
            *p = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(*p) + delta);
        }
    }
};

void Trim(const std::string& s, std::size_t& b, std::size_t& e) {
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
}

// The line that starts at `pos`; every search stays within it.
Line ParseLine(const std::string& s, std::size_t pos) {
    Line line;
    line.begin = pos;
    const void* lf = std::memchr(s.data() + pos, '\n', s.size() - pos);
    const std::size_t lineEnd = lf == nullptr ? s.size() : static_cast<std::size_t>(static_cast<const char*>(lf) - s.data());
    line.next = lf == nullptr ? s.size() : lineEnd + 1;
    std::size_t e = lineEnd;
    while (e > pos && s[e - 1] == '\r') --e;
    line.end = e;
    std::size_t b = pos;
    Trim(s, b, e);
    if (b == e) {
        line.kind = LineKind::Blank;
        return line;
    }
    const std::string_view text = std::string_view(s).substr(b, e - b);
    // The name runs from "[" to the last "]" of the line.
    if (const std::size_t close = text.rfind(']'); text[0] == '[' && close != std::string_view::npos && close > 0) {
        line.kind = LineKind::Section;
        line.nameBegin = b + 1;
        line.nameEnd = b + close;
        Trim(s, line.nameBegin, line.nameEnd);
    } else if (const std::size_t eq = text.find('='); eq != std::string_view::npos) {
        line.kind = LineKind::Entry;
        line.nameBegin = b;
        line.nameEnd = b + eq;
        Trim(s, line.nameBegin, line.nameEnd);
        line.valueBegin = b + eq + 1;
        line.valueEnd = e;
        Trim(s, line.valueBegin, line.valueEnd);
    }
    return line;
}

// The lines of [from, to), where both ends lie at the start of a line (or at the end of the text).
void ParseLines(const std::string& s, std::size_t from, std::size_t to, std::vector<Line>& out) {
    while (from < to) {
        out.push_back(ParseLine(s, from));
        from = out.back().next;
    }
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

// The form of a value that reads back as the value: reading trims blanks at both ends and takes
// away one pair of quotes around the value, so a value with either goes inside double quotes.
std::string Written(std::string_view value) {
    const bool blankEnd = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()));
    const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                        value.back() == value.front();
    if (!blankEnd && !quoted) return std::string(value);
    std::string out = "\"";
    out.append(value).append("\"");
    return out;
}

bool HoldsLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// A key of the entries table: section and key names, folded, joined by LF (which no name holds).
std::string EntryKey(std::string_view foldedSection, std::string_view key) {
    std::string out(foldedSection);
    out += '\n';
    out += Folded(key);
    return out;
}

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

}  // namespace

// The lines of the text, the first header of each section name, and the first entry of each key
// under such a first header (lines before any section belong to none).
struct ProfileText::Index {
    std::vector<Line> lines;
    std::unordered_map<std::string, std::size_t> sections;
    std::unordered_map<std::string, std::size_t> entries;

    std::string FoldedName(const std::string& s, std::size_t line) const {
        return Folded(NameOf(s, lines[line]));
    }

    // The header of the section that holds line `line`, or kNone.
    std::size_t HeaderOf(std::size_t line) const {
        while (line-- > 0) {
            if (lines[line].kind == LineKind::Section) return line;
        }
        return kNone;
    }

    // Enters line `i` into the tables; `header` is the header of its section (or kNone). A line
    // that comes before the one the table holds takes its place.
    void Enter(const std::string& s, std::size_t i, std::size_t header) {
        const Line& line = lines[i];
        if (line.kind == LineKind::Section) {
            const auto [at, added] = sections.try_emplace(FoldedName(s, i), i);
            if (!added && i < at->second) at->second = i;
        } else if (line.kind == LineKind::Entry && header != kNone) {
            std::string section = FoldedName(s, header);
            const auto first = sections.find(section);
            if (first == sections.end() || first->second != header) return;
            const auto [at, added] = entries.try_emplace(EntryKey(section, NameOf(s, line)), i);
            if (!added && i < at->second) at->second = i;
        }
    }

    void Rebuild(const std::string& s) {
        sections.clear();
        entries.clear();
        std::size_t header = kNone;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].kind == LineKind::Section) header = i;
            Enter(s, i, header);
        }
    }

    std::size_t FindSection(std::string_view section) const {
        const auto at = sections.find(Folded(section));
        return at == sections.end() ? kNone : at->second;
    }

    std::size_t FindKey(std::string_view section, std::string_view key) const {
        const auto at = entries.find(EntryKey(Folded(section), key));
        return at == entries.end() ? kNone : at->second;
    }
};

ProfileText::ProfileText() = default;

ProfileText::ProfileText(std::string bytes) : bytes_(std::move(bytes)) {
    if (bytes_.empty()) return;
    index_ = std::make_unique<Index>();
    ParseLines(bytes_, 0, bytes_.size(), index_->lines);
    index_->Rebuild(bytes_);
}

ProfileText::ProfileText(const ProfileText& other)
    : bytes_(other.bytes_), index_(other.index_ ? std::make_unique<Index>(*other.index_) : nullptr) {}

ProfileText::ProfileText(ProfileText&& other) noexcept
    : bytes_(std::move(other.bytes_)), index_(std::move(other.index_)) {
    other.bytes_.clear();
}

ProfileText& ProfileText::operator=(const ProfileText& other) {
    if (this != &other) *this = ProfileText(other);
    return *this;
}

ProfileText& ProfileText::operator=(ProfileText&& other) noexcept {
    if (this != &other) {
        bytes_ = std::move(other.bytes_);
        index_ = std::move(other.index_);
        other.bytes_.clear();
    }
    return *this;
}

ProfileText::~ProfileText() = default;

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
    if (!index_) return std::nullopt;
    const std::size_t entry = index_->FindKey(section, key);
    if (entry == kNone) return std::nullopt;
    const Line& line = index_->lines[entry];
    return Unquote(std::string_view(bytes_).substr(line.valueBegin, line.valueEnd - line.valueBegin));
}

bool ProfileText::HasSection(std::string_view section) const {
    return index_ && index_->FindSection(section) != kNone;
}

// Replaces `erase` bytes at `at` by `insert`, where the change lies within the lines
// [firstLine, endLine) (or, when they are equal, at the start of line firstLine, or at the end
// of the text); only those lines are read again. The tables are mended where a change keeps the
// lines it touched and adds lines without a section among them (or at the end of the text), and
// built again otherwise.
void ProfileText::Splice(std::size_t firstLine, std::size_t endLine, std::size_t at, std::size_t erase,
                         std::string_view insert) {
    if (!index_) index_ = std::make_unique<Index>();
    Index& index = *index_;
    std::vector<Line>& lines = index.lines;
    const bool atEnd = endLine == lines.size();
    const std::size_t from = firstLine < endLine ? lines[firstLine].begin : at;
    const std::size_t oldTo = firstLine < endLine ? lines[endLine - 1].next : at;

    struct Shape {
        LineKind kind;
        std::string name;
        bool operator==(const Shape&) const = default;
    };
    auto shapeOf = [&](const Line& line) {
        const bool named = line.kind == LineKind::Section || line.kind == LineKind::Entry;
        return Shape{line.kind, named ? Folded(NameOf(bytes_, line)) : std::string()};
    };
    std::vector<Shape> before;
    for (std::size_t i = firstLine; i < endLine; ++i) before.push_back(shapeOf(lines[i]));

    bytes_.replace(at, erase, insert);
    const auto delta = static_cast<std::ptrdiff_t>(insert.size()) - static_cast<std::ptrdiff_t>(erase);
    const auto newTo = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(oldTo) + delta);
    std::vector<Line> fresh;
    ParseLines(bytes_, from, newTo, fresh);

    bool kept = before.size() <= fresh.size();
    for (std::size_t i = 0; kept && i < before.size(); ++i) kept = before[i] == shapeOf(fresh[i]);
    bool addsSection = false;
    for (std::size_t i = before.size(); i < fresh.size(); ++i) {
        if (fresh[i].kind == LineKind::Section) addsSection = true;
    }
    const std::size_t added = fresh.size() - (kept ? before.size() : 0);

    for (std::size_t i = endLine; i < lines.size(); ++i) lines[i].Shift(delta);
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(firstLine),
                lines.begin() + static_cast<std::ptrdiff_t>(endLine));
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(firstLine), fresh.begin(), fresh.end());

    if (!kept || (addsSection && !atEnd)) {
        index.Rebuild(bytes_);
        return;
    }
    if (added == 0) return;
    // Lines after the change move down by the lines it added; the added ones are entered.
    for (auto* table : {&index.sections, &index.entries}) {
        for (auto& [name, line] : *table) {
            if (line >= endLine) line += added;
        }
    }
    std::size_t header = index.HeaderOf(endLine);
    for (std::size_t i = endLine; i < endLine + added; ++i) {
        if (lines[i].kind == LineKind::Section) header = i;
        index.Enter(bytes_, i, header);
    }
}

bool ProfileText::Set(std::string_view section, std::string_view key, std::string_view value) {
    if (HoldsLineBreak(section) || HoldsLineBreak(key) || HoldsLineBreak(value)) return false;
    const std::size_t lineCount = index_ ? index_->lines.size() : 0;
    const std::size_t header = index_ ? index_->FindSection(section) : kNone;

    std::string entry;
    entry.append(key).append("=").append(Written(value)).append("\r\n");

    if (header == kNone) {
        std::string added;
        // A last line without its end gets one, and is read again with it.
        const bool closeLast = !bytes_.empty() && bytes_.back() != '\n';
        if (closeLast) added = "\r\n";
        added.append("[").append(section).append("]\r\n").append(entry);
        Splice(closeLast ? lineCount - 1 : lineCount, lineCount, bytes_.size(), 0, added);
        return true;
    }

    if (const std::size_t found = index_->FindKey(section, key); found != kNone) {
        const Line& line = index_->lines[found];
        const std::string_view old =
            std::string_view(bytes_).substr(line.valueBegin, line.valueEnd - line.valueBegin);
        // An unchanged value keeps its quotes and spacing.
        if (Unquote(old) == value) return true;
        Splice(found, found + 1, line.valueBegin, line.valueEnd - line.valueBegin, Written(value));
        return true;
    }

    // The new key goes after the last non-blank line of the section, before any blank lines
    // that separate it from the next one.
    const std::vector<Line>& lines = index_->lines;
    std::size_t last = header;
    for (std::size_t i = header + 1; i < lines.size() && lines[i].kind != LineKind::Section; ++i) {
        if (lines[i].kind != LineKind::Blank) last = i;
    }
    const std::size_t at = lines[last].next;
    if (at == bytes_.size() && bytes_.back() != '\n') {
        entry.insert(0, "\r\n");
        Splice(last, last + 1, at, 0, entry);
    } else {
        Splice(last + 1, last + 1, at, 0, entry);
    }
    return true;
}

}  // namespace platform
