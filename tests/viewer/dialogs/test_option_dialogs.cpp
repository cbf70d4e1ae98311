// The display, colour, navigator and image options on the offscreen platform: the working copy,
// the samples, the pickers' answers, OK, Cancel and Escape, and the image options' refusals.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

#include <cstdint>
#include <memory>
#include <string>

#include "tests/support/test_application.h"
#include "tests/viewer/dialogs/option_test_support.h"
#include "viewer/dialogs/TFOptionsAffichage.h"
#include "viewer/dialogs/TFOptionsCouleurs.h"
#include "viewer/dialogs/TFOptionsImages.h"
#include "viewer/dialogs/TFOptionsNavigateur.h"

namespace {

// Read the sample label's palette: Window is the background painted behind the letter, WindowText
// the letter's colour.
QColor Window(const QLabel& sample) { return sample.palette().color(QPalette::Window); }
QColor Letter(const QLabel& sample) { return sample.palette().color(QPalette::WindowText); }

// ---------------------------------------------------------------- The three sample dialogs

// What the three dialogs with a sample differ in.
struct DisplayTraits {
    using Dialog = TFOptionsAffichage;
    using Block = OvDisplayBlock;
    static constexpr const char* kCaption = "Display options";
    static constexpr const char* kLetterButton = "Text colour";
    // Each Letter gives a reference to the block's second colour (textColour, lines or
    // shapeColour), so the typed tests can write it in SetUp and compare it afterwards.
    static std::uint32_t& Letter(Block& b) { return b.textColour; }
};
struct ColourTraits {
    using Dialog = TFOptionsCouleurs;
    using Block = OvFalseColourBlock;
    static constexpr const char* kCaption = "Colour options";
    static constexpr const char* kLetterButton = "Line colour";
    static std::uint32_t& Letter(Block& b) { return b.lines; }
};
struct NavigatorTraits {
    using Dialog = TFOptionsNavigateur;
    using Block = OvNavigatorBlock;
    static constexpr const char* kCaption = "Navigator Options";
    static constexpr const char* kLetterButton = "Line colour";
    static std::uint32_t& Letter(Block& b) { return b.shapeColour; }
};

// Runs every sample test once for each of the three dialogs, with the block type, caption and
// letter field taken from the traits.
template <class Traits>
class SampleDialogTest : public ::testing::Test {
protected:
    using Dialog = typename Traits::Dialog;
    void SetUp() override {
        ovtest::TestApplication();
        block.background = 0x00302010;  // red 0x10, green 0x20, blue 0x30
        // Stored the same way as the background: red 0xA0, green 0xB0, blue 0xC0, the order the
        // sample test expects.
        Traits::Letter(block) = 0x00C0B0A0;
        // Copied after both colours are set and before the dialog exists, so Unchanged compares
        // against exactly what the dialog was given.
        before = block;
        // The dialog is given the block's address. dialog is declared last, so it is destroyed
        // before block and never outlives it.
        dialog = std::make_unique<Dialog>(&block, pickers.Pickers());
    }
    QLabel& Sample() { return Child<QLabel>(*dialog, "StaticText1"); }
    QPushButton& Button(const char* name) { return Child<QPushButton>(*dialog, name); }
    // Checks only the two colour fields that the colour buttons can change.
    bool Unchanged() {
        return block.background == before.background && Traits::Letter(block) == Traits::Letter(before);
    }

