/*
 * Builds the colour options dialog on a working copy of the false-colour block. A sample label
 * shows the background and line colours, and each of the two buttons hands one of those colours to
 * ChangeColour. Refresh repaints the sample from the copy. ColourOptionsDialogShower wraps the
 * dialog in the shared shower template.
 */
#include "viewer/dialogs/TFOptionsCouleurs.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <utility>

TFOptionsCouleurs::TFOptionsCouleurs(OvFalseColourBlock* block, OptionPickers pickers, QWidget* parent)
    : OptionsDialogOn(block, "FOptionsCouleurs", QStringLiteral("Colour options"), std::move(pickers), parent) {
    const SampleForm form = MakeSampleForm();
    StaticText1 = form.sample;
    btnCouleurFond = MakeButton("btnCouleurFond", QStringLiteral("Background colour"), form.options);
    btnCouleurTexte = MakeButton("btnCouleurTexte", QStringLiteral("Line colour"), form.options);
    FinishWithSample(form, {btnCouleurFond, btnCouleurTexte});

    connect(btnCouleurFond, &QPushButton::clicked, this, [this] { btnCouleurFondClick(); });
    connect(btnCouleurTexte, &QPushButton::clicked, this, [this] { btnCouleurTexteClick(); });
    Refresh();
}

void TFOptionsCouleurs::Refresh() {
    // Only the two colours come from the working copy; the face is always kSampleFace.
    ShowSample(StaticText1, QLatin1String(kSampleFace), working_.background, working_.lines);
}

void TFOptionsCouleurs::btnCouleurFondClick() { ChangeColour(working_.background); }

void TFOptionsCouleurs::btnCouleurTexteClick() { ChangeColour(working_.lines); }

std::function<void(OvFalseColourBlock&)> ColourOptionsDialogShower(QWidget* parent, OptionPickers pickers) {
    return OptionsDialogShowerOf<TFOptionsCouleurs, OvFalseColourBlock>(parent, std::move(pickers));
}
