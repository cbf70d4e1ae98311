#include "viewer/dialogs/TFOptionsNavigateur.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <utility>

TFOptionsNavigateur::TFOptionsNavigateur(OvNavigatorBlock* block, OptionPickers pickers, QWidget* parent)
    : OptionsDialogFrame("FOptionsNavigateur", QStringLiteral("Navigator Options"), std::move(pickers), parent)
    , block_(block)
    , working_(*block) {
    StaticText1 = MakeSample(this);

    auto* options = new QGroupBox(QStringLiteral("options"), this);
    btnCouleurFond = MakeButton("btnCouleurFond", QStringLiteral("Background colour"), options);
    btnCouleurTexte = MakeButton("btnCouleurTexte", QStringLiteral("Line colour"), options);
    CbOpt = new QCheckBox(QStringLiteral("Hide navigator"), options);
    CbOpt->setObjectName(QStringLiteral("CbOpt"));
    auto* optionsLayout = new QVBoxLayout(options);
    optionsLayout->addWidget(btnCouleurFond);
    optionsLayout->addWidget(btnCouleurTexte);
    optionsLayout->addWidget(CbOpt);

    auto* body = new QHBoxLayout;
    body->addWidget(StaticText1);
    body->addWidget(options);
    BtnOk = MakeButton("BtnOk", QStringLiteral("OK"), this);
    BtnAnnuler = MakeButton("BtnAnnuler", QStringLiteral("Cancel"), this);
    Finish(body, BtnOk, BtnAnnuler);

    connect(btnCouleurFond, &QPushButton::clicked, this, [this] { btnCouleurFondClick(); });
    connect(btnCouleurTexte, &QPushButton::clicked, this, [this] { btnCouleurTexteClick(); });
    connect(CbOpt, &QCheckBox::toggled, this, [this] { CbOptClick(); });
    Refresh();
}

void TFOptionsNavigateur::Refresh() {
    ShowSample(StaticText1, QLatin1String(kSampleFace), working_.background, working_.shapeColour);
    const QSignalBlocker quiet(CbOpt);
    CbOpt->setChecked(!working_.show);
}

void TFOptionsNavigateur::BtnOkClick() {
    *block_ = working_;
    accept();
}

void TFOptionsNavigateur::btnCouleurFondClick() {
    if (PickColour(working_.background)) Refresh();
}

void TFOptionsNavigateur::btnCouleurTexteClick() {
    if (PickColour(working_.shapeColour)) Refresh();
}

void TFOptionsNavigateur::CbOptClick() {
    working_.show = !CbOpt->isChecked();
    Refresh();
}

std::function<void(OvNavigatorBlock&)> NavigatorOptionsDialogShower(QWidget* parent, OptionPickers pickers) {
    return [parent, pickers = std::move(pickers)](OvNavigatorBlock& block) {
        TFOptionsNavigateur dialog(&block, pickers, parent);
        dialog.exec();
    };
}