    typename Traits::Block block;
    typename Traits::Block before;
    StandInPickers pickers;
    std::unique_ptr<Dialog> dialog;
};

using SampleDialogs = ::testing::Types<DisplayTraits, ColourTraits, NavigatorTraits>;
TYPED_TEST_SUITE(SampleDialogTest, SampleDialogs);

TYPED_TEST(SampleDialogTest, FrameCaptionAndControls) {
    auto& d = *this->dialog;
    EXPECT_EQ(d.windowTitle(), TypeParam::kCaption);
    EXPECT_TRUE(d.isModal());
    EXPECT_TRUE(d.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(this->Button("BtnOk").text(), "OK");
    EXPECT_EQ(this->Button("BtnAnnuler").text(), "Cancel");
    EXPECT_EQ(this->Button("btnCouleurFond").text(), "Background colour");
    EXPECT_EQ(this->Button("btnCouleurTexte").text(), TypeParam::kLetterButton);
    EXPECT_EQ(this->Sample().text(), "A");
    // The sample letter is drawn at 80 pixels and centred horizontally.
    EXPECT_EQ(this->Sample().font().pixelSize(), 80);
    EXPECT_TRUE(this->Sample().alignment() & Qt::AlignHCenter);
}

// Worked example: the stored 0x00302010 reaches the toolkit as QColor(0x10, 0x20, 0x30), its low
// byte becoming red.
TYPED_TEST(SampleDialogTest, SampleShowsTheWorkingColoursAtTheToolkitsBoundary) {
    EXPECT_EQ(Window(this->Sample()), QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(Letter(this->Sample()), QColor(0xA0, 0xB0, 0xC0));
}

TYPED_TEST(SampleDialogTest, ColourButtonsPresetTheDialogAndChangeOnlyTheWorkingCopy) {
    this->pickers.colours = {QColor(255, 0, 0), QColor(0, 0, 255)};
    this->Button("btnCouleurFond").click();
    this->Button("btnCouleurTexte").click();
    ASSERT_EQ(this->pickers.offeredColours.size(), 2u);
    EXPECT_EQ(this->pickers.offeredColours[0], QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(this->pickers.offeredColours[1], QColor(0xA0, 0xB0, 0xC0));
    // The sample changes at once, while the block keeps its values until OK.
    EXPECT_EQ(Window(this->Sample()), QColor(255, 0, 0));
    EXPECT_EQ(Letter(this->Sample()), QColor(0, 0, 255));
    EXPECT_TRUE(this->Unchanged());

    this->dialog->BtnOkClick();
    EXPECT_EQ(this->dialog->result(), QDialog::Accepted);
    // Stored as Windows colour values: red in the low byte.
    EXPECT_EQ(this->block.background, 0x000000FFu);
    EXPECT_EQ(TypeParam::Letter(this->block), 0x00FF0000u);
}

// The answers are red, then a cancel. All three offers are recorded, cancelled ones included.
// After OK the background holds the red of the first click and the letter keeps its original
// value.
TYPED_TEST(SampleDialogTest, ACancelledColourDialogChangesNothing) {
    this->pickers.colours = {QColor(255, 0, 0), std::nullopt};
    this->Button("btnCouleurFond").click();
    this->Button("btnCouleurTexte").click();  // cancelled
    this->Button("btnCouleurFond").click();   // no answers left: cancelled
    EXPECT_EQ(this->pickers.offeredColours.size(), 3u);
    // The second background choice opens on the first one.
    EXPECT_EQ(this->pickers.offeredColours[2], QColor(255, 0, 0));
    EXPECT_EQ(Letter(this->Sample()), QColor(0xA0, 0xB0, 0xC0));
    this->dialog->BtnOkClick();
    EXPECT_EQ(this->block.background, 0x000000FFu);
    EXPECT_EQ(TypeParam::Letter(this->block), 0x00C0B0A0u);
}

// The dialog is rebuilt on the same block for each pass. Because the block is never written,
// before still holds the original values. Showing it first makes isVisible false a proof that it
// closed.
TYPED_TEST(SampleDialogTest, CancelAndEscapeLeaveTheBlock) {
    for (const bool escape : {false, true}) {
        this->dialog = std::make_unique<typename TypeParam::Dialog>(&this->block, this->pickers.Pickers());
        this->dialog->show();
        this->pickers.colours = {QColor(1, 2, 3), QColor(4, 5, 6)};
        this->Button("btnCouleurFond").click();
        this->Button("btnCouleurTexte").click();
        if (escape) {
            // Escape goes to a child button, not to the dialog, and still closes the dialog as
            // rejected.
            PressEscape(this->Button("btnCouleurTexte"));
        } else {
            this->Button("BtnAnnuler").click();
        }
        EXPECT_FALSE(this->dialog->isVisible()) << "escape " << escape;
        EXPECT_EQ(this->dialog->result(), QDialog::Rejected);
        EXPECT_TRUE(this->Unchanged()) << "escape " << escape;
    }
}

// ---------------------------------------------------------------- Display options

class DisplayOptionsTest : public ::testing::Test {
protected:
    // Only fontName is set. The colours and the flag keep the block's own values, which the face
    // test later expects to be kOvTeal, kOvYellow and true.
    void SetUp() override {
        ovtest::TestApplication();
        block.fontName.Assign("Arial");
    }
    OvDisplayBlock block;
    StandInPickers pickers;
};

// The box reads "Hide messages", so it is checked exactly when showOnLabel is false. Trace: true
// shows unchecked; a click checks it but leaves the block; OK stores false. The second dialog
// opens checked, a click unchecks it, and Cancel keeps false.
TEST_F(DisplayOptionsTest, HideMessagesShowsTheInverseOfTheFlagAndOkStoresIt) {
    block.showOnLabel = true;
    TFOptionsAffichage d(&block, pickers.Pickers());
    auto& box = Child<QCheckBox>(d, "CbOpt");
    EXPECT_EQ(box.text(), "Hide messages");
    EXPECT_FALSE(box.isChecked());
    box.click();
    EXPECT_TRUE(block.showOnLabel);
    d.BtnOkClick();
    EXPECT_FALSE(block.showOnLabel);

    TFOptionsAffichage again(&block, pickers.Pickers());
    auto& shown = Child<QCheckBox>(again, "CbOpt");
    EXPECT_TRUE(shown.isChecked());
    shown.click();
    again.BtnAnnulerClick();
    EXPECT_FALSE(block.showOnLabel);
}

// The face picker is offered the stored face. The sample takes the new family at the same 80 pixel
// size, and fontName changes only on OK, leaving the colours and flag alone.
TEST_F(DisplayOptionsTest, TheChosenFaceShowsInTheSampleAndOnlyTheFaceIsKept) {
    TFOptionsAffichage d(&block, pickers.Pickers());
    auto& sample = Child<QLabel>(d, "StaticText1");
    EXPECT_EQ(sample.font().family(), "Arial");
    pickers.face = QStringLiteral("DejaVu Serif");
    Child<QPushButton>(d, "btnFonte").click();
    ASSERT_EQ(pickers.offeredFaces.size(), 1u);
    EXPECT_EQ(pickers.offeredFaces[0], "Arial");
    EXPECT_EQ(sample.font().family(), "DejaVu Serif");
    EXPECT_EQ(sample.font().pixelSize(), 80);
    EXPECT_EQ(block.fontName.View(), "Arial");
    d.BtnOkClick();
    EXPECT_EQ(block.fontName.View(), "DejaVu Serif");
    EXPECT_EQ(block.background, kOvTeal);
    EXPECT_EQ(block.textColour, kOvYellow);
    EXPECT_TRUE(block.showOnLabel);
}

// The face field holds at most 19 bytes. A 20-byte face is refused with one message and the sample
// keeps Arial. A cancelled dialog changes nothing and raises no message. A 19-byte face is taken
// and stored on OK, so the count stays at one.
TEST_F(DisplayOptionsTest, AFaceTooLongForItsFieldIsRefusedAndACancelledFontDialogChangesNothing) {
    TFOptionsAffichage d(&block, pickers.Pickers());
    auto& sample = Child<QLabel>(d, "StaticText1");
    pickers.face = QStringLiteral("Twenty Bytes Family!");  // 20 bytes: one too many
    Child<QPushButton>(d, "btnFonte").click();
    EXPECT_EQ(pickers.messages.size(), 1u);
    EXPECT_EQ(sample.font().family(), "Arial");
    pickers.face = std::nullopt;
    Child<QPushButton>(d, "btnFonte").click();
    EXPECT_EQ(sample.font().family(), "Arial");
    pickers.face = QStringLiteral("Nineteen Bytes Face");
    Child<QPushButton>(d, "btnFonte").click();
    d.BtnOkClick();
    EXPECT_EQ(block.fontName.View(), "Nineteen Bytes Face");
    EXPECT_EQ(pickers.messages.size(), 1u);
}

// The sample is built with the stored face rather than a fixed one.
TEST_F(DisplayOptionsTest, SampleTakesTheStoredFace) {
    block.fontName.Assign("DejaVu Sans Mono");
    TFOptionsAffichage d(&block, pickers.Pickers());
    EXPECT_EQ(Child<QLabel>(d, "StaticText1").font().family(), "DejaVu Sans Mono");
}

// ---------------------------------------------------------------- Navigator options

TEST(NavigatorOptions, HideNavigatorShowsTheInverseOfTheFlag) {
    ovtest::TestApplication();
    StandInPickers pickers;
    OvNavigatorBlock block;
    // show false opens "Hide navigator" checked; a click unchecks it and OK stores show as true.
    // The sample uses Arial.
    block.show = false;
    TFOptionsNavigateur d(&block, pickers.Pickers());
    auto& box = Child<QCheckBox>(d, "CbOpt");
    EXPECT_EQ(box.text(), "Hide navigator");
    EXPECT_TRUE(box.isChecked());
    EXPECT_EQ(Child<QLabel>(d, "StaticText1").font().family(), "Arial");
    box.click();
    d.BtnOkClick();
    EXPECT_TRUE(block.show);
}

// ---------------------------------------------------------------- Image options

class ImageOptionsTest : public ::testing::Test {
protected:
    // Each stored value is the opposite of what OkReadsEveryControl sets, so every control that is
    // read shows up as a change. before is the reference for Unchanged.
    void SetUp() override {
        ovtest::TestApplication();
        block.saveRawImage = false;
        block.jpegFormat = true;
        block.pdfCopy = true;
        block.namePrefix.Assign("im");
        block.saveFolder.Assign("/srv/pictures/");
        before = block;
    }
    // converterFound false builds the dialog with the PDF box disabled.
    std::unique_ptr<TFOptionsImages> Open(bool converterFound = true) {
        return std::make_unique<TFOptionsImages>(&block, converterFound, pickers.Pickers());
    }
    static QLineEdit& Edit(TFOptionsImages& d, const char* name) { return Child<QLineEdit>(d, name); }
    static QCheckBox& Box(TFOptionsImages& d, const char* name) { return Child<QCheckBox>(d, name); }
    // Compares every field that the dialog shows.
    bool Unchanged() const {
        return block.saveRawImage == before.saveRawImage && block.jpegFormat == before.jpegFormat &&
               block.pdfCopy == before.pdfCopy && block.namePrefix == before.namePrefix &&
               block.saveFolder == before.saveFolder;
    }

    OvImageBlock block;
    OvImageBlock before;
    StandInPickers pickers;
};

TEST_F(ImageOptionsTest, ControlsShowTheBlock) {
    auto d = Open();
    EXPECT_EQ(d->windowTitle(), "FOptionsImages");
    EXPECT_TRUE(d->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(Child<QPushButton>(*d, "btnOk").text(), "OK");
    EXPECT_EQ(Child<QPushButton>(*d, "btnAnnuler").text(), "Cancel");
    EXPECT_EQ(Child<QPushButton>(*d, "btnParcourir").text(), "...");
    EXPECT_EQ(Edit(*d, "edNom").text(), "im");
    EXPECT_EQ(Edit(*d, "edChemin").text(), "/srv/pictures/");
    EXPECT_FALSE(Box(*d, "cbBrute").isChecked());
    EXPECT_TRUE(Box(*d, "cbJpeg").isChecked());
    EXPECT_TRUE(Box(*d, "cbPDF").isChecked());
    EXPECT_TRUE(Box(*d, "cbPDF").isEnabled());
    EXPECT_EQ(Box(*d, "cbJpeg").text(), "JPEG format");
    EXPECT_EQ(Box(*d, "cbBrute").text(), "raw image");
    EXPECT_EQ(Box(*d, "cbPDF").text(), "PDF format");
}

// Every control is set against its stored value, so OK must copy all five. A prefix with non-ASCII
// letters is stored as its UTF-8 bytes, and no message is raised.
TEST_F(ImageOptionsTest, OkReadsEveryControl) {
    auto d = Open();
    Box(*d, "cbBrute").setChecked(true);
    Box(*d, "cbJpeg").setChecked(false);
    Box(*d, "cbPDF").setChecked(false);
    Edit(*d, "edNom").setText(QString::fromUtf8("cours-\xC3\xA9t\xC3\xA9"));
    Edit(*d, "edChemin").setText("/home/me/snaps");
    d->BtnOkClick();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_TRUE(block.saveRawImage);
    EXPECT_FALSE(block.jpegFormat);
    EXPECT_FALSE(block.pdfCopy);
    EXPECT_EQ(block.namePrefix.View(), "cours-\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(block.saveFolder.View(), "/home/me/snaps");
    EXPECT_TRUE(pickers.messages.empty());
}

// For both stored values, the disabled PDF box shows the stored choice and OK keeps it. The JPEG
// box is still read, which shows that OK reads the other controls. jpegFormat is reset so that the
// second pass starts from the same state.
TEST_F(ImageOptionsTest, WithoutTheConverterThePdfBoxIsDisabledAndKeepsTheStoredChoice) {
    for (const bool stored : {true, false}) {
        block.pdfCopy = stored;
        auto d = Open(false);
        EXPECT_FALSE(Box(*d, "cbPDF").isEnabled());
        EXPECT_EQ(Box(*d, "cbPDF").isChecked(), stored);
        Box(*d, "cbJpeg").setChecked(false);
        d->BtnOkClick();
        EXPECT_EQ(d->result(), QDialog::Accepted);
        EXPECT_EQ(block.pdfCopy, stored);
        EXPECT_FALSE(block.jpegFormat);
        block.jpegFormat = true;
    }
}

// Edits are made to a checkbox and both line edits, then the dialog is closed with the Cancel
// button or with Escape from a line edit. In both cases every field stays as before.
TEST_F(ImageOptionsTest, CancelAndEscapeLeaveTheBlock) {
    for (const bool escape : {false, true}) {
        auto d = Open();
        d->show();
        Box(*d, "cbBrute").setChecked(true);
        Edit(*d, "edNom").setText("other");
        Edit(*d, "edChemin").setText("/elsewhere/");
        if (escape) {
            PressEscape(Edit(*d, "edNom"));
        } else {
            Child<QPushButton>(*d, "btnAnnuler").click();
        }
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(d->result(), QDialog::Rejected);
        EXPECT_TRUE(Unchanged()) << "escape " << escape;
    }
}

// Each case restores the block, clears the messages and checks the raw box. A taken prefix closes
// the dialog with no message and stores both the prefix and the raw flag. A refused one keeps the
// dialog open, raises one message and leaves even the raw flag unstored. The limit counts UTF-8
// bytes, not letters. An empty prefix is taken, and prefixes with "/" or ".." are refused.
TEST_F(ImageOptionsTest, PrefixesThatNameAnotherFolderOrDoNotFitAreRefused) {
    struct Case {
        const char* prefix;  // UTF-8
        bool taken;
    };
    const Case cases[] = {
        {"", true},
        {"nineteen-bytes-name", true},
        {"twenty-bytes-name-xx", false},
        {"../up", false},
        {"sub/im", false},
        // Nine two-byte letters and one more byte: 19 bytes; ten of them: 20.
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9x", true},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", false},
    };
    for (const Case& c : cases) {
        // Needed because a previous taken case wrote its prefix and raw flag into the block.
        block = before;
        pickers.messages.clear();
        auto d = Open();
        d->show();
        Edit(*d, "edNom").setText(QString::fromUtf8(c.prefix));
        Box(*d, "cbBrute").setChecked(true);
        d->BtnOkClick();
        EXPECT_EQ(d->isVisible(), !c.taken) << c.prefix;
        EXPECT_EQ(pickers.messages.size(), c.taken ? 0u : 1u) << c.prefix;
        if (c.taken) {
            EXPECT_EQ(block.namePrefix.View(), c.prefix);
            EXPECT_TRUE(block.saveRawImage);
        } else {
            EXPECT_TRUE(Unchanged()) << c.prefix;
            // Corrected, the same dialog takes it.
            Edit(*d, "edNom").setText("im2");
            d->BtnOkClick();
            EXPECT_FALSE(d->isVisible());
            EXPECT_EQ(block.namePrefix.View(), "im2");
        }
    }
}

// 1 + 125 + 1 = 127 bytes fits the field. One more f makes 128 bytes, which is refused with a
// message and nothing stored, rather than cut down to 127.
TEST_F(ImageOptionsTest, AFolderTooLongForItsFieldIsRefusedNeverCut) {
    const std::string fits = "/" + std::string(125, 'f') + "/";  // 127 bytes
    const std::string longer = "/" + std::string(126, 'f') + "/";
    auto d = Open();
    d->show();
    Edit(*d, "edChemin").setText(QString::fromStdString(longer));
    d->BtnOkClick();
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(pickers.messages.size(), 1u);
    EXPECT_TRUE(Unchanged());
    Edit(*d, "edChemin").setText(QString::fromStdString(fits));
    d->BtnOkClick();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(block.saveFolder.View(), fits);
}

// The chooser is offered the stored saveFolder, not the typed /typed/, with a limit of 127 bytes.
// Cancelling puts the stored folder back in the edit. A chosen folder shows in the edit, but the
// block takes it only on OK. That is why the third open, at offeredFolders[2], is offered the
// stored folder again.
TEST_F(ImageOptionsTest, TheFolderChooserOpensOnTheStoredFolderWhateverPathShows) {
    auto d = Open();
    Edit(*d, "edChemin").setText("/typed/");
    pickers.folder = std::nullopt;
    Child<QPushButton>(*d, "btnParcourir").click();
    ASSERT_EQ(pickers.offeredFolders.size(), 1u);
    EXPECT_EQ(pickers.offeredFolders[0], "/srv/pictures/");
    EXPECT_EQ(pickers.folderLimits[0], 127u);
    // Cancelled: the stored folder is back.
    EXPECT_EQ(Edit(*d, "edChemin").text(), "/srv/pictures/");

    pickers.folder = "/media/key/";
    Child<QPushButton>(*d, "btnParcourir").click();
    EXPECT_EQ(Edit(*d, "edChemin").text(), "/media/key/");
    // Chosen again and cancelled: the chooser opened on the stored folder, which Path shows again.
    pickers.folder = std::nullopt;
    Child<QPushButton>(*d, "btnParcourir").click();
    EXPECT_EQ(pickers.offeredFolders[2], "/srv/pictures/");
    EXPECT_EQ(Edit(*d, "edChemin").text(), "/srv/pictures/");

    pickers.folder = "/media/key/";
    Child<QPushButton>(*d, "btnParcourir").click();
    EXPECT_EQ(block.saveFolder.View(), "/srv/pictures/");
    d->BtnOkClick();
    EXPECT_EQ(block.saveFolder.View(), "/media/key/");
}

// The stored prefix and folder are not valid UTF-8. Left unedited, they keep their exact bytes
// through OK while the JPEG change is still stored. A folder returned by the chooser is stored
// byte for byte as well.
TEST_F(ImageOptionsTest, NamesThatAreNoUtf8KeepTheirBytesUnlessEdited) {
    block.namePrefix.Assign("p\xFF");
    block.saveFolder.Assign("/srv/\xE9t\xE9/");
    auto d = Open();
    Box(*d, "cbJpeg").setChecked(false);
    d->BtnOkClick();
    EXPECT_EQ(block.namePrefix.View(), "p\xFF");
    EXPECT_EQ(block.saveFolder.View(), "/srv/\xE9t\xE9/");
    EXPECT_FALSE(block.jpegFormat);

    // A folder brought by the chooser keeps its bytes as well.
    pickers.folder = "/srv/\xFE/";
    auto again = Open();
    Child<QPushButton>(*again, "btnParcourir").click();
    again->BtnOkClick();
    EXPECT_EQ(block.saveFolder.View(), "/srv/\xFE/");
}

}  // namespace
