// Watches the power status and posts the power broadcast (power status change) to the
// application when the AC line status changes. The kernel's power-supply class is polled.
#pragma once

#include <QObject>
#include <QTimer>
#include <string>

namespace platform {

class PowerWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollMilliseconds = 5000;

    explicit PowerWatcher(QObject* parent = nullptr, std::string root = "/sys/class/power_supply");

    // One poll: posts the broadcast when the status differs from the last one read.
    void Poll();
    int LastStatus() const { return last_; }

private:
    std::string root_;
    int last_;
    QTimer timer_;
};

}  // namespace platform
