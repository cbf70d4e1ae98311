// The option dialogs as the main window installs them: each Preferences command opens its dialog
// over the window, the image options follow whether the image converter was found, and the
// dialogs go with the window.
#include "tests/viewer/mainwindow/commands_window.h"

#include "viewer/dialogs/TFOptionsAffichage.h"
#include "viewer/dialogs/TFOptionsCouleurs.h"
#include "viewer/dialogs/TFOptionsImages.h"
#include "viewer/dialogs/TFOptionsNavigateur.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDialog>

#include <string>

namespace {

using commandstest::OpenModal;
using commandstest::WindowFixture;

class MainOptions : public ::testing::Test, public WindowFixture {
protected:
    void SetUp() override { Make(); }
    void TearDown() override { Release(); }
};

TEST_F(MainOptions, EachPreferenceCommandOpensItsDialogOverTheWindow) {
    const struct {
        QAction* item;
        const char* dialog;
    } cases[] = {{window->menus.smPrFaussesCouleurs, "TFOptionsCouleurs"},
                 {window->menus.smPrImages, "TFOptionsImages"},
                 {window->menus.smPrAffichage, "TFOptionsAffichage"},
                 {window->menus.smPrNavigation, "TFOptionsNavigateur"}};
    for (const auto& c : cases) {
        QWidget* owner = nullptr;
        EXPECT_EQ(OpenModal(c.item,
                            [&owner](QDialog& d) {
                                owner = d.parentWidget();
                                d.reject();
                            }),
                  c.dialog);
        EXPECT_EQ(owner, window.get()) << c.dialog;
    }
}

TEST_F(MainOptions, TheImageOptionsFollowTheConverterProbe) {
    for (const bool found : {false, true}) {
        window->pdfAvailable = found;
        bool enabled = !found;
        OpenModal(window->menus.smPrImages, [&enabled](QDialog& d) {
            enabled = d.findChild<QCheckBox*>(QStringLiteral("cbPDF"))->isEnabled();
            d.reject();
        });
        EXPECT_EQ(enabled, found);
    }
}

TEST_F(MainOptions, TheDialogsGoWithTheWindow) {
    EXPECT_TRUE(settings->showColourOptionsDialog);
    EXPECT_TRUE(settings->showImageOptionsDialog);
    EXPECT_TRUE(settings->showDisplayOptionsDialog);
    EXPECT_TRUE(settings->showNavigatorOptionsDialog);
    window.reset();
    EXPECT_FALSE(settings->showColourOptionsDialog);
    EXPECT_FALSE(settings->showImageOptionsDialog);
    EXPECT_FALSE(settings->showDisplayOptionsDialog);
    EXPECT_FALSE(settings->showNavigatorOptionsDialog);
    // Without its dialog a command's show operation still writes the file.
    settings->ShowOptionsImages();
}

}  // namespace
