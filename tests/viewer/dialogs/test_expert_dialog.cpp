// The expert options dialog on the offscreen platform: its controls, the working copy, the
// buttons and keys, and the room files it reads and writes.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tests/platform/profile/temp_folder.h"
#include "viewer/dialogs/TRadioGroup.h"
#include "tests/viewer/dialogs/expert_test_support.h"
#include "viewer/network/RoomFile.h"
#include "viewer/network/Rooms.h"
#include "tests/viewer/network/room_fixtures.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a fresh temporary folder and the room subfolder path under it, which is not
// created until MakeRoomFolder. It also gets a default OvExpertBlock that the dialog writes into
// on OK.
class ExpertDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ovtest::TestApplication();
        roomFolder = folder.path + "durozi/";
    }

    // Builds the ExpertRooms argument from the network flag, the temporary folder as base and the
    // current room name. It defaults to network on and an empty room name.
    ExpertRooms Rooms(bool network = true, std::string currentRoom = {}) const {
        return {network, folder.path, std::move(currentRoom)};
    }
    // The mkdir result is ignored, so a call on an existing folder does no harm.
    void MakeRoomFolder() const { ::mkdir(roomFolder.c_str(), 0700); }
    // Counts regular files at any depth. A missing path sets the error code and yields 0 instead
    // of throwing, so refusal tests can check that nothing was written, not even a room folder.
    std::size_t FilesUnder(const std::string& path) const {
        std::size_t n = 0;
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(path, error); !error && it != fs::recursive_directory_iterator();
             it.increment(error)) {
            if (it->is_regular_file()) ++n;
        }
        return n;
    }

    QLineEdit& Edit(Expert& d, const QString& name) { return Child<QLineEdit>(d, name); }
    QCheckBox& Box(Expert& d, const QString& name) { return Child<QCheckBox>(d, name); }
    TRadioGroup& Group(Expert& d, const QString& name) { return Child<TRadioGroup>(d, name); }
    // Index 2 is the network cameras tab. Save writes a room file only while that tab is current,
    // as SaveWritesTheRoomOnlyFromTheNetworkTab shows.
    void ShowNetworkTab(Expert& d) {
        auto& pages = Child<QTabWidget>(d, QStringLiteral("PageControl1"));
        pages.setCurrentIndex(2);
    }
    // Rows run from 1 to 4 and map to controls with that number appended. For example, row 3 sets
    // edAdrSvr3, edAliasSource3, cbMulticast3 and cbUse3.
    void FillRow(Expert& d, int row, const QString& address, const QString& alias, bool multicast, bool visible) {
        const QString n = QString::number(row);
        Edit(d, "edAdrSvr" + n).setText(address);
        Edit(d, "edAliasSource" + n).setText(alias);
        Box(d, "cbMulticast" + n).setChecked(multicast);
        Box(d, "cbUse" + n).setChecked(visible);
    }

    TempFolder folder;
    std::string roomFolder;
    OvExpertBlock block;
};

