// The device's sizes and, for the chosen size, its rates. The choice is handed back on OK.
#pragma once

#include "platform/capture/capture_device.h"

#include <QDialog>

#include <vector>

class QComboBox;

class VideoFormatDialog : public QDialog {
    Q_OBJECT
public:
    VideoFormatDialog(const QString& deviceName, std::vector<platform::capture::StreamCapability> capabilities,
                      const platform::capture::StreamFormat& current, QWidget* parent = nullptr);
    // Index of the chosen capability, -1 when none.
    int capability() const;
    // The chosen rate; unknown when the size lists none.
    platform::capture::FrameRate rate() const;

    QComboBox* sizes() const { return sizes_; }
    QComboBox* rates() const { return rates_; }

private:
    void fillRates(const platform::capture::FrameRate& keep);
    std::vector<platform::capture::StreamCapability> capabilities_;
    QComboBox* sizes_;
    QComboBox* rates_;
};
