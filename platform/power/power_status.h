// Power status of the machine, read from the kernel's power-supply class.
#pragma once

#include <string>

namespace platform {

// AC line status as the program uses it.
constexpr int kAcOffline = 0;    // on battery
constexpr int kAcOnline = 1;     // on mains
constexpr int kAcUnknown = 255;  // not reported

// Reads the supplies under root (normally /sys/class/power_supply): any external supply
// online gives kAcOnline; external supplies all offline, or a discharging battery without
// any external supply listed, give kAcOffline; nothing conclusive gives kAcUnknown.
int ReadAcLineStatus(const std::string& root = "/sys/class/power_supply");

}  // namespace platform
