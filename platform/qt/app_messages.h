// Application messages of the program. The message numbers WM_APP+100 .. WM_APP+109
// ("include/ov/app_messages.h") are kept as event types, so a message is an event of that type
// posted to any object of the main thread.
#pragma once

#include "include/ov/app_messages.h"

#include <QEvent>
#include <QtGlobal>

class QObject;

namespace platform {

using ov::kFirstAppMessage;
using ov::kLastAppMessage;
using ov::kWmApp;

// Messages that are not posted by the program but reach its hook.
constexpr int kWmKeyDown = 0x0100;
constexpr int kWmPowerBroadcast = 0x0218;
constexpr int kPbtPowerStatusChange = 10;

// Virtual key codes of the four arrows.
constexpr int kVkLeft = 37;
constexpr int kVkUp = 38;
constexpr int kVkRight = 39;
constexpr int kVkDown = 40;
// Virtual key codes of the function keys F6 to F8.
constexpr int kVkF6 = 0x75;
constexpr int kVkF7 = 0x76;
constexpr int kVkF8 = 0x77;

// Event type that carries the power broadcast; above the application messages.
constexpr QEvent::Type kPowerBroadcastEvent = static_cast<QEvent::Type>(kWmApp + 0x0218);

static_assert(kFirstAppMessage > QEvent::User && kPowerBroadcastEvent < QEvent::MaxUser);

inline bool IsAppMessage(int type) { return type >= kFirstAppMessage && type <= kLastAppMessage; }

// The power broadcast with its event code.
class PowerBroadcastEvent : public QEvent {
public:
    explicit PowerBroadcastEvent(int powerEvent) : QEvent(kPowerBroadcastEvent), powerEvent_(powerEvent) {}
    int powerEvent() const { return powerEvent_; }

private:
    int powerEvent_;
};

// Posts an application message to receiver (the application object when null). Safe from any
// thread; the receiver must live in the main thread for the hook to see it.
void PostAppMessage(QObject* receiver, int message);

}  // namespace platform