TEST_F(ExpertDialogTest, EveryControlWithItsNameCaptionAndHint) {
    Expert d(&block, Rooms());
    EXPECT_EQ(d.windowTitle(), "Expert options");
    EXPECT_TRUE(d.isModal());
    EXPECT_TRUE(d.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(d.layout()->sizeConstraint(), QLayout::SetFixedSize);

    auto& pages = Child<QTabWidget>(d, QStringLiteral("PageControl1"));
    ASSERT_EQ(pages.count(), 3);
    EXPECT_EQ(pages.tabText(0), "General parameters");
    EXPECT_EQ(pages.tabText(1), "Processing options");
    EXPECT_EQ(pages.tabText(2), "Network cameras");

    // Each entry names a control with the caption and tooltip it must carry. An empty hint means
    // no tooltip at all.
    const struct {
        const char* name;
        const char* caption;
        const char* hint;
    } boxes[] = {
        {"cbStats", "Statistics display", "Histogram and statistical data"},
        {"cbBarreEtat", "Status bar visible", "Status bar visible"},
        {"cbRetourSon", "Audio feedback", "Audio feedback"},
        {"cbPreConfig", "hold adjustments", ""},
        {"cbResolutionMax", "Max resolution", ""},
        {"cbModeEco", "Eco mode", ""},
        {"cbLogStat", "Log statistics", ""},
    };
    for (const auto& b : boxes) {
        auto& box = Box(d, b.name);
        EXPECT_EQ(box.text(), QString::fromUtf8(b.caption)) << b.name;
        EXPECT_EQ(box.toolTip(), QString::fromUtf8(b.hint)) << b.name;
    }
    const struct {
        const char* name;
        const char* caption;
        const char* hint;
    } buttons[] = {
        {"btnDefaut", "Initial values", ""},
        {"btnDefautTraitements", "Initial values", ""},
        {"btnOpenConfigFile", "...", ""},
        {"btnOk", "OK", "Validate choices"},
        {"btnAnnuler", "Cancel", "Factory preset"},
        {"btnSauve", "Save", "Parameter saving"},
    };
    for (const auto& b : buttons) {
        auto& button = Child<QPushButton>(d, b.name);
        EXPECT_EQ(button.text(), QString::fromUtf8(b.caption)) << b.name;
        EXPECT_EQ(button.toolTip(), QString::fromUtf8(b.hint)) << b.name;
    }
    const QStringList stretching = {"histogram stretching", "RGB stretching", "histogram equalization",
                                    "RGB equalization"};
    const struct {
        const char* name;
        const char* caption;
        QStringList items;
    } groups[] = {
        {"rgInterpolation", "Interpolation (visualisation)", {"neigbour", "linear", "cubic"}},
        {"rgT1", "Automatic", stretching},
        {"rgT2", "Dark ambiance", stretching},
        {"rgT3", "Brightness contrast", {"homomorphic filter", "another homomorphic filter", "filtered CLAHE", "CLAHE"}},
        {"rgT4", "Printed text", {"base function"}},
        {"rgT5", "Handwritten text", {"base function"}},
    };
    // Radio texts are gathered in findChildren order, so the expectation fixes their order as well
    // as their texts.
    for (const auto& g : groups) {
        auto& group = Group(d, g.name);
        EXPECT_EQ(group.title(), g.caption) << g.name;
        QStringList items;
        for (const QRadioButton* button : group.findChildren<QRadioButton*>()) items << button->text();
        EXPECT_EQ(items, g.items) << g.name;
    }
    // Design texts of the network tab.
    EXPECT_EQ(Edit(d, "edFichier").text(), "room1");
    EXPECT_EQ(Edit(d, "edAdrSvr1").text(), "localhost");
    EXPECT_EQ(Edit(d, "edAliasSource1").text(), "camera");
    // Every row starts with multicast off and its use box ticked. Only row 1 carries design texts.
    for (int row = 1; row <= 4; ++row) {
        const QString n = QString::number(row);
        if (row > 1) {
            EXPECT_EQ(Edit(d, "edAdrSvr" + n).text(), "");
            EXPECT_EQ(Edit(d, "edAliasSource" + n).text(), "");
        }
        EXPECT_FALSE(Box(d, "cbMulticast" + n).isChecked());
        EXPECT_TRUE(Box(d, "cbUse" + n).isChecked());
    }
}

// Each field gets a value its control can show, and the expectations read them back one to one.
// For example, processingOptions[0] = 3 appears as item 3 of rgT1, while rgT4 and rgT5, left
// untouched, show item 0.
TEST_F(ExpertDialogTest, ControlsShowTheBlock) {
    block.statisticsShown = true;
    block.statusBarShown = false;
    block.soundFeedback = true;
    block.interpolation = 2;
    block.holdAdjustments = false;
    block.frameFrequency = 12;
    block.maximumResolution = false;
    block.ecoMode = true;
    block.processingOptions[0] = 3;
    block.processingOptions[1] = 1;
    block.processingOptions[2] = 2;
    block.logStatistics = true;
    Expert d(&block, Rooms());
    EXPECT_TRUE(Box(d, "cbStats").isChecked());
    EXPECT_FALSE(Box(d, "cbBarreEtat").isChecked());
    EXPECT_TRUE(Box(d, "cbRetourSon").isChecked());
    EXPECT_EQ(Group(d, "rgInterpolation").ItemIndex(), 2);
    EXPECT_FALSE(Box(d, "cbPreConfig").isChecked());
    EXPECT_EQ(Edit(d, "edFrequence").text(), "12");
    EXPECT_FALSE(Box(d, "cbResolutionMax").isChecked());
    EXPECT_TRUE(Box(d, "cbModeEco").isChecked());
    EXPECT_EQ(Group(d, "rgT1").ItemIndex(), 3);
    EXPECT_EQ(Group(d, "rgT2").ItemIndex(), 1);
    EXPECT_EQ(Group(d, "rgT3").ItemIndex(), 2);
    EXPECT_EQ(Group(d, "rgT4").ItemIndex(), 0);
    EXPECT_EQ(Group(d, "rgT5").ItemIndex(), 0);
    EXPECT_TRUE(Box(d, "cbLogStat").isChecked());
}

TEST_F(ExpertDialogTest, CentredOnItsParent) {
    QWidget owner;
    owner.setGeometry(200, 150, 900, 700);
    owner.show();
    Expert d(&block, Rooms(), &owner);
    d.show();
    // processEvents lets showing and placement settle before the frame geometry is read.
    QCoreApplication::processEvents();
    const QPoint offset = d.frameGeometry().center() - owner.frameGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 2);
    const QSize size = d.size();
    // Growing by 100 each way must leave the size unchanged under the layout's SetFixedSize
    // constraint.
    d.resize(size.width() + 100, size.height() + 100);
    QCoreApplication::processEvents();
    EXPECT_EQ(d.size(), size);  // fixed size
}

