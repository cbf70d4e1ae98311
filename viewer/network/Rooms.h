// The rooms of the "Camera" menu as the main window keeps them: the room list made at start-up,
// the current room and alias, and the data of the room and network-camera entries. Nothing here
// touches a menu; the main window turns the data into entries.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/network/NetworkCameras.h"

// Tag of the first room entry; the entry of Tag kFirstRoomTag + i stands for rooms[i].
inline constexpr std::int32_t kFirstRoomTag = 30;

struct RoomState {
    std::vector<std::string> rooms;  // room list, made once at start-up
    std::string currentRoom;         // the room whose file last filled the table
    std::string currentAlias;        // the network camera played at start-up
    int checkedRoom = -1;            // index in rooms of the ticked room entry, -1 for none
};

// A room entry of the "Camera" menu, in the order the entries are appended.
struct RoomEntry {
    std::string caption;  // the room name with "&" doubled, so that it shows as typed
    std::int32_t tag = 0;
    bool checked = false;
};

// A network-camera entry smSourceDurozi0 .. smSourceDurozi3.
struct NetworkCameraEntry {
    std::string caption;  // the row's alias with "&" doubled
    bool visible = false;
};

// The rooms of a room folder: the names of its regular files ending in ".txt", without that
// ending, sorted by byte order. Names that Save would refuse (empty, beginning with ".") are
// hidden files, not rooms. A missing folder has no rooms.
std::vector<std::string> ListRoomFiles(const std::string& roomFolder);

// Reads a room file into `table` by the main window's rules: 0 when read, 1 when the file
// cannot be opened (the table is then unchanged).
int ReadRoomIntoTable(const std::string& path, NetworkCameraTable& table);

// The start-up listing of the rooms. Takes the current room and alias from the settings' last
// room and alias; when there are rooms: an empty current room becomes the first; the first room
// equal to it with letter case ignored is ticked and becomes the current room's spelling (none:
// stop); its file is read into `table` (cannot be opened: stop); an empty current alias becomes
// the alias of the table's first row. `tableRead` tells whether the table was read.
struct RoomStartup {
    RoomState state;
    bool tableRead = false;
};
RoomStartup StartRooms(std::string_view programFolder, std::string_view lastRoom,
                       std::string_view lastAlias, NetworkCameraTable& table);

// A click on the room entry of `tag`: it becomes the current and ticked room and its file is
// read into `table`. The current alias does not change. Returns whether the table was read;
// a tag that names no room changes nothing.
bool SelectRoom(RoomState& state, std::int32_t tag, std::string_view programFolder,
                NetworkCameraTable& table);

// The room entries of the state: captions, Tags from kFirstRoomTag, the check mark.
std::vector<RoomEntry> RoomEntries(const RoomState& state);

// The four network-camera entries: the row's alias, shown when the alias is not empty and the
// row's visible flag is greater than 0.
std::array<NetworkCameraEntry, kNetworkCameraCount> NetworkCameraEntries(const NetworkCameraTable& table);

// "&" doubled, so that a menu shows it rather than taking it as an access key.
std::string EscapeCaption(std::string_view text);
// Whether a menu caption (access-key marks "&" dropped, "&&" read as "&") equals `text` with
// letter case ignored (ASCII and the Latin-1 letters in UTF-8).
bool CaptionEquals(std::string_view caption, std::string_view text);
// Two texts equal with letter case ignored, as CaptionEquals compares.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
