/*
 * Builds the navigator options dialog on a working copy of the navigator block. A sample label in
 * kSampleFace shows the background and shape colours, and two buttons change them through
 * ChangeColour. A box edits the show flag inverted, so checked means hidden. Refresh repaints the
 * sample and brings the box back in line after each change.
 */
#include "viewer/dialogs/TFOptionsNavigateur.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include <utility>

TFOptionsNavigateur::TFOptionsNavigateur(OvNavigatorBlock* block, OptionPickers pickers, QWidget* parent)
    : OptionsDialogOn(block, "FOptionsNavigateur", QStringLiteral("Navigator Options"), std::move(pickers), parent) {
    const SampleForm form = MakeSampleForm();
    StaticText1 = form.sample;
    btnCouleurFond = MakeButton("btnCouleurFond", QStringLiteral("Background colour"), form.options);
    btnCouleurTexte = MakeButton("btnCouleurTexte", QStringLiteral("Line colour"), form.options);
    CbOpt = new QCheckBox(QStringLiteral("Hide navigator"), form.options);
    CbOpt->setObjectName(QStringLiteral("CbOpt"));
    FinishWithSample(form, {btnCouleurFond, btnCouleurTexte, CbOpt});

    connect(btnCouleurFond, &QPushButton::clicked, this, [this] { btnCouleurFondClick(); });
    connect(btnCouleurTexte, &QPushButton::clicked, this, [this] { btnCouleurTexteClick(); });
    connect(CbOpt, &QCheckBox::toggled, this, [this] { CbOptClick(); });
    // Sets the box from show before the dialog appears; the blocker in Refresh keeps this from
    // writing show back.
    Refresh();
}

void TFOptionsNavigateur::Refresh() {
    ShowSample(StaticText1, QLatin1String(kSampleFace), working_.background, working_.shapeColour);
    // Blocked so that setChecked cannot emit toggled and re-enter CbOptClick, which itself calls
    // Refresh.
    const QSignalBlocker quiet(CbOpt);
    CbOpt->setChecked(!working_.show);
}

void TFOptionsNavigateur::btnCouleurFondClick() { ChangeColour(working_.background); }

void TFOptionsNavigateur::btnCouleurTexteClick() { ChangeColour(working_.shapeColour); }

void TFOptionsNavigateur::CbOptClick() {
    working_.show = !CbOpt->isChecked();
    Refresh();
}

std::function<void(OvNavigatorBlock&)> NavigatorOptionsDialogShower(QWidget* parent, OptionPickers pickers) {
    return OptionsDialogShowerOf<TFOptionsNavigateur, OvNavigatorBlock>(parent, std::move(pickers));
}