TEST_F(ExpertDialogTest, NetworkTabOnlyWithTheNetworkAndTheCurrentRoomRead) {
    MakeRoomFolder();
    WriteBytes(roomFolder + "hall.txt", "stage 10.0.0.3 1 1\r\n");
    {
        Expert d(&block, Rooms(true, "hall"));
        auto& pages = Child<QTabWidget>(d, QStringLiteral("PageControl1"));
        EXPECT_TRUE(pages.isTabVisible(2));
        EXPECT_EQ(Edit(d, "edFichier").text(), "hall");
        EXPECT_EQ(Edit(d, "edAliasSource1").text(), "stage");
        EXPECT_EQ(Edit(d, "edAdrSvr1").text(), "10.0.0.3");
        EXPECT_TRUE(Box(d, "cbMulticast1").isChecked());
    }
    {
        // With the network off, the tab is hidden and the existing room file is not read, so the
        // design texts remain.
        Expert d(&block, Rooms(false, "hall"));
        auto& pages = Child<QTabWidget>(d, QStringLiteral("PageControl1"));
        EXPECT_FALSE(pages.isTabVisible(2));
        EXPECT_EQ(Edit(d, "edFichier").text(), "room1");
        EXPECT_EQ(Edit(d, "edAliasSource1").text(), "camera");
    }
    {
        // A current room whose file is gone: the design texts stay.
        Expert d(&block, Rooms(true, "gone"));
        EXPECT_EQ(Edit(d, "edFichier").text(), "room1");
        EXPECT_EQ(Edit(d, "edAdrSvr1").text(), "localhost");
    }
}

// Each fixture's bytes become their own room and are read through ReadConfigFile, where 0 means
// success. The four rows must then match fixture.dialog, with multicast and visible ticked only
// when the expected value is exactly 1.
TEST_F(ExpertDialogTest, ReadsTheRoomFixturesByItsOwnRules) {
    MakeRoomFolder();
    for (const RoomFixture& fixture : kRoomFixtures) {
        SCOPED_TRACE(fixture.name);
        const std::string path = roomFolder + fixture.name + ".txt";
        WriteBytes(path, fixture.bytes);
        Expert d(&block, Rooms());
        ASSERT_EQ(d.ReadConfigFile(path), 0);
        EXPECT_EQ(Edit(d, "edFichier").text(), fixture.name);
        for (int row = 1; row <= 4; ++row) {
            const ExpectedRow& e = fixture.dialog[static_cast<std::size_t>(row - 1)];
            const QString n = QString::number(row);
            EXPECT_EQ(Edit(d, "edAdrSvr" + n).text().toStdString(), e.address) << row;
            EXPECT_EQ(Edit(d, "edAliasSource" + n).text().toStdString(), e.alias) << row;
            EXPECT_EQ(Box(d, "cbMulticast" + n).isChecked(), e.multicast == 1) << row;
            EXPECT_EQ(Box(d, "cbUse" + n).isChecked(), e.visible == 1) << row;
        }
    }
}

