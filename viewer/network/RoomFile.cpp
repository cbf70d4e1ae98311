/*
 * Reads and writes room files, whose whitespace-separated words go four to a row: alias, address,
 * multicast flag and visible flag. Words splits the text, and ReadRows fills up to
 * kNetworkCameraCount rows, starting each row from values a callback gives. The table reader
 * carries fields the file lacks over from the previous row, while the dialog reader uses fixed
 * defaults. FormatRoomFile writes the rows back in the same word order, and the path helpers build
 * and split "<program folder>/durozi/<room>.txt".
 */
#include "viewer/network/RoomFile.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <system_error>

namespace {

constexpr std::string_view kRoomFolderName = "durozi/";
constexpr std::string_view kRoomExtension = ".txt";

// These six ASCII bytes are the only separators; any other byte, a zero byte included, belongs to
// a word.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A whole word that is a decimal integer within 32 bits, with an optional sign.
std::optional<std::int32_t> Integer(std::string_view word) {
    // from_chars takes no leading '+', so it is stripped here. "+-5" is refused, since from_chars
    // alone would read the rest as -5.
    if (!word.empty() && word.front() == '+') {
        word.remove_prefix(1);
        if (word.empty() || word.front() == '-') return std::nullopt;
    }
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, 10);
    // A word counts only when it is an integer to its last byte and in range. For example, "12x"
    // and "3000000000" both give nullopt.
    if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return value;
}

// The words of a room file, one at a time.
class Words {
public:
    explicit Words(std::string_view text) : text_(text) {}

    std::optional<std::string_view> Next() {
        auto word = Peek();
        if (word) pos_ = end_;
        return word;
    }
    // The next word when it is an integer, which it then consumes; a word that is no integer
    // stays for the next row.
    std::optional<std::int32_t> NextFlag() {
        // Peek never moves pos_ past a word, so a word that is not an integer is left for Next to
        // take as the next row's alias.
        const auto word = Peek();
        if (!word) return std::nullopt;
        const auto value = Integer(*word);
        if (value) pos_ = end_;
        return value;
    }

private:
    std::optional<std::string_view> Peek() {
        std::size_t begin = pos_;
        while (begin < text_.size() && IsBlank(text_[begin])) ++begin;
        // At the end of the text, pos_ jumps past the trailing blanks so that later calls return
        // at once.
        if (begin == text_.size()) {
            pos_ = begin;
            return std::nullopt;
        }
        // end_ marks where the peeked word stops; Next and NextFlag consume the word by moving
        // pos_ there.
        end_ = begin;
        while (end_ < text_.size() && !IsBlank(text_[end_])) ++end_;
        return text_.substr(begin, end_ - begin);
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
};

// Reads rows into `rows` until the words end or the table is full. `start(i, previous)` gives
// row i's values before its words are read: the fallbacks of the fields the file lacks.
template <class Start>
void ReadRows(std::string_view text, NetworkCameraTable& rows, Start start) {
    Words words(text);
    NetworkCameraRow previous{};
    // Every row needs an alias. When the words run out, reading stops and the remaining rows keep
    // what the caller put in them.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto alias = words.Next();
        if (!alias) return;
        NetworkCameraRow row = start(i, previous);
        row.alias.Assign(*alias);  // cut to the field when longer
        if (const auto address = words.Next()) {
            row.address.Assign(*address);
            // Each flag is read only after the field before it. With "cam1 host1 cam2 host2", row
            // 0 keeps its starting flags and "cam2" starts row 1.
            if (const auto multicast = words.NextFlag()) {
                row.multicast = *multicast;
                if (const auto visible = words.NextFlag()) row.visible = *visible;
            }
        }
        rows[i] = row;
        // This is what lets the table reader's next row take its address and flags from this row
        // when its own are missing.
        previous = row;
    }
}

// Closes the file on every return from ReadRoomFileBytes.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

// An empty program folder gives an empty result, which makes RoomFilePath empty and the read and
// write calls fail. For example, "/opt/app" gives "/opt/app/durozi/".
std::string RoomFolder(std::string_view programFolder) {
    if (programFolder.empty()) return {};
    std::string folder(programFolder);
    if (folder.back() != '/') folder += '/';
    return folder + std::string(kRoomFolderName);
}

std::string RoomFilePath(std::string_view programFolder, std::string_view room) {
    const std::string folder = RoomFolder(programFolder);
    if (folder.empty()) return {};
    // The room name is used as given; RoomNameAllowed is the check for it.
    return folder + std::string(room) + std::string(kRoomExtension);
}

// Keeps the text between the last '/' and the last '.', so "/x/durozi/Lab.A.txt" gives "Lab.A".
std::string RoomNameOfPath(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos) name = name.substr(0, dot);
    return std::string(name);
}

NetworkCameraTable ReadRoomRowsForTable(std::string_view text) {
    NetworkCameraTable rows{};
    // The first row starts from all zeros and empty texts, and each later row starts as a copy of
    // the row before it.
    ReadRows(text, rows, [](std::size_t, const NetworkCameraRow& previous) { return previous; });
    return rows;
}

NetworkCameraTable ReadRoomRowsForDialog(std::string_view text) {
    // Rows the file does not reach keep these values: row 0 hidden, the other rows visible.
    const auto fallback = [](std::size_t i) {
        NetworkCameraRow row;
        row.visible = i == 0 ? 0 : 1;
        return row;
    };
    NetworkCameraTable rows{};
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = fallback(i);
    ReadRows(text, rows, [&](std::size_t i, const NetworkCameraRow&) { return fallback(i); });
    return rows;
}

std::string FormatRoomFile(const NetworkCameraTable& rows) {
    std::string text;
    for (const NetworkCameraRow& row : rows) {
        // Skipped rows leave no gap in the text, so reading it back moves the later rows up.
        if (row.alias.View().empty() || row.address.View().empty()) continue;
        text += row.alias.View();
        text += ' ';
        text += row.address.View();
        // Any non-zero flag is written as 1.
        text += row.multicast != 0 ? " 1" : " 0";
        text += row.visible != 0 ? " 1" : " 0";
        text += "\r\n";
    }
    return text;
}

std::optional<std::string> ReadRoomFileBytes(const std::string& path) {
    if (path.empty()) return std::nullopt;
    // Opened in binary mode, so the "\r\n" that FormatRoomFile writes arrives unchanged and is
    // treated as blanks.
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) return std::nullopt;
    std::string bytes;
    char chunk[4096];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) bytes.append(chunk, n);
    // A folder opens but does not read.
    if (std::ferror(file.get())) return std::nullopt;
    return bytes;
}

bool WriteRoomFileBytes(const std::string& path, std::string_view bytes) {
    if (path.empty()) return false;
    // A raw pointer is used here so that the result of fclose can be checked, since a write that
    // fails only at closing still returns false.
    std::FILE* raw = std::fopen(path.c_str(), "wb");
    if (raw == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), raw) == bytes.size();
    return std::fclose(raw) == 0 && written;
}

// Refuses empty names, names starting with '.' (".", ".." among them) and any name with a slash.
bool RoomNameAllowed(std::string_view name) {
    // A zero byte would end the path early, naming another file.
    return !name.empty() && name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos &&
           name.front() != '.';
}

// A text of at most 31 bytes with no blank or zero byte is written by FormatRoomFile as one word
// and read back as that same word.
bool RoomTextAllowed(std::string_view text) {
    if (text.size() > kNetworkTextUsable) return false;
    for (const char c : text) {
        if (IsBlank(c) || c == '\0') return false;
    }
    return true;
}
