// The display options: the on-screen label's face and colours, and whether short messages go to
// the label or to the caption.
#pragma once

#include <functional>

#include "viewer/dialogs/OptionsDialogFrame.h"
#include "viewer/settings/OvSettingsBlocks.h"

class TFOptionsAffichage : public OptionsDialogOn<OvDisplayBlock> {
    Q_OBJECT

public:
    // `block` is the settings' display block, written only by OK.
    explicit TFOptionsAffichage(OvDisplayBlock* block, OptionPickers pickers = StandardPickers(),
                                QWidget* parent = nullptr);

    void btnCouleurFondClick();
    void btnCouleurTexteClick();
    // Only the face chosen in the font dialog is kept; a face too long for its field is refused
    // with a message.
    void btnFonteClick();
    void CbOptClick();

private:
    void Refresh() override;

    QLabel* StaticText1 = nullptr;
    QPushButton* btnFonte = nullptr;
    QPushButton* btnCouleurFond = nullptr;
    QPushButton* btnCouleurTexte = nullptr;
    QCheckBox* CbOpt = nullptr;
};

// The show operation that TOvSettings::showDisplayOptionsDialog takes: the dialog on the block,
// centred on `parent`, shown modally, deleted when it closes.
std::function<void(OvDisplayBlock&)> DisplayOptionsDialogShower(QWidget* parent,
                                                                OptionPickers pickers = StandardPickers());