TEST_F(ExpertDialogTest, AFileThatCannotBeOpenedChangesNothing) {
    Expert d(&block, Rooms());
    Edit(d, "edAliasSource2").setText("kept");
    // A file that cannot be opened gives 1 and leaves both the room name and the typed row texts
    // as they were.
    EXPECT_EQ(d.ReadConfigFile(roomFolder + "missing.txt"), 1);
    EXPECT_EQ(Edit(d, "edFichier").text(), "room1");
    EXPECT_EQ(Edit(d, "edAliasSource2").text(), "kept");
}

TEST_F(ExpertDialogTest, SavedRowsReadBackByBothReaders) {
    // No room folder yet: Save makes it.
    Expert d(&block, Rooms());
    d.show();
    ShowNetworkTab(d);
    Edit(d, "edFichier").setText("hall");
    FillRow(d, 1, "10.0.0.1", "front", false, true);
    FillRow(d, 2, "10.0.0.2", "", true, true);  // no alias: not written
    FillRow(d, 3, "10.0.0.3:8554", "back", true, true);
    FillRow(d, 4, "", "side", false, true);      // no address: not written
    // Rows 2 and 4 are skipped, so row 3 becomes the second line. Written rows are packed with no
    // gap.
    d.btnSauveClick();
    EXPECT_TRUE(d.messages.empty());
    EXPECT_TRUE(d.isVisible());  // Save does not close
    EXPECT_EQ(ReadBytes(roomFolder + "hall.txt"), "front 10.0.0.1 0 1\r\nback 10.0.0.3:8554 1 1\r\n");

    // Reading the room back shows the packing: the saved row 3 lands in row 2, and row 3 stays
    // empty.
    Expert again(&block, Rooms(true, "hall"));
    EXPECT_EQ(Edit(again, "edAliasSource1").text(), "front");
    EXPECT_EQ(Edit(again, "edAliasSource2").text(), "back");
    EXPECT_EQ(Edit(again, "edAdrSvr2").text(), "10.0.0.3:8554");
    EXPECT_TRUE(Box(again, "cbMulticast2").isChecked());
    EXPECT_EQ(Edit(again, "edAliasSource3").text(), "");

    // The table reader sees the same two cameras, and its unused entries 2 and 3 are not visible.
    NetworkCameraTable table{};
    ASSERT_EQ(ReadRoomIntoTable(RoomFilePath(folder.path, "hall"), table), 0);
    const auto entries = NetworkCameraEntries(table);
    EXPECT_EQ(entries[0].caption, "front");
    EXPECT_EQ(entries[1].caption, "back");
    EXPECT_TRUE(entries[0].visible && entries[1].visible);
    EXPECT_FALSE(entries[2].visible || entries[3].visible);
}

// A visible value of 2 is not 1, so the box shows unticked. Saving writes the box's state, 0,
// instead of the original 2.
TEST_F(ExpertDialogTest, VisibleTwoShowsUntickedAndIsSavedAsZero) {
    MakeRoomFolder();
    WriteBytes(roomFolder + "two.txt", "cam1 srv 0 2\r\n");
    Expert d(&block, Rooms(true, "two"));
    EXPECT_FALSE(Box(d, "cbUse1").isChecked());
    ShowNetworkTab(d);
    d.btnSauveClick();
    EXPECT_EQ(ReadBytes(roomFolder + "two.txt"), "cam1 srv 0 0\r\n");
}

// The open dialog is offered the room folder. Choosing a file elsewhere reads its rows and takes
// its base name "lab" as the room, and Save then writes into the room folder.
TEST_F(ExpertDialogTest, AFileFromAnotherFolderIsSavedIntoTheRoomFolder) {
    TempFolder elsewhere;
    WriteBytes(elsewhere.path + "lab.txt", "scope 10.1.1.1 0 1\r\n");
    Expert d(&block, Rooms());
    d.chosenFile = QString::fromStdString(elsewhere.path + "lab.txt");
    d.btnOpenConfigFileClick();
    EXPECT_EQ(d.offeredFolder.toStdString(), roomFolder);
    EXPECT_EQ(Edit(d, "edFichier").text(), "lab");
    EXPECT_EQ(Edit(d, "edAliasSource1").text(), "scope");
    ShowNetworkTab(d);
    d.btnSauveClick();
    EXPECT_EQ(ReadBytes(roomFolder + "lab.txt"), "scope 10.1.1.1 0 1\r\n");

    // Nothing chosen: nothing read.
    d.chosenFile.clear();
    // An empty answer from the picker reads nothing and leaves the typed text in place.
    Edit(d, "edAliasSource1").setText("typed");
    d.btnOpenConfigFileClick();
    EXPECT_EQ(Edit(d, "edAliasSource1").text(), "typed");
}

