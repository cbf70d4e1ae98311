// The room files: both readers on one table of hand-written files, the writer, and the rules
// for the names and texts the dialog may save.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "tests/platform/profile/temp_folder.h"
#include "viewer/network/NetworkCameras.h"
#include "viewer/network/RoomFile.h"
#include "viewer/network/Rooms.h"
#include "tests/viewer/network/room_fixtures.h"

namespace {

// Compares each row with the expected row of the same index, field by field; the trace names the
// fixture and a row counted from 1, so a failure shows which file and line went wrong.
void ExpectRows(const NetworkCameraTable& rows, const std::array<ExpectedRow, 4>& expected, const char* fixture) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(std::string(fixture) + ", row " + std::to_string(i + 1));
        EXPECT_EQ(rows[i].alias.View(), expected[i].alias);
        EXPECT_EQ(rows[i].address.View(), expected[i].address);
        EXPECT_EQ(rows[i].multicast, expected[i].multicast);
        EXPECT_EQ(rows[i].visible, expected[i].visible);
    }
}

// The table reader and the dialog reader get the same bytes, but each fixture carries its own
// expected rows for each, so one file may give different rows to the two.
TEST(RoomFile, BothReadersFollowTheirOwnRules) {
    for (const RoomFixture& fixture : kRoomFixtures) {
        ExpectRows(ReadRoomRowsForTable(fixture.bytes), fixture.table, fixture.name);
        ExpectRows(ReadRoomRowsForDialog(fixture.bytes), fixture.dialog, fixture.name);
    }
}

// The rows read from a file on disk must equal the ones the table reader gives from the same bytes
// in memory.
TEST(RoomFile, ReadIntoTheTableFromAFile) {
    TempFolder folder;
    for (const RoomFixture& fixture : kRoomFixtures) {
        const std::string path = folder.path + fixture.name + ".txt";
        WriteBytes(path, fixture.bytes);
        NetworkCameraTable table{};
        // Row 3 starts non-empty so that the comparison proves the file read resets it.
        table[3].alias.Assign("stale");  // rows beyond the file are emptied
        table[3].visible = 1;
        ASSERT_EQ(ReadRoomIntoTable(path, table), 0) << fixture.name;
        ExpectRows(table, fixture.table, fixture.name);
    }
}

// A missing file, a folder under a file's name and an empty path each return 1; the copy taken
// before shows that not one field of the table was touched.
TEST(RoomFile, AFileThatCannotBeOpenedLeavesTheTable) {
    TempFolder folder;
    NetworkCameraTable table{};
    table[0].alias.Assign("kept");
    table[0].address.Assign("host");
    table[0].visible = 1;
    const NetworkCameraTable before = table;
    EXPECT_EQ(ReadRoomIntoTable(folder.path + "missing.txt", table), 1);
    ::mkdir((folder.path + "folder.txt").c_str(), 0700);
    EXPECT_EQ(ReadRoomIntoTable(folder.path + "folder.txt", table), 1);
    EXPECT_EQ(ReadRoomIntoTable("", table), 1);
    EXPECT_EQ(table, before);
}

// A row needs both an alias and an address to be written, as "alias address multicast visible"
// ending in CR LF; an empty table gives an empty text.
TEST(RoomFile, WriterSkipsHalfFilledRowsAndWritesFlagsAsZeroOrOne) {
    NetworkCameraTable rows{};
    rows[0].alias.Assign("hall");
    rows[0].address.Assign("10.0.0.1");
    rows[0].visible = 1;
    rows[1].address.Assign("10.0.0.2");  // no alias
    rows[2].alias.Assign("stage");
    rows[2].address.Assign("10.0.0.3:8554");
    rows[2].multicast = 1;
    rows[2].visible = 2;  // written as 1
    rows[3].alias.Assign("desk");       // no address
    EXPECT_EQ(FormatRoomFile(rows), "hall 10.0.0.1 0 1\r\nstage 10.0.0.3:8554 1 1\r\n");
    EXPECT_EQ(FormatRoomFile(NetworkCameraTable{}), "");
}

