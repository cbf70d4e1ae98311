#include "viewer/dialogs/TFOptionsAffichage.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <string>
#include <utility>

TFOptionsAffichage::TFOptionsAffichage(OvDisplayBlock* block, OptionPickers pickers, QWidget* parent)
    : OptionsDialogFrame("FOptionsAffichage", QStringLiteral("Display options"), std::move(pickers), parent)
    , block_(block)
    , working_(*block) {
    StaticText1 = MakeSample(this);

    auto* options = new QGroupBox(QStringLiteral("options"), this);
    btnFonte = MakeButton("btnFonte", QStringLiteral("Text"), options);
    btnCouleurFond = MakeButton("btnCouleurFond", QStringLiteral("Background colour"), options);
    btnCouleurTexte = MakeButton("btnCouleurTexte", QStringLiteral("Text colour"), options);
    CbOpt = new QCheckBox(QStringLiteral("Hide messages"), options);
    CbOpt->setObjectName(QStringLiteral("CbOpt"));
    auto* optionsLayout = new QVBoxLayout(options);
    optionsLayout->addWidget(btnFonte);
    optionsLayout->addWidget(btnCouleurFond);
    optionsLayout->addWidget(btnCouleurTexte);
    optionsLayout->addWidget(CbOpt);

    auto* body = new QHBoxLayout;
    body->addWidget(StaticText1);
    body->addWidget(options);
    BtnOk = MakeButton("BtnOk", QStringLiteral("OK"), this);
    BtnAnnuler = MakeButton("BtnAnnuler", QStringLiteral("Cancel"), this);
    Finish(body, BtnOk, BtnAnnuler);

    connect(btnFonte, &QPushButton::clicked, this, [this] { btnFonteClick(); });
    connect(btnCouleurFond, &QPushButton::clicked, this, [this] { btnCouleurFondClick(); });
    connect(btnCouleurTexte, &QPushButton::clicked, this, [this] { btnCouleurTexteClick(); });
    connect(CbOpt, &QCheckBox::toggled, this, [this] { CbOptClick(); });
    Refresh();
}

void TFOptionsAffichage::Refresh() {
    const std::string_view face = working_.fontName.View();
    ShowSample(StaticText1, QString::fromUtf8(face.data(), static_cast<qsizetype>(face.size())), working_.background,
               working_.textColour);
    const QSignalBlocker quiet(CbOpt);
    CbOpt->setChecked(!working_.showOnLabel);
}

void TFOptionsAffichage::BtnOkClick() {
    *block_ = working_;
    accept();
}

void TFOptionsAffichage::btnCouleurFondClick() {
    if (PickColour(working_.background)) Refresh();
}

void TFOptionsAffichage::btnCouleurTexteClick() {
    if (PickColour(working_.textColour)) Refresh();
}

void TFOptionsAffichage::btnFonteClick() {
    if (!Pickers().chooseFace) return;
    const std::string_view current = working_.fontName.View();
    const std::optional<QString> face =
        Pickers().chooseFace(this, QString::fromUtf8(current.data(), static_cast<qsizetype>(current.size())));
    if (!face) return;
    // A face cut to the field's width would name another font, or none.
    if (!working_.fontName.AssignWhole(face->toUtf8().toStdString())) {
        Message(QStringLiteral("The font name \"%1\" is longer than %2 bytes; choose another font.")
                    .arg(*face)
                    .arg(decltype(working_.fontName)::kMaxLength));
        return;
    }
    Refresh();
}

void TFOptionsAffichage::CbOptClick() {
    working_.showOnLabel = !CbOpt->isChecked();
    Refresh();
}

std::function<void(OvDisplayBlock&)> DisplayOptionsDialogShower(QWidget* parent, OptionPickers pickers) {
    return [parent, pickers = std::move(pickers)](OvDisplayBlock& block) {
        TFOptionsAffichage dialog(&block, pickers, parent);
        dialog.exec();
    };
}
