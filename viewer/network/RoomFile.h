// Room files: up to four network cameras of a media server, one camera a line, in the room
// folder "durozi/" beside the program. A line is written "alias address multicast visible"
// with CR LF; readers take the file as words separated by any white space, four to a row.
// Words are bytes: nothing is converted between code pages.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "viewer/network/NetworkCameras.h"

// The room folder of a program folder ("" when the program folder is unknown, so that nothing
// is ever read or written relative to the current directory).
std::string RoomFolder(std::string_view programFolder);
// The file of a room: room folder, room name, ".txt" ("" when the program folder is unknown).
std::string RoomFilePath(std::string_view programFolder, std::string_view room);
// The room name of a file path: its file name without folder and last extension.
std::string RoomNameOfPath(std::string_view path);

// The main window's reading: rows until the end of the words, at most four, the rest of the
// table empty. A field the file lacks keeps the value the same field had in the row read
// before (for the first row: empty and 0). Words longer than a field are cut to it.
NetworkCameraTable ReadRoomRowsForTable(std::string_view text);
// The expert dialog's reading: always four rows. A field the file lacks keeps its fallback:
// empty texts, multicast 0, and visible 0 in the first row but 1 in the later ones.
NetworkCameraTable ReadRoomRowsForDialog(std::string_view text);

// Rows as the dialog writes them: one line for each row whose alias and address are both
// non-empty, in row order, flags written 1 when non-zero else 0, each line ended by CR LF.
// The texts must have passed RoomTextAllowed.
std::string FormatRoomFile(const NetworkCameraTable& rows);

// The whole file, or nothing when it cannot be opened or read (a folder, a missing file).
std::optional<std::string> ReadRoomFileBytes(const std::string& path);
// Creates or truncates the file and writes `bytes`; false when it cannot be written.
bool WriteRoomFileBytes(const std::string& path, std::string_view bytes);

// A room name the dialog may save under: not empty, no "/" or zero byte, not beginning with "."
// (which would write outside the room folder, another file or a hidden file).
bool RoomNameAllowed(std::string_view name);
// An alias or address that reads back as itself: no white space or zero byte, at most
// kNetworkTextUsable bytes. An empty text is allowed (its row is not written).
bool RoomTextAllowed(std::string_view text);
