// The frame every dialog of the viewer shares: modal, fixed size, stays on top, centred on the
// window of its parent when shown; its keys reach the form before its controls.
#pragma once

#include <QDialog>
#include <QString>

#include <initializer_list>

class QLayout;
class QPushButton;

class FormDialog : public QDialog {
    Q_OBJECT

public:
    // True when the key was taken: Escape closes the dialog as Cancel does.
    bool FormKeyDown(int key);

protected:
    FormDialog(const char* name, const QString& caption, QWidget* parent);

    // Ends a dialog's construction: `body` above the row of `buttons` on the right, at the size
    // its contents ask for and never resized by the user; and every control's keys shown to the
    // form first.
    void LayOut(QLayout* body, std::initializer_list<QPushButton*> buttons);
    // A message to the user: a modal message box owned by the dialog, so that it shows above a
    // dialog that stays on top.
    void ShowMessageBox(const QString& text);

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