// Empty, parent-relative, slashed, dot-leading and absolute names each raise one message about the
// room name. None of them creates a file anywhere under the temporary folder.
TEST_F(ExpertDialogTest, UnsafeRoomNamesAreRefusedAndLeaveNoFile) {
    for (const char* name : {"", "../../x", "a/b", ".hidden", "..", "/tmp/abs"}) {
        SCOPED_TRACE(name);
        Expert d(&block, Rooms());
        ShowNetworkTab(d);
        Edit(d, "edFichier").setText(QString::fromUtf8(name));
        d.btnSauveClick();
        ASSERT_EQ(d.messages.size(), 1u);
        EXPECT_TRUE(d.messages[0].contains("room name"));
        EXPECT_EQ(FilesUnder(folder.path), 0u);
    }
}

// A blank or a tab would split the text when read back, and 32 characters are too many. Save
// refuses each case with one message naming the camera row, and OK adds a second, stays open and
// leaves soundFeedback in the block false.
TEST_F(ExpertDialogTest, CameraTextsThatCannotBeReadBackAreRefusedOnSaveAndOk) {
    const struct {
        int row;
        bool alias;  // else the address
        QString text;
    } cases[] = {
        {2, true, "two words"},
        {3, false, "host\tname"},
        {4, true, QString(32, 'a')},
        {1, false, QString(32, 'h')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        Expert d(&block, Rooms());
        ShowNetworkTab(d);
        const QString n = QString::number(c.row);
        Edit(d, (c.alias ? "edAliasSource" : "edAdrSvr") + n).setText(c.text);
        // The row's other field gets "x", so the refusal can only come from the text under test.
        Edit(d, (c.alias ? "edAdrSvr" : "edAliasSource") + n).setText("x");
        Box(d, "cbRetourSon").setChecked(true);
        d.btnSauveClick();
        ASSERT_EQ(d.messages.size(), 1u);
        EXPECT_TRUE(d.messages[0].contains("Network camera " + n)) << d.messages[0].toStdString();
        EXPECT_EQ(FilesUnder(folder.path), 0u);

        d.show();
        d.btnOkClick();
        EXPECT_EQ(d.messages.size(), 2u);
        EXPECT_TRUE(d.isVisible());
        EXPECT_FALSE(block.soundFeedback);
        d.hide();
    }
    // 31 characters are allowed.
    Expert d(&block, Rooms());
    ShowNetworkTab(d);
    Edit(d, "edFichier").setText("long");
    // 31 characters in both fields pass. They are written as alias, address, 0 for multicast and 1
    // for visible.
    FillRow(d, 1, QString(31, 'h'), QString(31, 'a'), false, true);
    d.btnSauveClick();
    EXPECT_TRUE(d.messages.empty());
    EXPECT_EQ(ReadBytes(roomFolder + "long.txt"), std::string(31, 'a') + " " + std::string(31, 'h') + " 0 1\r\n");
}

// Away from the network tab, Save accepts even an empty room name, shows no message and writes no
// room file.
TEST_F(ExpertDialogTest, SaveWritesTheRoomOnlyFromTheNetworkTab) {
    Expert d(&block, Rooms());
    Child<QTabWidget>(d, QStringLiteral("PageControl1")).setCurrentIndex(0);
    Edit(d, "edFichier").setText("");  // would be refused on the network tab
    d.btnSauveClick();
    EXPECT_TRUE(d.messages.empty());
    EXPECT_EQ(FilesUnder(folder.path), 0u);
}

// Empty, non-numeric, fractional and int-overflowing texts each make OK show one message quoting
// the text and stay open. Save then adds a second message, and the block keeps its eco mode and
// frequency, so a refused OK writes no field at all.
TEST_F(ExpertDialogTest, AFrameFrequencyThatIsNoIntegerStopsOkAndSave) {
    const OvExpertBlock before = block;
    Expert d(&block, Rooms());
    d.show();
    Box(d, "cbModeEco").setChecked(true);
    for (const char* text : {"abc", "", "2.5", "99999999999"}) {
        SCOPED_TRACE(text);
        d.messages.clear();
        Edit(d, "edFrequence").setText(QString::fromUtf8(text));
        d.btnOkClick();
        ASSERT_EQ(d.messages.size(), 1u);
        EXPECT_EQ(d.messages[0], QString::fromUtf8("'%1' n'est pas une valeur enti\xC3\xA8re correcte").arg(text));
        EXPECT_TRUE(d.isVisible());
        d.btnSauveClick();
        EXPECT_EQ(d.messages.size(), 2u);
    }
    EXPECT_EQ(block.ecoMode, before.ecoMode);
    EXPECT_EQ(block.frameFrequency, before.frameFrequency);
    // Surrounding blanks are no fault.
    Edit(d, "edFrequence").setText(" 25 ");
    // Once the frequency parses, OK writes both 25 and the eco mode ticked earlier.
    d.btnOkClick();
    EXPECT_EQ(block.frameFrequency, 25);
    EXPECT_TRUE(block.ecoMode);
}

// btnDefautClick resets only the general controls: interpolation 1, frequency 20, max resolution
// on, eco, statistics, status bar and sound off, hold on. btnDefautTraitementsClick sets all five
// processing groups to item 0, and neither button touches the block.
TEST_F(ExpertDialogTest, InitialValuesChangeOnlyTheControls) {
    block.interpolation = 0;
    block.frameFrequency = 5;
    block.maximumResolution = false;
    block.ecoMode = true;
    block.statisticsShown = true;
    block.statusBarShown = true;
    block.soundFeedback = true;
    block.holdAdjustments = false;
    for (auto& option : block.processingOptions) option = 0;
    block.processingOptions[0] = 3;
    block.processingOptions[2] = 2;
    const OvExpertBlock before = block;
    Expert d(&block, Rooms());
    d.btnDefautClick();
    EXPECT_EQ(Group(d, "rgInterpolation").ItemIndex(), 1);
    EXPECT_EQ(Edit(d, "edFrequence").text(), "20");
    EXPECT_TRUE(Box(d, "cbResolutionMax").isChecked());
    EXPECT_FALSE(Box(d, "cbModeEco").isChecked());
    EXPECT_FALSE(Box(d, "cbStats").isChecked());
    EXPECT_FALSE(Box(d, "cbBarreEtat").isChecked());
    EXPECT_FALSE(Box(d, "cbRetourSon").isChecked());
    EXPECT_TRUE(Box(d, "cbPreConfig").isChecked());
    EXPECT_EQ(Group(d, "rgT1").ItemIndex(), 3);  // the processing tab keeps its choices
    d.btnDefautTraitementsClick();
    for (const char* name : {"rgT1", "rgT2", "rgT3", "rgT4", "rgT5"}) EXPECT_EQ(Group(d, name).ItemIndex(), 0) << name;
    EXPECT_EQ(block.interpolation, before.interpolation);
    EXPECT_EQ(block.processingOptions[0], 3);
    EXPECT_FALSE(block.holdAdjustments);
}

// Escape sent to an edit, a check box or a button reaches the dialog and rejects it. The
// statistics box ticked beforehand is not copied into the block.
TEST_F(ExpertDialogTest, EscapeInAnyControlClosesAsCancel) {
    for (const char* name : {"edFrequence", "edAliasSource2", "cbStats", "btnOk"}) {
        SCOPED_TRACE(name);
        Expert d(&block, Rooms());
        d.show();
        Box(d, "cbStats").setChecked(true);
        QWidget* control = d.findChild<QWidget*>(name);
        ASSERT_NE(control, nullptr);
        PressEscape(*control);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_FALSE(block.statisticsShown);
    }
    // Other keys reach the control.
    Expert d(&block, Rooms());
    d.show();
    auto& edit = Edit(d, "edFrequence");
    edit.clear();
    // A digit key with its text is typed into the emptied edit and leaves the dialog open, so keys
    // other than Escape pass through to the control.
    QKeyEvent seven(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
    QCoreApplication::sendEvent(&edit, &seven);
    EXPECT_EQ(edit.text(), "7");
    EXPECT_TRUE(d.isVisible());
}

}  // namespace
