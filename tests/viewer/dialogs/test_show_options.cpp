// TOvSettings::ShowOptionsCouleurs, ShowOptionsImages, ShowOptionsAffichage and
// ShowOptionsNavigateur with the dialogs the dialogs library installs: what OK, Cancel and
// Escape leave in the settings and in the settings file, which is written every time.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "tests/platform/profile/temp_folder.h"
#include "tests/support/test_application.h"
#include "tests/viewer/dialogs/option_test_support.h"
#include "viewer/dialogs/TFOptionsAffichage.h"
#include "viewer/dialogs/TFOptionsCouleurs.h"
#include "viewer/dialogs/TFOptionsImages.h"
#include "viewer/dialogs/TFOptionsNavigateur.h"
#include "viewer/settings/OvSettings.h"

namespace {

// Colours as the file holds them: 255 is red, 16711680 blue.
const char* const kFile =
    "[Fausses Couleurs]\r\nCouleur Fond=255\r\nCouleur traits=16711680\r\n"
    "[Afficheur]\r\nPolice=DejaVu Sans\r\nCouleur Fond=0\r\nCouleur Texte=16777215\r\nAffichage=1\r\n"
    "[Navigateur]\r\nCouleur Fond=65280\r\nCouleur Forme=0\r\nAffichage=0\r\n"
    "[Sauvegarde Images]\r\nsauve Image Brute=1\r\nsauve Format Jpeg=1\r\nsauve Format PDF=1\r\n"
    "fichier Image=cours\r\nRepertoire=/srv/pictures/\r\n";

// Installs the dialogs from the dialogs library on a TOvSettings read from a fixed file. Each test
// then drives one real dialog through WhenShown and inspects both the settings members and the
// rewritten file.
class ShowOptionsTest : public ::testing::Test {
protected:
    // kFile must be on disk before the TOvSettings constructor runs. The two assertions check that
    // it was read: background 255 comes from the file, and the hidden navigator from Affichage=0.
    void SetUp() override {
        ovtest::TestApplication();
        WriteBytes(folder.path + "Ovelio.ini", kFile);
        settings = std::make_unique<TOvSettings>(folder.path);
        ASSERT_EQ(settings->falseColours.background, 255u);
        ASSERT_FALSE(settings->navigator.show);
        // A visible owner at a known geometry gives the dialogs a parent window; the centring test
        // measures against it.
        owner = std::make_unique<QWidget>();
        owner->setGeometry(100, 100, 640, 480);
        owner->show();
        settings->showColourOptionsDialog = ColourOptionsDialogShower(owner.get(), pickers.Pickers());
        // The converter check is a lambda that reads converterFound at call time, so a test can
        // change the field between two showings and see the dialog follow it.
        settings->showImageOptionsDialog = ImageOptionsDialogShower(
            owner.get(), [this] { return converterFound; }, pickers.Pickers());
        settings->showDisplayOptionsDialog = DisplayOptionsDialogShower(owner.get(), pickers.Pickers());
        settings->showNavigatorOptionsDialog = NavigatorOptionsDialogShower(owner.get(), pickers.Pickers());
    }
    void TearDown() override { settings.reset(); }

    // Reads the file afresh at each call, so a check made after a Show call sees what that call's
    // save wrote.
    std::string File() const { return ReadBytes(settings->FilePath()); }
    // The trailing CRLF makes a match end at a line end, so "Affichage=0" cannot match a longer
    // value. A text holding several CRLF-separated lines must appear as consecutive lines in that
    // order.
    bool Has(const std::string& line) const { return File().find(line + "\r\n") != std::string::npos; }
    // Written by the save after the dialog: the first-launch key is not in the file we made.
    bool Saved() const { return File().find("[Premier lancement]") != std::string::npos; }

