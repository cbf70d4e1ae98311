// The image options: how a snapshot is saved (raw or processed, JPEG or bitmap, with a PDF copy
// or not), its name prefix and its folder.
#pragma once

#include <QString>

#include <functional>
#include <string>

#include "viewer/dialogs/OptionsDialogFrame.h"
#include "viewer/settings/OvSettingsBlocks.h"

class QLineEdit;

class TFOptionsImages : public OptionsDialogOn<OvImageBlock> {
    Q_OBJECT

public:
    // `block` is the settings' image block, written only by OK. Without the image converter the
    // PDF box is disabled and keeps the stored choice.
    TFOptionsImages(OvImageBlock* block, bool converterFound, OptionPickers pickers = StandardPickers(),
                    QWidget* parent = nullptr);

    // Refused, with a message and the dialog left open, when the name prefix or the folder does
    // not fit its field or the prefix names another folder.
    void BtnOkClick() override;
    // The folder chooser on the folder stored when the dialog opened, whatever "Path" shows.
    void btnParcourirClick();

    void SettingsToControls();
    // False after a refusal's message; the working copy then holds only what was read before it.
    bool ControlsToSettings();

private:
    // A text as it shows and the bytes it came from: a name that is no valid UTF-8 keeps its
    // bytes as long as its edit is not changed.
    struct ShownBytes {
        std::string bytes;
        QString text;
    };
    static ShownBytes ShownOf(const std::string& bytes);
    static std::string BytesOf(const ShownBytes& shown, const QString& text);

    ShownBytes prefixShown_;
    ShownBytes folderShown_;

    QLineEdit* edNom = nullptr;
    QLineEdit* edChemin = nullptr;
    QPushButton* btnParcourir = nullptr;
    QCheckBox* cbJpeg = nullptr;
    QCheckBox* cbBrute = nullptr;
    QCheckBox* cbPDF = nullptr;
};

// The show operation that TOvSettings::showImageOptionsDialog takes: the dialog on the block,
// centred on `parent`, shown modally, deleted when it closes. `converterFound` is asked at every
// showing.
std::function<void(OvImageBlock&)> ImageOptionsDialogShower(QWidget* parent, std::function<bool()> converterFound,
                                                            OptionPickers pickers = StandardPickers());
