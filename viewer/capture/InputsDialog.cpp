/*
 * Lists the device's inputs in a combo box and preselects the one whose device index equals
 * current. It maps the chosen row back to that device index through its stored copy of the list.
 */
#include "viewer/capture/InputsDialog.h"

#include "viewer/capture/device_dialog_layout.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

InputsDialog::InputsDialog(const QString& deviceName, std::vector<platform::capture::DeviceInput> inputs,
                           int current, QWidget* parent)
    : QDialog(parent)
    , inputs_(std::move(inputs))
    , list_(new QComboBox)
{
    setWindowTitle(deviceName);
    list_->setObjectName(QStringLiteral("inputs"));
    for (const auto& input : inputs_) {
        list_->addItem(QString::fromStdString(input.name));
        // Rows follow the order of inputs_, so row i stands for inputs_[i].
        if (input.index == current)
            list_->setCurrentIndex(list_->count() - 1);
    }
    auto* form = new QFormLayout;
    form->addRow(tr("Input"), list_);
    LayOutDeviceDialog(this, form);
}

int InputsDialog::input() const
{
    const int row = list_->currentIndex();
    // Gives -1 when no row is chosen, as with an empty list.
    return row >= 0 && row < static_cast<int>(inputs_.size()) ? inputs_[static_cast<std::size_t>(row)].index : -1;
}
