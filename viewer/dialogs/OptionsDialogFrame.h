// The frame the four options dialogs share: a modal, fixed-size dialog that stays on top,
// centred on the main window, whose keys reach the form before its controls. Each dialog edits
// a working copy of its settings block; OK copies it back, Cancel and Escape close without.
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>

#include "viewer/dialogs/OptionPickers.h"

class QCheckBox;
class QLabel;
class QLayout;
class QPushButton;

class OptionsDialogFrame : public QDialog {
    Q_OBJECT

public:
    // Copies the working copy back into the block (after reading the controls, where a dialog
    // has editable ones) and closes.
    virtual void BtnOkClick() = 0;
    // Closes without copying.
    void BtnAnnulerClick();
    // True when the key was taken: Escape closes as Cancel does.
    bool FormKeyDown(int key);

protected:
    OptionsDialogFrame(const char* name, const QString& caption, OptionPickers pickers, QWidget* parent);

    // Ends a dialog's construction: the OK and Cancel buttons under `body`, their handlers, and
    // every control's keys shown to the form first.
    void Finish(QLayout* body, QPushButton* ok, QPushButton* cancel);

    // A button that Enter does not press of its own accord.
    static QPushButton* MakeButton(const char* name, const QString& caption, QWidget* parent);
    // The sample: the letter "A", centred, 80 pixels high.
    static QLabel* MakeSample(QWidget* parent);
    static void ShowSample(QLabel* sample, const QString& face, std::uint32_t background, std::uint32_t letter);

    // The colour dialog preset with `colour`; true when the user confirmed and `colour` took the
    // choice.
    bool PickColour(std::uint32_t& colour);
    void Message(const QString& text);
    const OptionPickers& Pickers() const { return pickers_; }

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    OptionPickers pickers_;
};

// The letter of the colour and navigator options' samples.
inline constexpr const char* kSampleFace = "Arial";
