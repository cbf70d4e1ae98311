// The rooms of the "Camera" menu as data: the listing of a folder of room files, the start-up
// choice of the current room and alias, a click on a room entry, and caption matching.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/platform/profile/temp_folder.h"
#include "viewer/network/RoomFile.h"
#include "viewer/network/Rooms.h"

namespace {

const std::string kE = "\xC3\xA9";  // é in UTF-8

// A program folder with its room folder and the fixtures in it.
class RoomsTest : public ::testing::Test {
protected:
    void SetUp() override {
        rooms = folder.path + "durozi/";
        ASSERT_EQ(::mkdir(rooms.c_str(), 0700), 0);
        WriteBytes(rooms + "b.txt", "lower hb 0 1\r\n");
        WriteBytes(rooms + "a.txt", "first ha 0 1\r\nsecond ha2 1 1\r\n");
        WriteBytes(rooms + "B.txt", "upper hB 0 1\r\n");
        WriteBytes(rooms + "Z.txt", "zed hz 1 1\r\n");
        WriteBytes(rooms + "&Co.txt", "R&D hco 0 1\r\n");
        WriteBytes(rooms + kE + ".txt", "accent he 0 1\r\n");
        // Not rooms: another ending, a folder, hidden files, an ending in capitals.
        WriteBytes(rooms + "notes.md", "x y 0 1\r\n");
        ::mkdir((rooms + "sub.txt").c_str(), 0700);
        WriteBytes(rooms + ".hidden.txt", "x y 0 1\r\n");
        WriteBytes(rooms + ".txt", "x y 0 1\r\n");
        WriteBytes(rooms + "upper.TXT", "x y 0 1\r\n");
    }

    TempFolder folder;
    std::string rooms;
    const std::vector<std::string> listed = {"&Co", "B", "Z", "a", "b", kE};
};

TEST_F(RoomsTest, ListsRegularTxtFilesInByteOrder) {
    EXPECT_EQ(ListRoomFiles(rooms), listed);
    EXPECT_TRUE(ListRoomFiles(folder.path + "missing/").empty());
    EXPECT_TRUE(ListRoomFiles("").empty());
}

TEST_F(RoomsTest, StartUpChoosesTheCurrentRoomAndAlias) {
    const struct {
        const char* what;
        std::string lastRoom;
        std::string lastAlias;
        int checked;           // -1: no room entry ticked, the table not read
        std::string room;      // current room afterwards
        std::string alias;     // current alias afterwards
        std::string firstRow;  // alias of the table's first row
    } cases[] = {
        {"no saved room: the first", "", "", 0, "&Co", "R&D", "R&D"},
        {"saved room and alias", "a", "second", 3, "a", "second", "first"},
        {"saved room, no alias: the first row's", "Z", "", 2, "Z", "zed", "zed"},
        {"exact spelling first", "b", "", 4, "b", "lower", "lower"},
        {"letter case ignored", "z", "", 2, "Z", "zed", "zed"},
        {"Latin-1 letter case ignored", "\xC3\x89", "", 5, kE, "accent", "accent"},
        {"the saved room's file is gone", "gone", "cam", -1, "gone", "cam", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NetworkCameraTable table{};
        const RoomStartup start = StartRooms(folder.path, c.lastRoom, c.lastAlias, table);
        EXPECT_EQ(start.state.rooms, listed);
        EXPECT_EQ(start.state.checkedRoom, c.checked);
        EXPECT_EQ(start.tableRead, c.checked >= 0);
        EXPECT_EQ(start.state.currentRoom, c.room);
        EXPECT_EQ(start.state.currentAlias, c.alias);
        EXPECT_EQ(table[0].alias.View(), c.firstRow);
        const std::vector<RoomEntry> entries = RoomEntries(start.state);
        ASSERT_EQ(entries.size(), listed.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].tag, 30 + static_cast<int>(i));
            EXPECT_EQ(entries[i].checked, static_cast<int>(i) == c.checked);
        }
        EXPECT_EQ(entries[0].caption, "&&Co");
    }
}

TEST_F(RoomsTest, NoRooms) {
    TempFolder empty;
    NetworkCameraTable table{};
    const RoomStartup start = StartRooms(empty.path, "a", "cam", table);
    EXPECT_TRUE(start.state.rooms.empty());
    EXPECT_FALSE(start.tableRead);
    EXPECT_EQ(start.state.currentRoom, "a");
    EXPECT_EQ(start.state.currentAlias, "cam");
    EXPECT_TRUE(RoomEntries(start.state).empty());
    EXPECT_EQ(table, NetworkCameraTable{});
}

TEST_F(RoomsTest, ClickingARoomEntry) {
    NetworkCameraTable table{};
    RoomStartup start = StartRooms(folder.path, "a", "second", table);
    RoomState& state = start.state;

    EXPECT_TRUE(SelectRoom(state, 30 + 2, folder.path, table));
    EXPECT_EQ(state.currentRoom, "Z");
    EXPECT_EQ(state.checkedRoom, 2);
    EXPECT_EQ(state.currentAlias, "second");  // unchanged by a click
    EXPECT_EQ(table[0].alias.View(), "zed");
    EXPECT_EQ(table[1].alias.View(), "");  // the row of the room before is gone

    // Tags that name no room change nothing.
    const RoomState before = state;
    const NetworkCameraTable tableBefore = table;
    for (const int tag : {29, 30 + 6, -5}) {
        EXPECT_FALSE(SelectRoom(state, tag, folder.path, table)) << tag;
        EXPECT_EQ(state.currentRoom, before.currentRoom);
        EXPECT_EQ(state.checkedRoom, before.checkedRoom);
        EXPECT_EQ(table, tableBefore);
    }

    // A room whose file went after start-up becomes current; the table stays as it was.
    ASSERT_EQ(::remove((rooms + "b.txt").c_str()), 0);
    EXPECT_FALSE(SelectRoom(state, 30 + 4, folder.path, table));
    EXPECT_EQ(state.currentRoom, "b");
    EXPECT_EQ(state.checkedRoom, 4);
    EXPECT_EQ(table, tableBefore);
}

TEST(Captions, EscapedAndMatchedAsShown) {
    EXPECT_EQ(EscapeCaption("R&D & co"), "R&&D && co");
    EXPECT_EQ(EscapeCaption("plain"), "plain");
    const struct {
        std::string caption;
        std::string text;
        bool equal;
    } cases[] = {
        {"&&Co", "&Co", true},
        {"&Hall", "hall", true},  // an access-key mark is not part of the text
        {"R&&D", "r&d", true},
        {"Hall", "Hal", false},
        {"Network camera 1", "NETWORK CAMERA 1", true},
        {"\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89", true},
        {"\xC3\x97", "\xC3\xB7", false},  // the multiplication and division signs are no letters
        {"", "", true},
    };
    for (const auto& c : cases) EXPECT_EQ(CaptionEquals(c.caption, c.text), c.equal) << c.caption << " / " << c.text;
}

}  // namespace
