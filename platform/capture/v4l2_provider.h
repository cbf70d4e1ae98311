// The machine's V4L2 video capture devices, listed through GStreamer's device monitor and
// opened as V4L2 devices for their controls, inputs and standards.
#pragma once

#include "platform/capture/capture_device.h"

#include <memory>

namespace platform::capture {

std::unique_ptr<DeviceProvider> makeV4l2Provider();

// The V4L2 devices, followed by the test device when kTestCameraVariable is set to anything
// but "" or "0".
std::unique_ptr<DeviceProvider> makeSystemProvider();

}  // namespace platform::capture
