// The device's inputs (camera, composite, S-video, ...): the one to capture from.
#pragma once

#include "platform/capture/capture_device.h"

#include <QDialog>

#include <vector>

class QComboBox;

class InputsDialog : public QDialog {
    Q_OBJECT
public:
    InputsDialog(const QString& deviceName, std::vector<platform::capture::DeviceInput> inputs, int current,
                 QWidget* parent = nullptr);
    // The device's index of the chosen input.
    int input() const;
    QComboBox* inputs() const { return list_; }

private:
    std::vector<platform::capture::DeviceInput> inputs_;
    QComboBox* list_;
};
