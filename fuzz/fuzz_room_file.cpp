// Room files: any bytes read by both readers agree with a plain reading of the words, never
// fill a field past its width, and what the dialog writes back reads back as itself; the bytes
// written to a file are the bytes read from it. A room name the dialog accepts names a file
// directly inside the room folder.
//
// Input: a room name up to the first line feed, then the bytes of the room file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_folder.h"
#include "fuzz/fuzz_input.h"
#include "viewer/network/RoomFile.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "fuzz_room_file: %s\n%s\n", what, detail.c_str());
    std::abort();
}

// A program folder of its own in memory, with its room folder, removed at the end of the run.
const std::string& ProgramFolder() {
    const std::string& folder = FuzzFolder("room-file");
    static const bool made = std::filesystem::create_directories(RoomFolder(folder)) || true;
    (void)made;
    return folder;
}

// The plain reading: words split by the C locale's white space, flags by strtoll.
std::vector<std::string> PlainWords(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

bool PlainFlag(const std::string& word, std::int32_t& value) {
    const std::size_t sign = !word.empty() && (word[0] == '+' || word[0] == '-') ? 1 : 0;
    if (word.size() == sign || word.find_first_not_of("0123456789", sign) != std::string::npos) return false;
    const std::size_t significant = word.find_first_not_of('0', sign);
    if (significant != std::string::npos && word.size() - significant > 10) return false;
    const long long v = std::strtoll(word.c_str(), nullptr, 10);
    if (v < INT32_MIN || v > INT32_MAX) return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

// A word as a field of N bytes keeps it: up to its first zero byte, at most N - 1 bytes, the
// cut before a UTF-8 continuation byte.
template <std::size_t N>
void CheckField(const OvFixedText<N>& field, const std::string& word, const char* name) {
    if (field.chars[N - 1] != '\0') Fail("a field filled past its width", name);
    const std::string_view kept = field.View();
    const std::string_view whole = std::string_view(word).substr(0, word.find('\0'));
    if (kept.size() > N - 1 || whole.substr(0, kept.size()) != kept) Fail("a field that is no prefix of its word", word);
    if (kept.size() == whole.size()) return;
    // Cut: from N - 1 bytes back over continuation bytes only, to a lead byte or nothing.
    const auto continuation = [&whole](std::size_t k) { return (static_cast<unsigned char>(whole[k]) & 0xC0) == 0x80; };
    if (kept.size() > 0 && continuation(kept.size())) Fail("a word cut inside a character", word);
    for (std::size_t k = kept.size() + 1; k <= N - 1 && k < whole.size(); ++k) {
        if (!continuation(k)) Fail("a word cut shorter than its field", word);
    }
}

// Compares `rows` with the plain reading of `text`, row i starting from `start(i, previous)`.
// Rows the words do not reach stay `untouched(i)`.
template <class Start, class Untouched>
void CheckAgainstPlain(const NetworkCameraTable& rows, const std::string& text, Start start, Untouched untouched,
                       const char* reader) {
    const std::vector<std::string> words = PlainWords(text);
    std::size_t w = 0;
    NetworkCameraRow previous{};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const NetworkCameraRow& row = rows[i];
        if (w >= words.size()) {
            // No words left: the row keeps what it had before reading.
            if (!(row == untouched(i))) Fail("a row beyond the words is not left as it was", reader);
            continue;
        }
        NetworkCameraRow expected = start(i, previous);
        CheckField(row.alias, words[w++], "alias");
        expected.alias = row.alias;
        if (w < words.size()) {
            CheckField(row.address, words[w++], "address");
            expected.address = row.address;
            std::int32_t value = 0;
            if (w < words.size() && PlainFlag(words[w], value)) {
                ++w;
                expected.multicast = value;
                if (w < words.size() && PlainFlag(words[w], value)) {
                    ++w;
                    expected.visible = value;
                }
            }
        }
        if (!(row == expected)) Fail("a row read otherwise than the plain reading", std::string(reader) + ": " + text);
        previous = row;
    }
}

NetworkCameraRow DialogFallback(std::size_t i) {
    NetworkCameraRow row;
    row.visible = i == 0 ? 0 : 1;
    return row;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const std::string room = in.Until('\n');
    const std::string text = in.Rest();

    const NetworkCameraTable table = ReadRoomRowsForTable(text);
    CheckAgainstPlain(
        table, text, [](std::size_t, const NetworkCameraRow& previous) { return previous; },
        [](std::size_t) { return NetworkCameraRow{}; }, "table");
    const NetworkCameraTable dialog = ReadRoomRowsForDialog(text);
    CheckAgainstPlain(
        dialog, text, [](std::size_t i, const NetworkCameraRow&) { return DialogFallback(i); }, DialogFallback,
        "dialog");

    // The dialog writes only texts that read back as themselves; its rows, once written, read
    // back as written (flags as 0 or 1, the rows it skips gone), and a second write is the same.
    NetworkCameraTable edited = dialog;
    for (NetworkCameraRow& row : edited) {
        if (!RoomTextAllowed(row.alias.View())) row.alias.Assign("");
        if (!RoomTextAllowed(row.address.View())) row.address.Assign("");
    }
    const std::string written = FormatRoomFile(edited);
    const NetworkCameraTable reread = ReadRoomRowsForDialog(written);
    std::size_t next = 0;
    for (const NetworkCameraRow& row : edited) {
        if (row.alias.View().empty() || row.address.View().empty()) continue;
        NetworkCameraRow expected = row;
        expected.multicast = row.multicast != 0 ? 1 : 0;
        expected.visible = row.visible != 0 ? 1 : 0;
        if (!(reread[next] == expected)) Fail("a written row reads back otherwise", written);
        ++next;
    }
    for (; next < reread.size(); ++next) {
        if (!(reread[next] == DialogFallback(next))) Fail("a row nobody wrote reads back filled", written);
    }
    if (FormatRoomFile(reread) != written) Fail("a second write differs from the first", written);

    // File bytes through the file system, whatever they hold.
    const std::string path = RoomFilePath(ProgramFolder(), "fuzz");
    if (!WriteRoomFileBytes(path, text)) Fail("a room file could not be written", path);
    const auto back = ReadRoomFileBytes(path);
    if (!back || *back != text) Fail("a room file reads back other bytes", path);

    // A room name the dialog accepts names a file directly inside the room folder, and the
    // file's room name is that name again.
    if (RoomNameAllowed(room)) {
        const std::string roomPath = RoomFilePath(ProgramFolder(), room);
        const std::string folder = RoomFolder(ProgramFolder());
        if (roomPath.compare(0, folder.size(), folder) != 0 || roomPath.find('/', folder.size()) != std::string::npos ||
            roomPath.find('\0') != std::string::npos || roomPath[folder.size()] == '.') {
            Fail("an accepted room name leaves the room folder", room);
        }
        if (RoomNameOfPath(roomPath) != room) Fail("a room file names another room", room);
    }
    return 0;
}
