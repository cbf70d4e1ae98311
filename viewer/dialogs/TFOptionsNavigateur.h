// The navigator options: the navigator's colours and whether it is shown.
#pragma once

#include <functional>

#include "viewer/dialogs/OptionsDialogFrame.h"
#include "viewer/settings/OvSettingsBlocks.h"

class TFOptionsNavigateur : public OptionsDialogOn<OvNavigatorBlock> {
    Q_OBJECT

public:
    // `block` is the settings' navigator block, written only by OK.
    explicit TFOptionsNavigateur(OvNavigatorBlock* block, OptionPickers pickers = StandardPickers(),
                                 QWidget* parent = nullptr);

    void btnCouleurFondClick();
    // The shape colour.
    void btnCouleurTexteClick();
    void CbOptClick();

private:
    void Refresh() override;

    QLabel* StaticText1 = nullptr;
    QPushButton* btnCouleurFond = nullptr;
    QPushButton* btnCouleurTexte = nullptr;
    QCheckBox* CbOpt = nullptr;
};

// The show operation that TOvSettings::showNavigatorOptionsDialog takes: the dialog on the block,
// centred on `parent`, shown modally, deleted when it closes.
std::function<void(OvNavigatorBlock&)> NavigatorOptionsDialogShower(QWidget* parent,
                                                                    OptionPickers pickers = StandardPickers());
