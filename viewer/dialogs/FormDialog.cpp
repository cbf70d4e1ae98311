/*
 * Builds the modal frame the viewer's dialogs derive from. The constructor sets its window flags,
 * and LayOut finishes a subclass's construction and hooks an event filter on each child.
 * keyPressEvent and eventFilter both route keys through FormKeyDown, so Escape cancels whether the
 * dialog itself or one of its controls has focus. showEvent recentres the dialog on its parent's
 * window each time it appears.
 */
#include "viewer/dialogs/FormDialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

FormDialog::FormDialog(const char* name, const QString& caption, QWidget* parent) : QDialog(parent) {
    setObjectName(QLatin1String(name));
    setWindowTitle(caption);
    // CustomizeWindowHint with only the title and close hints leaves the frame without minimise or
    // maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
}

bool FormDialog::FormKeyDown(int key) {
    if (key != Qt::Key_Escape) return false;
    reject();
    return true;
}

void FormDialog::LayOut(QLayout* body, std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* button : buttons) row->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addLayout(row);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Only the children that exist at this call get the filter; a control created afterwards sees
    // its keys before the form does.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

void FormDialog::ShowMessageBox(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text, QMessageBox::Ok, this);
    box.exec();
}

void FormDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (QWidget* owner = parentWidget()) {
        QRect frame = frameGeometry();
        // Centred on the parent's top-level window rather than on the parent widget, so a dialog
        // opened from a nested control still sits over the whole window.
        frame.moveCenter(owner->window()->frameGeometry().center());
        move(frame.topLeft());
    }
}

void FormDialog::keyPressEvent(QKeyEvent* event) {
    if (FormKeyDown(event->key())) return;
    QDialog::keyPressEvent(event);
}

bool FormDialog::eventFilter(QObject* watched, QEvent* event) {
    // Returning true swallows Escape so the focused control never receives it; every other key
    // passes on to the normal handling.
    if (event->type() == QEvent::KeyPress && FormKeyDown(static_cast<QKeyEvent*>(event)->key())) return true;
    return QDialog::eventFilter(watched, event);
}
