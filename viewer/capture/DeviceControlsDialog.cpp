/*
 * Shows one slider and one number field per device control, kept in step with each other. fields_
 * holds the number fields in the same order as controls_, which is what changedValues and
 * restoreDefaults index by. The values at opening are the reference for what counts as changed.
 */
#include "viewer/capture/DeviceControlsDialog.h"

#include "viewer/capture/device_dialog_layout.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

DeviceControlsDialog::DeviceControlsDialog(const QString& deviceName,
                                           std::vector<platform::capture::DeviceControl> controls, QWidget* parent)
    : QDialog(parent)
    , controls_(std::move(controls))
{
    setWindowTitle(deviceName);
    auto* form = new QFormLayout;
    for (const auto& c : controls_) {
        auto* slider = new QSlider(Qt::Horizontal);
        auto* field = new QSpinBox;
        // This name is what valueField looks up.
        field->setObjectName(QStringLiteral("control_") + QString::fromStdString(c.id));
        // The ranges are set before the values, or a value would be clamped to the widgets'
        // default ranges (0 to 99).
        slider->setRange(c.minimum, c.maximum);
        field->setRange(c.minimum, c.maximum);
        slider->setSingleStep(c.step);
        field->setSingleStep(c.step);
        slider->setValue(c.value);
        field->setValue(c.value);
        // The two-way link does not loop: setValue with the value already held emits no signal.
        connect(slider, &QSlider::valueChanged, field, &QSpinBox::setValue);
        connect(field, &QSpinBox::valueChanged, slider, &QSlider::setValue);
        auto* row = new QHBoxLayout;
        row->addWidget(slider, 1);
        row->addWidget(field);
        form->addRow(QString::fromStdString(c.name), row);
        fields_.push_back(field);
    }
    // Adds the Restore Defaults button to the layout's button box; it is connected just below.
    QDialogButtonBox* buttons = LayOutDeviceDialog(this, form, QDialogButtonBox::RestoreDefaults);
    connect(buttons->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, this,
            &DeviceControlsDialog::restoreDefaults);
}

std::vector<std::pair<std::string, int>> DeviceControlsDialog::changedValues() const
{
    std::vector<std::pair<std::string, int>> changed;
    // Compares with the value at opening, so a control moved and then moved back is not reported.
    for (std::size_t i = 0; i < controls_.size(); ++i)
        if (fields_[i]->value() != controls_[i].value)
            changed.emplace_back(controls_[i].id, fields_[i]->value());
    return changed;
}

QSpinBox* DeviceControlsDialog::valueField(const std::string& id) const
{
    // findChild searches all descendants and returns null for an id with no field.
    return findChild<QSpinBox*>(QStringLiteral("control_") + QString::fromStdString(id));
}

void DeviceControlsDialog::restoreDefaults()
{
    // The sliders follow through the connections; changedValues then lists every control whose
    // default differs from its value at opening.
    for (std::size_t i = 0; i < controls_.size(); ++i)
        fields_[i]->setValue(controls_[i].defaultValue);
}
