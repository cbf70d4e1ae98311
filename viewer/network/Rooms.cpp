/*
 * Builds the room list from the regular ".txt" files of a room folder, chooses and reads the
 * current room at start-up or on a menu click, and turns the room state and camera table into menu
 * entry data. StartRooms and SelectRoom both fill the table through ReadRoomIntoTable, which
 * parses the file by the main window's rules. An index i in RoomState.rooms ties checkedRoom to
 * the entry of tag kFirstRoomTag + i. Captions leave through EscapeCaption and are matched back
 * through CaptionEquals, which undoes the escaping and folds letter case.
 */
#include "viewer/network/Rooms.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "viewer/network/RoomFile.h"

namespace {

constexpr std::string_view kRoomExtension = ".txt";

// Lower case of ASCII letters and of the Latin-1 capitals as UTF-8 spells them
// (0xC3 0x80..0x9E, not the multiplication sign 0x97).
std::string Folded(std::string_view text) {
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        if (c >= 'A' && c <= 'Z') {
            // 'A'..'Z' lie 32 below 'a'..'z', so 'R' (82) becomes 'r' (114).
            out[i] = static_cast<char>(c + 32);
        } else if (c == 0xC3 && i + 1 < out.size()) {
            const auto next = static_cast<unsigned char>(out[i + 1]);
            // The second byte of a Latin-1 capital is 0x20 below its small letter: "É" is 0xC3
            // 0x89 and becomes 0xC3 0xA9, "é".
            if (next >= 0x80 && next <= 0x9E && next != 0x97) out[i + 1] = static_cast<char>(next + 0x20);
            // The second byte is always skipped, folded or not, so it is never taken as a lead
            // byte or letter of its own.
            ++i;
        }
    }
    return out;
}

// The text a caption shows: single "&" marks dropped, "&&" read as one "&".
std::string Unescaped(std::string_view caption) {
    std::string out;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        // "R&&D" gives "R&D" and "&Salle" gives "Salle"; an "&" at the very end is dropped.
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += caption[i];
    }
    return out;
}

}  // namespace

std::vector<std::string> ListRoomFiles(const std::string& roomFolder) {
    std::vector<std::string> rooms;
    if (roomFolder.empty()) return rooms;
    std::error_code error;
    std::filesystem::directory_iterator it(roomFolder, error);
    if (error) return rooms;
    // increment(error) reports a failure instead of throwing; the first failed step ends the
    // listing, keeping the rooms found so far.
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error) break;
        // An entry that cannot be examined is skipped.
        std::error_code entryError;
        if (!it->is_regular_file(entryError) || entryError) continue;
        const std::string name = it->path().filename().string();
        // A file named only ".txt" is refused here, since its room name would be empty.
        if (name.size() <= kRoomExtension.size() || !name.ends_with(kRoomExtension)) continue;
        std::string room = name.substr(0, name.size() - kRoomExtension.size());
        if (!RoomNameAllowed(room)) continue;
        rooms.push_back(std::move(room));
    }
    // std::string compares as unsigned bytes: the same order on every machine.
    std::sort(rooms.begin(), rooms.end());
    return rooms;
}

int ReadRoomIntoTable(const std::string& path, NetworkCameraTable& table) {
    const auto bytes = ReadRoomFileBytes(path);
    if (!bytes) return 1;
    table = ReadRoomRowsForTable(*bytes);
    return 0;
}

RoomStartup StartRooms(std::string_view programFolder, std::string_view lastRoom,
                       std::string_view lastAlias, NetworkCameraTable& table) {
    RoomStartup start;
    RoomState& state = start.state;
    state.rooms = ListRoomFiles(RoomFolder(programFolder));
    state.currentRoom = lastRoom;
    state.currentAlias = lastAlias;
    if (state.rooms.empty()) return start;

    // With no last room, the first room in byte order is taken.
    if (state.currentRoom.empty()) state.currentRoom = state.rooms.front();
    // The room of that very spelling first: file names differ by letter case here.
    auto found = std::find(state.rooms.begin(), state.rooms.end(), state.currentRoom);
    if (found == state.rooms.end()) {
        found = std::find_if(state.rooms.begin(), state.rooms.end(), [&](const std::string& room) {
            return EqualsIgnoringCase(room, state.currentRoom);
        });
    }
    // No room matches: checkedRoom stays -1 and the table is not read.
    if (found == state.rooms.end()) return start;
    state.checkedRoom = static_cast<int>(found - state.rooms.begin());
    // The room is read, and later stored, under its file's spelling.
    state.currentRoom = *found;

    if (ReadRoomIntoTable(RoomFilePath(programFolder, state.currentRoom), table) != 0) return start;
    start.tableRead = true;
    // The first row's alias is taken even when that row is empty, leaving the alias empty.
    if (state.currentAlias.empty()) state.currentAlias = table[0].alias.Str();
    return start;
}

bool SelectRoom(RoomState& state, std::int32_t tag, std::string_view programFolder,
                NetworkCameraTable& table) {
    // The subtraction is done in 64 bits so that a tag far below kFirstRoomTag cannot overflow;
    // tag 31 gives index 1.
    const std::int64_t index = std::int64_t{tag} - kFirstRoomTag;
    if (index < 0 || index >= static_cast<std::int64_t>(state.rooms.size())) return false;
    // The room becomes current and ticked before its file is read, so it stays so even when the
    // read fails.
    state.checkedRoom = static_cast<int>(index);
    state.currentRoom = state.rooms[static_cast<std::size_t>(index)];
    return ReadRoomIntoTable(RoomFilePath(programFolder, state.currentRoom), table) == 0;
}

std::vector<RoomEntry> RoomEntries(const RoomState& state) {
    std::vector<RoomEntry> entries;
    entries.reserve(state.rooms.size());
    for (std::size_t i = 0; i < state.rooms.size(); ++i) {
        entries.push_back({EscapeCaption(state.rooms[i]), kFirstRoomTag + static_cast<std::int32_t>(i),
                           static_cast<int>(i) == state.checkedRoom});
    }
    return entries;
}

std::array<NetworkCameraEntry, kNetworkCameraCount> NetworkCameraEntries(const NetworkCameraTable& table) {
    std::array<NetworkCameraEntry, kNetworkCameraCount> entries;
    for (std::size_t i = 0; i < table.size(); ++i) {
        entries[i].caption = EscapeCaption(table[i].alias.View());
        // An empty alias hides the entry whatever its flag: alias "" with visible 1 is not shown.
        entries[i].visible = !table[i].alias.View().empty() && table[i].visible > 0;
    }
    return entries;
}

std::string EscapeCaption(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        out += c;
        // "A&B" becomes "A&&B", which Unescaped turns back into "A&B".
        if (c == '&') out += '&';
    }
    return out;
}

bool CaptionEquals(std::string_view caption, std::string_view text) {
    // Both sides are folded, so "&salle" as a caption equals "SALLE".
    return EqualsIgnoringCase(Unescaped(caption), text);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return Folded(a) == Folded(b);
}
