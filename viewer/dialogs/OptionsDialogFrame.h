// The frame the four options dialogs share. Each dialog edits a working copy of its settings
// block; OK copies it back, Cancel and Escape close without.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>

#include "viewer/dialogs/FormDialog.h"
#include "viewer/dialogs/OptionPickers.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLayout;
class QPushButton;

class OptionsDialogFrame : public FormDialog {
    Q_OBJECT

public:
    // Copies the working copy back into the block (after reading the controls, where a dialog
    // has editable ones) and closes.
    virtual void BtnOkClick() = 0;
    // Closes without copying.
    void BtnAnnulerClick();

protected:
    OptionsDialogFrame(const char* name, const QString& caption, OptionPickers pickers, QWidget* parent);

    // Ends a dialog's construction: the OK and Cancel buttons of those names under `body`, and
    // their handlers.
    void Finish(QLayout* body, const char* okName, const char* cancelName);

    // The dialogs with a sample: the sample, and beside it the group "options" whose controls
    // the dialog makes; FinishWithSample stacks them in the group, OK "BtnOk" and Cancel
    // "BtnAnnuler" under both.
    struct SampleForm {
        QLabel* sample;
        QGroupBox* options;
    };
    SampleForm MakeSampleForm();
    void FinishWithSample(const SampleForm& form, std::initializer_list<QWidget*> controls);

    // A button that Enter does not press of its own accord.
    static QPushButton* MakeButton(const char* name, const QString& caption, QWidget* parent);
    static void ShowSample(QLabel* sample, const QString& face, std::uint32_t background, std::uint32_t letter);

    // The colour dialog preset with `colour`; a confirmed choice goes into `colour` and shows.
    void ChangeColour(std::uint32_t& colour);
    // Shows the working copy in the sample and the controls, where a dialog has a sample.
    virtual void Refresh() {}
    void Message(const QString& text);
    const OptionPickers& Pickers() const { return pickers_; }

private:
    OptionPickers pickers_;
};

// An options dialog on a working copy of a settings block.
template <class Block>
class OptionsDialogOn : public OptionsDialogFrame {
public:
    void BtnOkClick() override { Keep(); }

protected:
    OptionsDialogOn(Block* block, const char* name, const QString& caption, OptionPickers pickers, QWidget* parent)
        : OptionsDialogFrame(name, caption, std::move(pickers), parent), block_(block), working_(*block) {}

    // Copies the working copy back into the block and closes.
    void Keep() {
        *block_ = working_;
        accept();
    }

    Block* block_;
    Block working_;
};

// The show operation that the settings take for a dialog on a block: the dialog on the block,
// centred on `parent`, shown modally, deleted when it closes.
template <class Dialog, class Block>
std::function<void(Block&)> OptionsDialogShowerOf(QWidget* parent, OptionPickers pickers) {
    return [parent, pickers = std::move(pickers)](Block& block) {
        Dialog dialog(&block, pickers, parent);
        dialog.exec();
    };
}

// The letter of the colour and navigator options' samples.
inline constexpr const char* kSampleFace = "Arial";
