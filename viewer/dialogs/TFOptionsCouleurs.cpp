#include "viewer/dialogs/TFOptionsCouleurs.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

TFOptionsCouleurs::TFOptionsCouleurs(OvFalseColourBlock* block, OptionPickers pickers, QWidget* parent)
    : OptionsDialogFrame("FOptionsCouleurs", QStringLiteral("Colour options"), std::move(pickers), parent)
    , block_(block)
    , working_(*block) {
    StaticText1 = MakeSample(this);

    auto* options = new QGroupBox(QStringLiteral("options"), this);
    btnCouleurFond = MakeButton("btnCouleurFond", QStringLiteral("Background colour"), options);
    btnCouleurTexte = MakeButton("btnCouleurTexte", QStringLiteral("Line colour"), options);
    auto* optionsLayout = new QVBoxLayout(options);
    optionsLayout->addWidget(btnCouleurFond);
    optionsLayout->addWidget(btnCouleurTexte);

    auto* body = new QHBoxLayout;
    body->addWidget(StaticText1);
    body->addWidget(options);
    BtnOk = MakeButton("BtnOk", QStringLiteral("OK"), this);
    BtnAnnuler = MakeButton("BtnAnnuler", QStringLiteral("Cancel"), this);
    Finish(body, BtnOk, BtnAnnuler);

    connect(btnCouleurFond, &QPushButton::clicked, this, [this] { btnCouleurFondClick(); });
    connect(btnCouleurTexte, &QPushButton::clicked, this, [this] { btnCouleurTexteClick(); });
    Refresh();
}

void TFOptionsCouleurs::Refresh() {
    ShowSample(StaticText1, QLatin1String(kSampleFace), working_.background, working_.lines);
}

void TFOptionsCouleurs::BtnOkClick() {
    *block_ = working_;
    accept();
}

void TFOptionsCouleurs::btnCouleurFondClick() {
    if (PickColour(working_.background)) Refresh();
}

void TFOptionsCouleurs::btnCouleurTexteClick() {
    if (PickColour(working_.lines)) Refresh();
}

std::function<void(OvFalseColourBlock&)> ColourOptionsDialogShower(QWidget* parent, OptionPickers pickers) {
    return [parent, pickers = std::move(pickers)](OvFalseColourBlock& block) {
        TFOptionsCouleurs dialog(&block, pickers, parent);
        dialog.exec();
    };
}
