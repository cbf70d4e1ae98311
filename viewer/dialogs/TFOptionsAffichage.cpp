/*
 * Builds the display options dialog on a working copy of the display block. A sample label shows
 * the chosen face and colours, and the three buttons and the box each edit that copy. Refresh then
 * repaints the sample and brings the box back in line with it. The box is the inverse of
 * showOnLabel: it is checked when messages are kept off the label. DisplayOptionsDialogShower
 * wraps the dialog in the shared shower template.
 */
#include "viewer/dialogs/TFOptionsAffichage.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include <string>
#include <utility>

TFOptionsAffichage::TFOptionsAffichage(OvDisplayBlock* block, OptionPickers pickers, QWidget* parent)
    : OptionsDialogOn(block, "FOptionsAffichage", QStringLiteral("Display options"), std::move(pickers), parent) {
    const SampleForm form = MakeSampleForm();
    StaticText1 = form.sample;
    btnFonte = MakeButton("btnFonte", QStringLiteral("Text"), form.options);
    btnCouleurFond = MakeButton("btnCouleurFond", QStringLiteral("Background colour"), form.options);
    btnCouleurTexte = MakeButton("btnCouleurTexte", QStringLiteral("Text colour"), form.options);
    CbOpt = new QCheckBox(QStringLiteral("Hide messages"), form.options);
    CbOpt->setObjectName(QStringLiteral("CbOpt"));
    FinishWithSample(form, {btnFonte, btnCouleurFond, btnCouleurTexte, CbOpt});

    connect(btnFonte, &QPushButton::clicked, this, [this] { btnFonteClick(); });
    connect(btnCouleurFond, &QPushButton::clicked, this, [this] { btnCouleurFondClick(); });
    connect(btnCouleurTexte, &QPushButton::clicked, this, [this] { btnCouleurTexteClick(); });
    connect(CbOpt, &QCheckBox::toggled, this, [this] { CbOptClick(); });
    // Fills the sample and the box from the working copy before the dialog is first shown.
    Refresh();
}

void TFOptionsAffichage::Refresh() {
    const std::string_view face = working_.fontName.View();
    ShowSample(StaticText1, QString::fromUtf8(face.data(), static_cast<qsizetype>(face.size())), working_.background,
               working_.textColour);
    // Without the blocker, a changed state would emit toggled and run CbOptClick, which calls
    // Refresh in turn.
    const QSignalBlocker quiet(CbOpt);
    CbOpt->setChecked(!working_.showOnLabel);
}

void TFOptionsAffichage::btnCouleurFondClick() { ChangeColour(working_.background); }

void TFOptionsAffichage::btnCouleurTexteClick() { ChangeColour(working_.textColour); }

void TFOptionsAffichage::btnFonteClick() {
    // With no face picker set, the button does nothing.
    if (!Pickers().chooseFace) return;
    const std::string_view current = working_.fontName.View();
    const std::optional<QString> face =
        Pickers().chooseFace(this, QString::fromUtf8(current.data(), static_cast<qsizetype>(current.size())));
    // An empty optional means no face was chosen, so the stored face stays.
    if (!face) return;
    // A face cut to the field's width would name another font, or none.
    if (!working_.fontName.AssignWhole(face->toUtf8().toStdString())) {
        Message(QStringLiteral("The font name \"%1\" is longer than %2 bytes; choose another font.")
                    .arg(*face)
                    .arg(decltype(working_.fontName)::kMaxLength));
        return;
    }
    // Only a face that fitted its field is shown; a refused one leaves the sample as it was.
    Refresh();
}

void TFOptionsAffichage::CbOptClick() {
    // The box already holds the new state, so the blocked setChecked inside Refresh changes
    // nothing and only the sample is repainted.
    working_.showOnLabel = !CbOpt->isChecked();
    Refresh();
}

std::function<void(OvDisplayBlock&)> DisplayOptionsDialogShower(QWidget* parent, OptionPickers pickers) {
    return OptionsDialogShowerOf<TFOptionsAffichage, OvDisplayBlock>(parent, std::move(pickers));
}
