// The rooms of the "Camera" menu from a folder of room files, as start-up lists them and a click
// chooses one, and the "Expert options" command with the network camera paused around it.
#include "tests/viewer/mainwindow/commands_window.h"

#include "viewer/dialogs/TFExpert.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using commandstest::Options;
using commandstest::WindowFixture;

// Listed in byte order: "C-room" before "a-room" before "b-room".
const char* const kHall = "hall 10.0.0.1 0 1\r\nstage 10.0.0.2:8554 1 0\r\n";
const char* const kBoard = "board srv 0 1\r\ndesk srv 0 1\r\n";
const char* const kCapital = "front cam.local 0 1\r\n";

class Rooms : public ::testing::Test, public WindowFixture {
protected:
    void SetUp() override {
        std::filesystem::create_directories(program / "durozi");
        testfiles::WriteBytes(program / "durozi/b-room.txt", kBoard);
        testfiles::WriteBytes(program / "durozi/a-room.txt", kHall);
        testfiles::WriteBytes(program / "durozi/C-room.txt", kCapital);
        // Not rooms: another ending, a hidden file, a folder.
        testfiles::WriteBytes(program / "durozi/notes.md", kBoard);
        testfiles::WriteBytes(program / "durozi/.old.txt", kBoard);
        std::filesystem::create_directories(program / "durozi/dir.txt");
    }
    void TearDown() override { Release(); }

    // Start-up with the network client available and this last room and alias.
    void Start(const char* room, const char* alias) {
        settings = std::make_unique<TOvSettings>(program.path);
        settings->expert.lastRoom.Assign(room);
        settings->expert.lastAlias.Assign(alias);
        Make(Options{true, ""});
    }
    std::vector<QAction*> RoomEntries() const {
        std::vector<QAction*> entries;
        for (QAction* a : window->menus.mSource->actions())
            if (menuItemOwner(a) == MenuItemOwner::Rooms) entries.push_back(a);
        return entries;
    }
    std::vector<QString> CheckedCaptions() const {
        std::vector<QString> checked;
        for (const QAction* a : window->menus.mSource->actions())
            if (a->isChecked()) checked.push_back(a->text());
        return checked;
    }
    // Captions of the network-camera entries that are shown.
    std::vector<QString> ShownCameras() const {
        std::vector<QString> shown;
        for (const QAction* a : window->menus.smSourceDurozi)
            if (a->isVisible()) shown.push_back(a->text());
        return shown;
    }
};

TEST_F(Rooms, EntriesInByteOrderWithTheirTagsAfterTheNetworkCameras) {
    Start("", "");
    const std::vector<QAction*> entries = RoomEntries();
    ASSERT_EQ(entries.size(), 3u);
    const char* const names[] = {"C-room", "a-room", "b-room"};
    const QList<QAction*> all = window->menus.mSource->actions();
    const qsizetype first = all.indexOf(entries[0]);
    EXPECT_EQ(first, all.indexOf(window->menus.separatorSources) + 1);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i]->text(), names[i]);
        EXPECT_EQ(menuItemTag(entries[i]), 30 + static_cast<int>(i));
        EXPECT_TRUE(entries[i]->isCheckable());
        EXPECT_EQ(all.indexOf(entries[i]), first + static_cast<qsizetype>(i));
    }
}

struct StartCase {
    const char* lastRoom;
    const char* lastAlias;
    const char* currentRoom;
    const char* currentAlias;
    std::vector<QString> checked;  // captions with a check mark, in menu order
    std::vector<QString> cameras;  // network-camera entries shown
};

TEST_F(Rooms, CurrentRoomAndAliasAtStartUp) {
    const StartCase cases[] = {
        // No room stored: the first room; no alias stored: its first camera.
        {"", "", "C-room", "front", {"front", "C-room"}, {"front"}},
        // Letter case ignored; the stored alias is kept and its entry ticked.
        {"A-ROOM", "STAGE", "a-room", "STAGE", {"stage", "a-room"}, {"hall"}},
        {"b-room", "", "b-room", "board", {"board", "b-room"}, {"board", "desk"}},
        // An alias of no camera of the room: only the room is ticked.
        {"b-room", "lobby", "b-room", "lobby", {"b-room"}, {"board", "desk"}},
        // The current room's file is gone: nothing ticked, the table stays empty.
        {"gone", "board", "gone", "board", {}, {}},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.lastRoom);
        Release();
        Start(c.lastRoom, c.lastAlias);
        EXPECT_EQ(window->rooms.currentRoom, c.currentRoom);
        EXPECT_EQ(window->rooms.currentAlias, c.currentAlias);
        EXPECT_EQ(CheckedCaptions(), c.checked);
        EXPECT_EQ(ShownCameras(), c.cameras);
    }
    EXPECT_EQ(NetworkCameras()[0], NetworkCameraRow{});
}

