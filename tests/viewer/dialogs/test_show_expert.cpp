// TOvSettings::ShowExpert with the dialog the dialogs library installs: what OK, Cancel,
// Escape and Save leave in the settings and in the settings file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "tests/platform/profile/temp_folder.h"
#include "viewer/dialogs/TRadioGroup.h"
#include "tests/viewer/dialogs/expert_test_support.h"
#include "viewer/settings/OvSettings.h"

namespace {

namespace fs = std::filesystem;

// Compares the five processingOptions and then each scalar field one by one.
bool SameBlock(const OvExpertBlock& a, const OvExpertBlock& b) {
    for (int i = 0; i < 5; ++i) {
        if (a.processingOptions[i] != b.processingOptions[i]) return false;
    }
    return a.statisticsShown == b.statisticsShown && a.statusBarShown == b.statusBarShown &&
           a.soundFeedback == b.soundFeedback && a.interpolation == b.interpolation && a.ecoMode == b.ecoMode &&
           a.maximumResolution == b.maximumResolution && a.frameFrequency == b.frameFrequency &&
           a.holdAdjustments == b.holdAdjustments && a.lastRoom == b.lastRoom && a.lastAlias == b.lastAlias &&
           a.logStatistics == b.logStatistics;
}

// Changes a control of every kind on the general and processing tabs.
void ChangeControls(TFExpert& d) {
    // Each value differs from the file or from the defaults: statistics are on in the file, sound
    // feedback is off, the frequency is 15, and rgT1's index shows up as processingOptions[0] and
    // "mode Tr1".
    Child<QCheckBox>(d, "cbStats").setChecked(false);
    Child<QCheckBox>(d, "cbRetourSon").setChecked(true);
    Child<TRadioGroup>(d, "rgInterpolation").SetItemIndex(2);
    Child<QLineEdit>(d, "edFrequence").setText("25");
    Child<TRadioGroup>(d, "rgT1").SetItemIndex(3);
    Child<QCheckBox>(d, "cbLogStat").setChecked(true);
}

// A CRLF settings file whose three values are asserted in SetUp and checked again after Cancel.
const char* const kFile = "[Controle]\r\nStatistiques=1\r\n[Son]\r\nRetour=0\r\n[Capture]\r\nfrequence=15\r\n";

class ShowExpertTest : public ::testing::Test {
protected:
    // The file must be written before TOvSettings reads it. postApplyControls counts calls and
    // takes a copy of the file at that moment; if the copy still equals kFile, the call came
    // before the save. The dialog shower is given the temporary folder as its room location.
    void SetUp() override {
        ovtest::TestApplication();
        WriteBytes(folder.path + "Ovelio.ini", kFile);
        settings = std::make_unique<TOvSettings>(folder.path);
        ASSERT_TRUE(settings->expert.statisticsShown);
        ASSERT_EQ(settings->expert.frameFrequency, 15);
        before = settings->expert;
        owner = std::make_unique<QWidget>();
        owner->setGeometry(100, 100, 640, 480);
        owner->show();
        settings->postApplyControls = [this] {
            ++posted;
            fileWhenPosted = ReadBytes(settings->FilePath());
        };
        settings->showExpertDialog =
            ExpertDialogShower(owner.get(), [this] { return ExpertRooms{true, folder.path, ""}; });
    }
    // Destroying the settings writes the file, as the next-start test relies on, so it is done
    // while the temporary folder still exists.
    void TearDown() override { settings.reset(); }

    std::string File() const { return ReadBytes(settings->FilePath()); }
    // The dialog closed once, WM_APP+106 was asked for before the save, and the file was saved.
    void ExpectClosedOnce() const {
        EXPECT_EQ(posted, 1);
        EXPECT_EQ(fileWhenPosted, kFile);
        EXPECT_NE(File().find("[Premier lancement]"), std::string::npos);
        // [Controle] is read only: the dialog's choice lasts for the run.
        EXPECT_NE(File().find("Statistiques=1"), std::string::npos);
    }

