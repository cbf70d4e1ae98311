#include "viewer/dialogs/OptionsDialogFrame.h"

#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

#include "platform/qt/colour_value.h"

OptionsDialogFrame::OptionsDialogFrame(const char* name, const QString& caption, OptionPickers pickers, QWidget* parent)
    : QDialog(parent), pickers_(std::move(pickers)) {
    setObjectName(QLatin1String(name));
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
}

void OptionsDialogFrame::Finish(QLayout* body, QPushButton* ok, QPushButton* cancel) {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addLayout(buttons);
    // Fixed size: the size its contents ask for, never resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ok, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(cancel, &QPushButton::clicked, this, [this] { BtnAnnulerClick(); });
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

QPushButton* OptionsDialogFrame::MakeButton(const char* name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

QLabel* OptionsDialogFrame::MakeSample(QWidget* parent) {
    auto* sample = new QLabel(QStringLiteral("A"), parent);
    sample->setObjectName(QStringLiteral("StaticText1"));
    sample->setAlignment(Qt::AlignCenter);
    sample->setAutoFillBackground(true);
    sample->setFixedSize(120, 120);
    return sample;
}

void OptionsDialogFrame::ShowSample(QLabel* sample, const QString& face, std::uint32_t background,
                                    std::uint32_t letter) {
    QFont font(face);
    font.setPixelSize(80);
    sample->setFont(font);
    QPalette palette = sample->palette();
    palette.setColor(QPalette::Window, platform::ColourOfValue(background));
    palette.setColor(QPalette::WindowText, platform::ColourOfValue(letter));
    sample->setPalette(palette);
}

bool OptionsDialogFrame::PickColour(std::uint32_t& colour) {
    if (!pickers_.chooseColour) return false;
    const std::optional<QColor> chosen = pickers_.chooseColour(this, platform::ColourOfValue(colour));
    if (!chosen || !chosen->isValid()) return false;
    colour = platform::ValueOfColour(*chosen);
    return true;
}

void OptionsDialogFrame::Message(const QString& text) {
    if (pickers_.message) pickers_.message(this, text);
}

void OptionsDialogFrame::BtnAnnulerClick() { reject(); }

bool OptionsDialogFrame::FormKeyDown(int key) {
    if (key != Qt::Key_Escape) return false;
    BtnAnnulerClick();
    return true;
}

void OptionsDialogFrame::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (QWidget* owner = parentWidget()) {
        QRect frame = frameGeometry();
        frame.moveCenter(owner->window()->frameGeometry().center());
        move(frame.topLeft());
    }
}

void OptionsDialogFrame::keyPressEvent(QKeyEvent* event) {
    if (FormKeyDown(event->key())) return;
    QDialog::keyPressEvent(event);
}

bool OptionsDialogFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && FormKeyDown(static_cast<QKeyEvent*>(event)->key())) return true;
    return QDialog::eventFilter(watched, event);
}