// A write, then a read, must hand back row 0 equal to the row that was written.
TEST(RoomFile, BytesGoInAndOutUnchanged) {
    TempFolder folder;
    // Latin-1 and UTF-8 bytes alike: no code page is converted.
    NetworkCameraTable rows{};
    rows[0].alias.Assign("cam\xE9ra");
    rows[0].address.Assign("h\xC3\xB4te");
    rows[0].visible = 1;
    const std::string path = folder.path + "bytes.txt";
    ASSERT_TRUE(WriteRoomFileBytes(path, FormatRoomFile(rows)));
    EXPECT_EQ(ReadBytes(path), "cam\xE9ra h\xC3\xB4te 0 1\r\n");
    NetworkCameraTable table{};
    ASSERT_EQ(ReadRoomIntoTable(path, table), 0);
    EXPECT_EQ(table[0], rows[0]);
}

// A path under a folder that does not exist and an empty path both make the write return false.
TEST(RoomFile, WriteFailsWithoutAFolder) {
    TempFolder folder;
    EXPECT_FALSE(WriteRoomFileBytes(folder.path + "none/room.txt", "a b 0 1\r\n"));
    EXPECT_FALSE(WriteRoomFileBytes("", "a b 0 1\r\n"));
}

// The "durozi/" folder is added whether or not the base ends in a slash; a room's name is the file
// name without its folder and without a ".txt" ending in any letter case.
TEST(RoomFile, PathsAndNames) {
    EXPECT_EQ(RoomFolder("/opt/ov/"), "/opt/ov/durozi/");
    EXPECT_EQ(RoomFolder("/opt/ov"), "/opt/ov/durozi/");
    EXPECT_EQ(RoomFolder(""), "");  // never the current directory
    EXPECT_EQ(RoomFilePath("/opt/ov/", "hall"), "/opt/ov/durozi/hall.txt");
    EXPECT_EQ(RoomFilePath("", "hall"), "");
    const struct {
        const char* path;
        const char* name;
    } names[] = {
        {"/opt/ov/durozi/hall.txt", "hall"}, {"/x/a.b.txt", "a.b"}, {"/x/plain", "plain"},
        {"/x/.txt", ""}, {"room.TXT", "room"},
    };
    for (const auto& n : names) EXPECT_EQ(RoomNameOfPath(n.path), n.name) << n.path;
}

// A name is refused for a path separator, a leading dot, emptiness or a NUL byte; a word is
// refused for white space, NUL or a length of 32 bytes, while 31 passes.
TEST(RoomFile, NamesAndTextsTheDialogMaySave) {
    const struct {
        std::string text;
        bool name;  // allowed as a room name
        bool word;  // allowed as an alias or address
    } cases[] = {
        {"hall", true, true},
        {"", false, true},
        {"../../x", false, true},
        {"a/b", false, true},
        {".hidden", false, true},
        {"room.v2", true, true},
        {"two words", true, false},
        {"tab\there", true, false},
        {"line\nend", true, false},
        {std::string(31, 'a'), true, true},
        {std::string(32, 'a'), true, false},
        {"salle-\xC3\xA9t\xC3\xA9", true, true},
        {std::string("ab\0cd", 5), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoomNameAllowed(c.text), c.name) << c.text;
        EXPECT_EQ(RoomTextAllowed(c.text), c.word) << c.text;
    }
}

TEST(RoomFile, NetworkCameraEntriesFromTheTable) {
    // The first line without flags is hidden; a visible flag of 2 shows; "&" is doubled.
    NetworkCameraTable table = ReadRoomRowsForTable("board h1\r\nR&D h2 0 2\r\nnone h3 0 0\r\n");
    const auto entries = NetworkCameraEntries(table);
    EXPECT_EQ(entries[0].caption, "board");
    EXPECT_FALSE(entries[0].visible);
    EXPECT_EQ(entries[1].caption, "R&&D");
    EXPECT_TRUE(entries[1].visible);
    EXPECT_FALSE(entries[2].visible);
    // Row 3 lies beyond the three lines of text, so it has no caption and stays hidden.
    EXPECT_EQ(entries[3].caption, "");
    EXPECT_FALSE(entries[3].visible);
    table[3].visible = 1;  // visible without an alias stays hidden
    EXPECT_FALSE(NetworkCameraEntries(table)[3].visible);
}

TEST(RoomFile, TheProgramHasOneTableEmptyAtStart) {
    // The same address on each call shows a single table shared by the program.
    EXPECT_EQ(&NetworkCameras(), &NetworkCameras());
    EXPECT_EQ(NetworkCameras(), NetworkCameraTable{});
}

}  // namespace
