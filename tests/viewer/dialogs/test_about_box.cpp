// The About box: its texts from the identity record, its logo, and TOvSettings::ShowAPropos
// closing it by OK or Escape and writing the settings file afterwards.
#include "tests/support/file_fixtures.h"
#include "tests/support/test_application.h"
#include "tests/viewer/dialogs/dialog_test_support.h"
#include "viewer/dialogs/TFAPropos.h"
#include "viewer/settings/OvSettings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>

namespace {

// Each test gets a settings object rooted in a temporary folder and a shown owner window at a
// known place. The About shower is bound to that owner, so ShowAPropos opens the box over it, and
// the centring check measures against it.
class AboutBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        ovtest::TestApplication();
        settings = std::make_unique<TOvSettings>(folder.path);
        owner = std::make_unique<QWidget>();
        owner->setGeometry(100, 100, 640, 480);
        owner->show();
        settings->showAProposDialog = AProposDialogShower(owner.get());
    }
    // Releasing the settings here, ahead of the implicit member destruction, ends them before the
    // owner widget their shower was given and before the temporary folder go away.
    void TearDown() override { settings.reset(); }

    // The settings file existing is the only sign of a write these tests read, so each check first
    // removes it.
    bool FileWritten() const { return std::filesystem::exists(settings->FilePath()); }

    testfiles::TempDir folder;
    std::unique_ptr<TOvSettings> settings;
    std::unique_ptr<QWidget> owner;
};

TEST_F(AboutBoxTest, ShowsTheIdentityRecordAndTheLogo) {
    settings->identity.years.Assign("2024-2026");
    settings->identity.credits.Assign("Quenor\nlow vision team");
    TFAPropos box(settings->identity, owner.get());
    EXPECT_EQ(box.windowTitle(), "About");
    EXPECT_EQ(box.size(), QSize(214, 256));
    // Equal minimum and maximum sizes pin the box at the 214 by 256 checked just above.
    EXPECT_EQ(box.minimumSize(), box.maximumSize());
    EXPECT_TRUE(box.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(box.LblVersion->text(), "version 4.6.0");
    EXPECT_EQ(box.LblVersion->font().family(), "Comic Sans MS");
    EXPECT_EQ(box.LblVersion->font().pixelSize(), 16);
    EXPECT_EQ(box.LblCopyright->text(), "Copyright 2024-2026");
    EXPECT_EQ(box.LblCompany->text(), "Quenor");
    EXPECT_EQ(box.LblCredits->text(), "Quenor\nlow vision team");
    EXPECT_EQ(box.BtnOK->text(), "OK");
    EXPECT_EQ(box.BtnOK->toolTip(), "Close the window");
    EXPECT_EQ(box.BtnOK->geometry(), QRect(40, 216, 137, 33));
    EXPECT_EQ(box.LblCompany->pos(), QPoint(88, 144));
    ASSERT_EQ(box.Image1->pixmap().size(), QSize(200, 60));
    EXPECT_EQ(box.Image1->geometry(), QRect(8, 16, 201, 65));

    const QImage logo = ProductLogo();
    EXPECT_EQ(logo.size(), QSize(200, 60));
    EXPECT_EQ(logo.depth(), 24);
    // Drawn, not blank: the background and the yellow of the lens and the name.
    EXPECT_EQ(logo.pixelColor(199, 0), QColor(0, 128, 128));
    // The scan stops at the first pure yellow pixel, since one is enough to show the logo was
    // drawn and not left blank.
    bool yellow = false;
    for (int y = 0; y < logo.height() && !yellow; ++y)
        for (int x = 0; x < logo.width() && !yellow; ++x) yellow = logo.pixelColor(x, y) == QColor(255, 255, 0);
    EXPECT_TRUE(yellow);
}

TEST_F(AboutBoxTest, OkAndEscapeCloseItAndTheSettingsAreWrittenAfter) {
    // Both ways of closing run through the same checks. PressEscape delivers the key to the OK
    // button, so the dialog must handle Escape coming from a child control.
    const std::function<void(TFAPropos&)> closers[] = {
        [](TFAPropos& box) { box.BtnOK->click(); },
        [](TFAPropos& box) {
            PressEscape(*box.BtnOK);
        },
    };
    for (const auto& close : closers) {
        std::filesystem::remove(settings->FilePath());
        bool writtenWhileOpen = true;
        bool centred = false;
        // WhenShown polls until the box is modal. It then records whether the file already exists
        // and whether the box sits within two pixels (Manhattan) of the owner's centre, and only
        // then closes it.
        WhenShown<TFAPropos>([&](TFAPropos& box) {
            writtenWhileOpen = FileWritten();
            centred = (box.frameGeometry().center() - owner->frameGeometry().center()).manhattanLength() <= 2;
            close(box);
        });
        settings->ShowAPropos();
        // writtenWhileOpen starts true, so a box that never shows also fails here.
        EXPECT_FALSE(writtenWhileOpen);
        EXPECT_TRUE(centred);
        EXPECT_TRUE(FileWritten());
        // No modal widget may remain, or the next iteration's poll would act on it.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST_F(AboutBoxTest, OptionShowOperationsWriteTheFileWithOrWithoutTheirDialog) {
    int shown = 0;
    settings->showColourOptionsDialog = [&](OvFalseColourBlock& block) {
        ++shown;
        block.lines = 255;
    };
    const std::function<void()> shows[] = {
        [&] { settings->ShowOptionsCouleurs(); }, [&] { settings->ShowOptionsImages(); },
        [&] { settings->ShowOptionsAffichage(); }, [&] { settings->ShowOptionsNavigateur(); }};
    for (const auto& show : shows) {
        std::filesystem::remove(settings->FilePath());
        show();
        EXPECT_TRUE(FileWritten());
    }
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(settings->falseColours.lines, 255u);
}

}  // namespace