    TempFolder folder;
    std::unique_ptr<QWidget> owner;  // made once the application exists
    std::unique_ptr<TOvSettings> settings;
    OvExpertBlock before;
    int posted = 0;
    std::string fileWhenPosted;
};

// After OK every changed control is in expert and in the file; the interpolation is written as
// mode=2 under its own section.
TEST_F(ShowExpertTest, OkHandsTheWorkingCopyBack) {
    WhenShown<TFExpert>([](TFExpert& d) {
        ChangeControls(d);
        d.btnOkClick();
    });
    settings->ShowExpert();
    const OvExpertBlock& x = settings->expert;
    EXPECT_FALSE(x.statisticsShown);
    EXPECT_TRUE(x.soundFeedback);
    EXPECT_EQ(x.interpolation, 2);
    EXPECT_EQ(x.frameFrequency, 25);
    EXPECT_EQ(x.processingOptions[0], 3);
    EXPECT_TRUE(x.logStatistics);
    ExpectClosedOnce();
    const std::string file = File();
    EXPECT_NE(file.find("Retour=1"), std::string::npos);
    EXPECT_NE(file.find("frequence=25"), std::string::npos);
    EXPECT_NE(file.find("mode Tr1=3"), std::string::npos);
    EXPECT_NE(file.find("[Interpolation]\r\nmode=2"), std::string::npos);
}

// Three ways of closing, including the window's close box. Each ShowExpert still posts once, so
// posted grows by one per pass, while the block and the file keep the values from kFile.
TEST_F(ShowExpertTest, CancelAndEscapeLeaveTheSettings) {
    const std::function<void(TFExpert&)> closers[] = {
        [](TFExpert& d) { d.btnAnnulerClick(); },
        [](TFExpert& d) { PressEscape(Child<QLineEdit>(d, "edFrequence")); },
        [](TFExpert& d) { d.close(); },  // the window's close box
    };
    int expectedPosts = 0;
    for (const auto& close : closers) {
        WhenShown<TFExpert>([&close](TFExpert& d) {
            ChangeControls(d);
            close(d);
        });
        settings->ShowExpert();
        ++expectedPosts;
        EXPECT_TRUE(SameBlock(settings->expert, before));
        EXPECT_EQ(posted, expectedPosts);
        const std::string file = File();
        EXPECT_NE(file.find("Retour=0"), std::string::npos);
        EXPECT_NE(file.find("frequence=15"), std::string::npos);
    }
}

// Save on tab 0 leaves the dialog open and writes no room file. Save on tab 2 writes
// durozi/room1.txt. In both cases the settings change only on OK. The last pass saves and then
// presses OK, which takes the changes. Each of the three ShowExpert calls posts once.
TEST_F(ShowExpertTest, SaveKeepsTheDialogOpenAndTheSettingsUntilOk) {
    bool openAfterSave = false;
    WhenShown<TFExpert>([&](TFExpert& d) {
        ChangeControls(d);
        Child<QTabWidget>(d, "PageControl1").setCurrentIndex(0);
        d.btnSauveClick();
        openAfterSave = d.isVisible();
        d.btnAnnulerClick();
    });
    settings->ShowExpert();
    EXPECT_TRUE(openAfterSave);
    EXPECT_TRUE(SameBlock(settings->expert, before));
    EXPECT_FALSE(fs::exists(folder.path + "durozi/room1.txt"));

    // From the network tab Save writes the room file; the settings still wait for OK.
    WhenShown<TFExpert>([&](TFExpert& d) {
        ChangeControls(d);
        Child<QTabWidget>(d, "PageControl1").setCurrentIndex(2);
        d.btnSauveClick();
        openAfterSave = d.isVisible();
        d.btnAnnulerClick();
    });
    settings->ShowExpert();
    EXPECT_TRUE(openAfterSave);
    EXPECT_TRUE(SameBlock(settings->expert, before));
    EXPECT_EQ(ReadBytes(folder.path + "durozi/room1.txt"), "camera localhost 0 1\r\n");

    WhenShown<TFExpert>([](TFExpert& d) {
        ChangeControls(d);
        d.btnSauveClick();
        d.btnOkClick();
    });
    settings->ShowExpert();
    EXPECT_TRUE(settings->expert.soundFeedback);
    EXPECT_EQ(settings->expert.frameFrequency, 25);
    EXPECT_EQ(posted, 3);
}

// Whatever frame frequency OK takes is what the next start reads back: 0 or less leaves the
// device's rate alone, any positive value is a wanted rate.
TEST_F(ShowExpertTest, TheFrameFrequencyTakenByOkComesBackAtTheNextStart) {
    // Includes both int32 extremes. The decimal form of each value taken must equal the typed
    // text, and after the settings are destroyed and rebuilt the same value is read back.
    // showExpertDialog has to be installed again on the new TOvSettings.
    const char* const typed[] = {"-5", "0", "1", "1000", "2000", "2147483647", "-2147483648"};
    for (const char* text : typed) {
        SCOPED_TRACE(text);
        WhenShown<TFExpert>([text](TFExpert& d) {
            Child<QLineEdit>(d, "edFrequence").setText(QString::fromLatin1(text));
            d.btnOkClick();
        });
        settings->ShowExpert();
        const std::int32_t taken = settings->expert.frameFrequency;
        EXPECT_EQ(std::to_string(taken), text);
        settings.reset();  // the program's end writes the file once more
        settings = std::make_unique<TOvSettings>(folder.path);
        EXPECT_EQ(settings->expert.frameFrequency, taken);
        settings->showExpertDialog = ExpertDialogShower(owner.get(), [this] {
            return ExpertRooms{true, folder.path, ""};
        });
    }
}

// "2O" holds a letter, so it cannot be converted. A timer polls every 5 ms for the active modal
// box, records its text and owner, accepts it, then stops and deletes itself. After the box, the
// dialog is still open; it is cancelled, so the settings stay as before and one post is made.
TEST_F(ShowExpertTest, TheConversionMessageShowsOverTheDialogWhichStaysOpen) {
    QString message;
    bool ownedByTheDialog = false;
    bool openAfterOk = false;
    WhenShown<TFExpert>([&](TFExpert& d) {
        ChangeControls(d);
        Child<QLineEdit>(d, "edFrequence").setText("2O");
        auto* poll = new QTimer;
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, [&, poll] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            poll->stop();
            message = box->text();
            ownedByTheDialog = box->parentWidget() == &d;
            box->accept();
            poll->deleteLater();
        });
        poll->start();
        d.btnOkClick();
        openAfterOk = d.isVisible();
        d.btnAnnulerClick();
    });
    settings->ShowExpert();
    EXPECT_EQ(message, QString::fromUtf8("'2O' n'est pas une valeur enti\xC3\xA8re correcte"));
    EXPECT_TRUE(ownedByTheDialog);
    EXPECT_TRUE(openAfterOk);
    EXPECT_TRUE(SameBlock(settings->expert, before));
    EXPECT_EQ(posted, 1);
}

TEST_F(ShowExpertTest, CentredOnTheMainWindow) {
    // Starts far off so that a dialog that is never shown fails the check. Up to 2 pixels of
    // rounding are allowed between the centres.
    QPoint offset(1000, 1000);
    WhenShown<TFExpert>([&](TFExpert& d) {
        offset = d.frameGeometry().center() - owner->frameGeometry().center();
        d.btnAnnulerClick();
    });
    settings->ShowExpert();
    EXPECT_LE(offset.manhattanLength(), 2);
}

// With no dialog installed, ShowExpert still posts once and saves the unchanged settings.
TEST_F(ShowExpertTest, WithoutADialogStillAppliesAndSaves) {
    settings->showExpertDialog = nullptr;
    settings->ShowExpert();
    EXPECT_TRUE(SameBlock(settings->expert, before));
    ExpectClosedOnce();
}

}  // namespace
