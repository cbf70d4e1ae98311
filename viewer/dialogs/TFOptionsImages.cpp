/*
 * Builds the image options dialog: an auto-save group with the name prefix, the folder and a
 * browse button, and a group of three format boxes. SettingsToControls fills the controls from the
 * working copy. OK runs ControlsToSettings, which checks the prefix and then the folder, and calls
 * Keep only when both pass. Each text edit is paired with a ShownBytes record, so a stored name
 * whose bytes do not decode cleanly is written back as those same bytes as long as its edit is
 * left untouched.
 */
#include "viewer/dialogs/TFOptionsImages.h"

#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

#include "viewer/files/file_names.h"

namespace {

// Capacities of the two text fields, shown in the refusal messages and passed to the folder
// chooser as its limit.
constexpr std::size_t kPrefixMax = decltype(OvImageBlock::namePrefix)::kMaxLength;
constexpr std::size_t kFolderMax = decltype(OvImageBlock::saveFolder)::kMaxLength;

// The settings file cannot hold a value with a line break.
bool HasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

}  // namespace

TFOptionsImages::TFOptionsImages(OvImageBlock* block, bool converterFound, OptionPickers pickers, QWidget* parent)
    : OptionsDialogOn(block, "FOptionsImages", QStringLiteral("FOptionsImages"), std::move(pickers), parent) {
    auto* autoSave = new QGroupBox(QStringLiteral("Auto save"), this);
    auto* nameLabel = new QLabel(QStringLiteral("Image name"), autoSave);
    edNom = new QLineEdit(autoSave);
    edNom->setObjectName(QStringLiteral("edNom"));
    nameLabel->setBuddy(edNom);
    auto* pathLabel = new QLabel(QStringLiteral("Path"), autoSave);
    edChemin = new QLineEdit(autoSave);
    edChemin->setObjectName(QStringLiteral("edChemin"));
    edChemin->setMinimumWidth(280);
    pathLabel->setBuddy(edChemin);
    btnParcourir = MakeButton("btnParcourir", QStringLiteral("..."), autoSave);
    auto* autoSaveLayout = new QGridLayout(autoSave);
    autoSaveLayout->addWidget(nameLabel, 0, 0);
    autoSaveLayout->addWidget(edNom, 0, 1);
    autoSaveLayout->addWidget(pathLabel, 1, 0);
    autoSaveLayout->addWidget(edChemin, 1, 1);
    autoSaveLayout->addWidget(btnParcourir, 1, 2);

    auto* saveOptions = new QGroupBox(QStringLiteral("Save options"), this);
    cbJpeg = new QCheckBox(QStringLiteral("JPEG format"), saveOptions);
    cbJpeg->setObjectName(QStringLiteral("cbJpeg"));
    cbBrute = new QCheckBox(QStringLiteral("raw image"), saveOptions);
    cbBrute->setObjectName(QStringLiteral("cbBrute"));
    cbPDF = new QCheckBox(QStringLiteral("PDF format"), saveOptions);
    cbPDF->setObjectName(QStringLiteral("cbPDF"));
    auto* saveOptionsLayout = new QVBoxLayout(saveOptions);
    saveOptionsLayout->addWidget(cbJpeg);
    saveOptionsLayout->addWidget(cbBrute);
    saveOptionsLayout->addWidget(cbPDF);

    auto* body = new QVBoxLayout;
    body->addWidget(autoSave);
    body->addWidget(saveOptions);
    Finish(body, "btnOk", "btnAnnuler");

    connect(btnParcourir, &QPushButton::clicked, this, [this] { btnParcourirClick(); });
    // Also records the ShownBytes pairs that BytesOf later compares the edits against.
    SettingsToControls();
    // Disabled, the box still shows the stored choice, and OK keeps it.
    cbPDF->setEnabled(converterFound);
}

TFOptionsImages::ShownBytes TFOptionsImages::ShownOf(const std::string& bytes) {
    // The bytes are decoded with Qt's local file-name encoding; keeping the original bytes beside
    // the text lets BytesOf return them unchanged.
    return {bytes, QFile::decodeName(QByteArray::fromStdString(bytes))};
}

std::string TFOptionsImages::BytesOf(const ShownBytes& shown, const QString& text) {
    // When the edit still shows exactly the decoded text, the stored bytes come back as they were,
    // because a round trip through QString could alter bytes that do not decode cleanly. Any
    // change to the text makes it encoded anew.
    return text == shown.text ? shown.bytes : QFile::encodeName(text).toStdString();
}

void TFOptionsImages::SettingsToControls() {
    cbBrute->setChecked(working_.saveRawImage);
    cbJpeg->setChecked(working_.jpegFormat);
    cbPDF->setChecked(working_.pdfCopy);
    prefixShown_ = ShownOf(working_.namePrefix.Str());
    edNom->setText(prefixShown_.text);
    folderShown_ = ShownOf(working_.saveFolder.Str());
    edChemin->setText(folderShown_.text);
}

bool TFOptionsImages::ControlsToSettings() {
    working_.saveRawImage = cbBrute->isChecked();
    working_.jpegFormat = cbJpeg->isChecked();
    working_.pdfCopy = cbPDF->isChecked();
    // A prefix is part of every snapshot's file name: refused rather than cut.
    const std::string prefix = BytesOf(prefixShown_, edNom->text());
    // The tests run in order: NamePrefixAllowed, then no line break, then AssignWhole.
    // Short-circuiting means namePrefix is assigned to only when the first two pass.
    if (!ovfiles::NamePrefixAllowed(prefix) || HasLineBreak(prefix) || !working_.namePrefix.AssignWhole(prefix)) {
        Message(QStringLiteral("The image name holds at most %1 bytes, without \"/\".").arg(kPrefixMax));
        edNom->setFocus();
        // The check box states already read stay in working_; focus goes to the field to correct.
        return false;
    }
    // A folder cut to its field would name another folder.
    const std::string folder = BytesOf(folderShown_, edChemin->text());
    // The folder gets no NamePrefixAllowed test, because a path holds '/' by nature.
    if (HasLineBreak(folder) || !working_.saveFolder.AssignWhole(folder)) {
        Message(
            QStringLiteral("The path holds at most %1 bytes: choose a folder with a shorter path.").arg(kFolderMax));
        edChemin->setFocus();
        return false;
    }
    return true;
}

void TFOptionsImages::BtnOkClick() {
    // Keep runs only after both the prefix and the folder passed.
    if (ControlsToSettings()) Keep();
}

void TFOptionsImages::btnParcourirClick() {
    std::string path = working_.saveFolder.Str();
    if (Pickers().chooseFolder) Pickers().chooseFolder(this, path, kFolderMax);
    // Whatever the picker leaves in path replaces the edit's text and its ShownBytes pair, so any
    // typed change is dropped. This includes the unchanged stored folder when no picker is set.
    folderShown_ = ShownOf(path);
    edChemin->setText(folderShown_.text);
}

std::function<void(OvImageBlock&)> ImageOptionsDialogShower(QWidget* parent, std::function<bool()> converterFound,
                                                            OptionPickers pickers) {
    return [parent, converterFound = std::move(converterFound), pickers = std::move(pickers)](OvImageBlock& block) {
        // An empty converterFound function counts as no converter, so the PDF box is disabled.
        TFOptionsImages dialog(&block, converterFound && converterFound(), pickers, parent);
        dialog.exec();
    };
}