TEST_F(Rooms, NoNetworkClientNoRoomEntries) {
    Make(Options{false, ""});
    EXPECT_TRUE(RoomEntries().empty());
    EXPECT_TRUE(ShownCameras().empty());
    EXPECT_FALSE(window->menus.smAideDurozi->isVisible());
}

TEST_F(Rooms, ClickingARoomLoadsItsCamerasAndTouchesNoCamera) {
    Start("b-room", "desk");
    calls.list.clear();
    QAction* hall = RoomEntries()[1];
    hall->trigger();
    EXPECT_EQ(window->rooms.currentRoom, "a-room");
    EXPECT_EQ(window->rooms.currentAlias, "desk");
    // The room entries: only the clicked one ticked; the camera entry ticked at start-up stays.
    std::vector<QString> rooms;
    for (const QAction* a : RoomEntries())
        if (a->isChecked()) rooms.push_back(a->text());
    EXPECT_EQ(rooms, std::vector<QString>{"a-room"});
    EXPECT_EQ(ShownCameras(), std::vector<QString>{"hall"});
    EXPECT_EQ(window->menus.smSourceDurozi[1]->text(), "stage");
    EXPECT_EQ(std::string(NetworkCameras()[1].address.View()), "10.0.0.2:8554");
    EXPECT_TRUE(calls.list.empty());

    // Clicking the ticked room again keeps it ticked.
    hall->trigger();
    EXPECT_TRUE(hall->isChecked());

    // A room whose file went after start-up: it becomes current, the table stays as it was.
    std::filesystem::remove(program / "durozi/b-room.txt");
    RoomEntries()[2]->trigger();
    EXPECT_EQ(window->rooms.currentRoom, "b-room");
    EXPECT_EQ(ShownCameras(), std::vector<QString>{"hall"});
}

TEST_F(Rooms, ExpertOptionsPauseTheNetworkCameraAndReadTheRoomAgain) {
    Start("a-room", "hall");
    calls.list.clear();
    settings->showExpertDialog = [this](OvExpertBlock&) {
        calls.list.push_back("dialog");
        // Saved in the dialog for the current room.
        testfiles::WriteBytes(program / "durozi/a-room.txt", "lobby 10.0.0.9 0 1\r\nhall 10.0.0.1 0 1\r\n");
    };
    window->menus.smPrExpert->trigger();
    EXPECT_EQ(calls.list, (std::vector<std::string>{"Stop", "dialog", "Start"}));
    EXPECT_EQ(ShownCameras(), (std::vector<QString>{"lobby", "hall"}));
    EXPECT_TRUE(std::filesystem::exists(settings->FilePath()));
    EXPECT_EQ(Frames(), 1);
    // The closing of the dialog asked for WM_APP+106, which starts the network camera once more.
    EXPECT_EQ(calls.list, (std::vector<std::string>{"Stop", "dialog", "Start", "Start"}));
}

TEST_F(Rooms, ExpertOptionsWithoutTheNetworkClientLeaveItAlone) {
    Make(Options{false, ""});
    settings->showExpertDialog = [this](OvExpertBlock&) { calls.list.push_back("dialog"); };
    window->menus.smPrExpert->trigger();
    EXPECT_EQ(calls.list, std::vector<std::string>{"dialog"});
    EXPECT_EQ(Frames(), 1);
}

TEST_F(Rooms, TheMenuOpensTheExpertDialogOnTheCurrentRoom) {
    Start("a-room", "");
    QString alias, address;
    const std::string opened = commandstest::OpenModal(window->menus.smPrExpert, [&](QDialog& d) {
        auto* dialog = qobject_cast<TFExpert*>(&d);
        if (dialog == nullptr) {
            d.reject();
            return;
        }
        if (auto* e = dialog->findChild<QLineEdit*>("edAliasSource1")) alias = e->text();
        if (auto* e = dialog->findChild<QLineEdit*>("edAdrSvr2")) address = e->text();
        dialog->btnAnnulerClick();
    });
    EXPECT_EQ(opened, "TFExpert");
    EXPECT_EQ(alias, "hall");
    EXPECT_EQ(address, "10.0.0.2:8554");

    // The settings outlive the window: its dialogs go with it.
    window.reset();
    EXPECT_FALSE(settings->showExpertDialog);
    EXPECT_FALSE(settings->showAProposDialog);
}

}  // namespace