    TempFolder folder;
    StandInPickers pickers;
    // True by default, so the PDF checkbox starts enabled unless a test says otherwise.
    bool converterFound = true;
    std::unique_ptr<QWidget> owner;
    std::unique_ptr<TOvSettings> settings;
};

// How a dialog is closed without confirming.
template <class D>
std::function<void(D&)> Closer(int how) {
    // Case 1 sends Escape to the first child widget found, not to the dialog itself. Any value
    // other than 0 or 1 uses the close box; the cancel test loops over 0, 1 and 2.
    switch (how) {
        case 0: return [](D& d) { d.BtnAnnulerClick(); };
        case 1: return [](D& d) { PressEscape(*d.template findChildren<QWidget*>().front()); };
        default: return [](D& d) { d.close(); };  // the window's close box
    }
}

TEST_F(ShowOptionsTest, ColourOptionsOkStoresAndSaves) {
    // The pickers hand out these colours in order, one per picker call: the background button gets
    // black and the lines button gets (1, 2, 3).
    pickers.colours = {QColor(0, 0, 0), QColor(1, 2, 3)};
    WhenShown<TFOptionsCouleurs>([](TFOptionsCouleurs& d) {
        d.btnCouleurFondClick();
        d.btnCouleurTexteClick();
        d.BtnOkClick();
    });
    settings->ShowOptionsCouleurs();
    // The offered colours show the file's byte order: 255 puts red in the low byte, and 16711680
    // (0xFF0000) puts blue in the high one.
    EXPECT_EQ(pickers.offeredColours.at(0), QColor(255, 0, 0));
    EXPECT_EQ(pickers.offeredColours.at(1), QColor(0, 0, 255));
    EXPECT_EQ(settings->falseColours.background, 0u);
    // (1, 2, 3) packs red lowest: 1 + 2 × 256 + 3 × 65536 = 197121 = 0x030201, the value the file
    // line checks.
    EXPECT_EQ(settings->falseColours.lines, 0x030201u);
    EXPECT_TRUE(Saved());
    EXPECT_TRUE(Has("[Fausses Couleurs]\r\nCouleur Fond=0\r\nCouleur traits=197121"));
}

TEST_F(ShowOptionsTest, DisplayOptionsOkStoresFaceColoursAndFlag) {
    pickers.colours = {QColor(0, 128, 128)};
    pickers.face = QStringLiteral("DejaVu Serif");
    WhenShown<TFOptionsAffichage>([](TFOptionsAffichage& d) {
        d.btnCouleurTexteClick();
        d.btnFonteClick();
        // click() toggles the box, so Affichage=1 from the file becomes 0.
        Child<QCheckBox>(d, "CbOpt").click();
        d.BtnOkClick();
    });
    settings->ShowOptionsAffichage();
    // The font picker was offered the face read from the file.
    EXPECT_EQ(pickers.offeredFaces.at(0), "DejaVu Sans");
    EXPECT_EQ(settings->display.fontName.View(), "DejaVu Serif");
    EXPECT_EQ(settings->display.textColour, kOvTeal);
    EXPECT_EQ(settings->display.background, 0u);
    EXPECT_FALSE(settings->display.showOnLabel);
    // Teal (0, 128, 128) is 128 × 256 + 128 × 65536 = 8421376; the background, left untouched, is
    // still written as 0.
    EXPECT_TRUE(Has("[Afficheur]\r\nPolice=DejaVu Serif\r\nCouleur Fond=0\r\nCouleur Texte=8421376\r\nAffichage=0"));
}

TEST_F(ShowOptionsTest, NavigatorOptionsOkStoresColoursAndFlag) {
    pickers.colours = {QColor(255, 255, 255)};
    WhenShown<TFOptionsNavigateur>([](TFOptionsNavigateur& d) {
        // In this dialog the text button sets the shape colour, Couleur Forme, while Couleur Fond
        // keeps 65280 from the file; the box toggles Affichage from 0 to 1.
        d.btnCouleurTexteClick();
        Child<QCheckBox>(d, "CbOpt").click();
        d.BtnOkClick();
    });
    settings->ShowOptionsNavigateur();
    EXPECT_EQ(settings->navigator.shapeColour, 0xFFFFFFu);
    EXPECT_TRUE(settings->navigator.show);
    EXPECT_TRUE(Has("[Navigateur]\r\nCouleur Fond=65280\r\nCouleur Forme=16777215\r\nAffichage=1"));
}

TEST_F(ShowOptionsTest, ImageOptionsOkStoresTheControls) {
    // The folder picker returns the temp folder, and the first check below shows it was offered
    // the folder from the file.
    pickers.folder = folder.path;
    WhenShown<TFOptionsImages>([](TFOptionsImages& d) {
        Child<QLineEdit>(d, "edNom").setText("board");
        d.btnParcourirClick();
        Child<QCheckBox>(d, "cbBrute").setChecked(false);
        Child<QCheckBox>(d, "cbPDF").setChecked(false);
        d.BtnOkClick();
    });
    settings->ShowOptionsImages();
    EXPECT_EQ(pickers.offeredFolders.at(0), "/srv/pictures/");
    EXPECT_EQ(settings->images.namePrefix.View(), "board");
    EXPECT_EQ(settings->images.saveFolder.View(), folder.path);
    EXPECT_FALSE(settings->images.saveRawImage);
    EXPECT_FALSE(settings->images.pdfCopy);
    EXPECT_TRUE(Has("fichier Image=board\r\nRepertoire=" + folder.path));
    // JPEG was left alone, so only the raw and PDF flags change; the file line confirms PDF as 0.
    EXPECT_TRUE(Has("sauve Format PDF=0"));
}

TEST_F(ShowOptionsTest, ImageOptionsAskForTheConverterAtEveryShowing) {
    // The sequence false, true, false fails a dialog that reads the converter only once, at its
    // first showing.
    for (const bool found : {false, true, false}) {
        converterFound = found;
        // Starting at the opposite of the expected value makes the check below fail if the lambda
        // never ran.
        bool enabled = !found;
        WhenShown<TFOptionsImages>([&enabled](TFOptionsImages& d) {
            enabled = Child<QCheckBox>(d, "cbPDF").isEnabled();
            d.BtnOkClick();
        });
        settings->ShowOptionsImages();
        EXPECT_EQ(enabled, found);
        // After OK, pdfCopy stays true from the file whether or not its box was enabled.
        EXPECT_TRUE(settings->images.pdfCopy);
    }
}

TEST_F(ShowOptionsTest, ARefusedPrefixKeepsTheDialogOpenUntilCorrected) {
    bool openAfterRefusal = false;
    WhenShown<TFOptionsImages>([&](TFOptionsImages& d) {
        // A prefix containing a slash is refused: the first OK shows one message through the
        // pickers and leaves the dialog visible, and only the second OK, with "ab", closes it.
        Child<QLineEdit>(d, "edNom").setText("a/b");
        d.BtnOkClick();
        openAfterRefusal = d.isVisible();
        Child<QLineEdit>(d, "edNom").setText("ab");
        d.BtnOkClick();
    });
    settings->ShowOptionsImages();
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(pickers.messages.size(), 1u);
    EXPECT_EQ(settings->images.namePrefix.View(), "ab");
}

// Each dialog changes every kind of control it has and is then closed without confirming. All four
// must still save, and must leave the settings as kFile gave them.
TEST_F(ShowOptionsTest, CancelEscapeAndTheCloseBoxLeaveEveryBlockAndTheFileIsStillWritten) {
    for (int how = 0; how < 3; ++how) {
        // The file is rewritten from kFile before each showing, so Saved() can only find the
        // first-launch key if this showing wrote it.
        WriteBytes(settings->FilePath(), kFile);
        // Four colours for the four colour-button clicks of one round: two in the colour dialog
        // and one each in the display and navigator dialogs.
        pickers.colours = {QColor(9, 9, 9), QColor(8, 8, 8), QColor(7, 7, 7), QColor(6, 6, 6)};
        pickers.face = QStringLiteral("DejaVu Serif");
        pickers.folder = "/elsewhere/";

        WhenShown<TFOptionsCouleurs>([how](TFOptionsCouleurs& d) {
            d.btnCouleurFondClick();
            d.btnCouleurTexteClick();
            Closer<TFOptionsCouleurs>(how)(d);
        });
        settings->ShowOptionsCouleurs();
        EXPECT_TRUE(Saved()) << how;

        WriteBytes(settings->FilePath(), kFile);
        WhenShown<TFOptionsAffichage>([how](TFOptionsAffichage& d) {
            d.btnCouleurFondClick();
            d.btnFonteClick();
            Child<QCheckBox>(d, "CbOpt").click();
            Closer<TFOptionsAffichage>(how)(d);
        });
        settings->ShowOptionsAffichage();
        EXPECT_TRUE(Saved()) << how;

        WriteBytes(settings->FilePath(), kFile);
        WhenShown<TFOptionsNavigateur>([how](TFOptionsNavigateur& d) {
            d.btnCouleurFondClick();
            Child<QCheckBox>(d, "CbOpt").click();
            Closer<TFOptionsNavigateur>(how)(d);
        });
        settings->ShowOptionsNavigateur();
        EXPECT_TRUE(Saved()) << how;

        WriteBytes(settings->FilePath(), kFile);
        WhenShown<TFOptionsImages>([how](TFOptionsImages& d) {
            Child<QLineEdit>(d, "edNom").setText("other");
            d.btnParcourirClick();
            Child<QCheckBox>(d, "cbJpeg").setChecked(false);
            Closer<TFOptionsImages>(how)(d);
        });
        settings->ShowOptionsImages();
        EXPECT_TRUE(Saved()) << how;

        // These are kFile's values, so every change made inside the dialogs was discarded.
        EXPECT_EQ(settings->falseColours.background, 255u);
        EXPECT_EQ(settings->falseColours.lines, 16711680u);
        EXPECT_EQ(settings->display.fontName.View(), "DejaVu Sans");
        EXPECT_EQ(settings->display.background, 0u);
        EXPECT_TRUE(settings->display.showOnLabel);
        EXPECT_EQ(settings->navigator.background, 65280u);
        EXPECT_FALSE(settings->navigator.show);
        EXPECT_EQ(settings->images.namePrefix.View(), "cours");
        EXPECT_EQ(settings->images.saveFolder.View(), "/srv/pictures/");
        EXPECT_TRUE(settings->images.jpegFormat);
        // The file written by the saves carries the same unchanged values.
        EXPECT_TRUE(Has("[Navigateur]\r\nCouleur Fond=65280\r\nCouleur Forme=0\r\nAffichage=0"));
        EXPECT_TRUE(Has("fichier Image=cours\r\nRepertoire=/srv/pictures/"));
    }
}

// All four dialogs are awaited as OptionsDialogFrame, so one measuring lambda serves each showing.
TEST_F(ShowOptionsTest, EachDialogIsCentredOnTheMainWindow) {
    QPoint offsets[4];
    const auto measure = [this](QPoint& offset) {
        return [this, &offset](OptionsDialogFrame& d) {
            // The offset between the two frame centres; the final check allows up to two pixels
            // summed over both axes.
            offset = d.frameGeometry().center() - owner->frameGeometry().center();
            d.BtnAnnulerClick();
        };
    };
    WhenShown<OptionsDialogFrame>(measure(offsets[0]));
    settings->ShowOptionsCouleurs();
    WhenShown<OptionsDialogFrame>(measure(offsets[1]));
    settings->ShowOptionsAffichage();
    WhenShown<OptionsDialogFrame>(measure(offsets[2]));
    settings->ShowOptionsNavigateur();
    WhenShown<OptionsDialogFrame>(measure(offsets[3]));
    settings->ShowOptionsImages();
    for (const QPoint& offset : offsets) EXPECT_LE(offset.manhattanLength(), 2);
}

}  // namespace
