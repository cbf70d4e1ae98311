/*
 * Supplies the shared construction and helpers of the options dialogs. A subclass builds its
 * controls, optionally through MakeSampleForm, then calls Finish or FinishWithSample; these lay
 * everything out and wire OK to the virtual BtnOkClick and Cancel to reject. A colour edit goes
 * through the injected picker into a colour value, then calls Refresh, which a dialog with a
 * sample overrides to redraw it through ShowSample.
 */
#include "viewer/dialogs/OptionsDialogFrame.h"

#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

#include "platform/qt/colour_value.h"

OptionsDialogFrame::OptionsDialogFrame(const char* name, const QString& caption, OptionPickers pickers, QWidget* parent)
    : FormDialog(name, caption, parent), pickers_(std::move(pickers)) {}

void OptionsDialogFrame::Finish(QLayout* body, const char* okName, const char* cancelName) {
    QPushButton* ok = MakeButton(okName, QStringLiteral("OK"), this);
    QPushButton* cancel = MakeButton(cancelName, QStringLiteral("Cancel"), this);
    // LayOut runs after both buttons exist because it installs the key filter only on the children
    // present at that moment.
    LayOut(body, {ok, cancel});
    // The lambda dispatches virtually, so each dialog's own BtnOkClick runs.
    connect(ok, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(cancel, &QPushButton::clicked, this, [this] { BtnAnnulerClick(); });
}

OptionsDialogFrame::SampleForm OptionsDialogFrame::MakeSampleForm() {
    // The letter "A", centred, 80 pixels high.
    auto* sample = new QLabel(QStringLiteral("A"), this);
    sample->setObjectName(QStringLiteral("StaticText1"));
    sample->setAlignment(Qt::AlignCenter);
    sample->setAutoFillBackground(true);
    // A 120 by 120 square leaves a margin around the 80-pixel letter that ShowSample sets.
    sample->setFixedSize(120, 120);
    // Both widgets are already children of the dialog, but they are placed only later, by
    // FinishWithSample.
    return {sample, new QGroupBox(QStringLiteral("options"), this)};
}

// The sample and the group sit side by side, with the controls stacked in the group in the order
// given.
void OptionsDialogFrame::FinishWithSample(const SampleForm& form, std::initializer_list<QWidget*> controls) {
    auto* optionsLayout = new QVBoxLayout(form.options);
    for (QWidget* control : controls) optionsLayout->addWidget(control);
    auto* body = new QHBoxLayout;
    body->addWidget(form.sample);
    body->addWidget(form.options);
    Finish(body, "BtnOk", "BtnAnnuler");
}

QPushButton* OptionsDialogFrame::MakeButton(const char* name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    // Without this, a focused button would act as the default and Enter would press it.
    button->setAutoDefault(false);
    return button;
}

void OptionsDialogFrame::ShowSample(QLabel* sample, const QString& face, std::uint32_t background,
                                    std::uint32_t letter) {
    QFont font(face);
    font.setPixelSize(80);
    sample->setFont(font);
    // Starts from the label's current palette so that only the background and letter roles change;
    // the autoFillBackground set in MakeSampleForm makes the Window role actually paint.
    QPalette palette = sample->palette();
    palette.setColor(QPalette::Window, platform::ColourOfValue(background));
    palette.setColor(QPalette::WindowText, platform::ColourOfValue(letter));
    sample->setPalette(palette);
}

void OptionsDialogFrame::ChangeColour(std::uint32_t& colour) {
    // With no colour picker set, the colour stays as it is and nothing is redrawn.
    if (!pickers_.chooseColour) return;
    const std::optional<QColor> chosen = pickers_.chooseColour(this, platform::ColourOfValue(colour));
    // A cancelled dialog or an invalid colour leaves `colour` and the sample unchanged; only a
    // valid choice is stored and shown.
    if (!chosen || !chosen->isValid()) return;
    colour = platform::ValueOfColour(*chosen);
    Refresh();
}

void OptionsDialogFrame::Message(const QString& text) {
    if (pickers_.message) pickers_.message(this, text);
}

void OptionsDialogFrame::BtnAnnulerClick() { reject(); }
