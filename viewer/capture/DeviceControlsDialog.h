// The device's own settings (brightness, contrast, ... as the device offers them): one slider
// and one number per control. The values are handed back on OK.
#pragma once

#include "platform/capture/capture_device.h"

#include <QDialog>

#include <utility>
#include <vector>

class QSpinBox;

class DeviceControlsDialog : public QDialog {
    Q_OBJECT
public:
    DeviceControlsDialog(const QString& deviceName, std::vector<platform::capture::DeviceControl> controls,
                         QWidget* parent = nullptr);
    // The controls whose value the user changed: (id, new value).
    std::vector<std::pair<std::string, int>> changedValues() const;
    // The number field of a control, named "control_" followed by its id.
    QSpinBox* valueField(const std::string& id) const;

private:
    void restoreDefaults();
    std::vector<platform::capture::DeviceControl> controls_;
    std::vector<QSpinBox*> fields_;
};
