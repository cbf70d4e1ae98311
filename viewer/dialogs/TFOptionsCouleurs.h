// The colour options: the two ends of the false-colour palette.
#pragma once

#include <functional>

#include "viewer/dialogs/OptionsDialogFrame.h"
#include "viewer/settings/OvSettingsBlocks.h"

class TFOptionsCouleurs : public OptionsDialogOn<OvFalseColourBlock> {
    Q_OBJECT

public:
    // `block` is the settings' false-colour block, written only by OK.
    explicit TFOptionsCouleurs(OvFalseColourBlock* block, OptionPickers pickers = StandardPickers(),
                               QWidget* parent = nullptr);

    void btnCouleurFondClick();
    // The line colour.
    void btnCouleurTexteClick();

private:
    void Refresh() override;

    QLabel* StaticText1 = nullptr;
    QPushButton* btnCouleurFond = nullptr;
    QPushButton* btnCouleurTexte = nullptr;
};

// The show operation that TOvSettings::showColourOptionsDialog takes: the dialog on the block,
// centred on `parent`, shown modally, deleted when it closes.
std::function<void(OvFalseColourBlock&)> ColourOptionsDialogShower(QWidget* parent,
                                                                   OptionPickers pickers = StandardPickers());
