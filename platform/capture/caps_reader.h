// Reading a device's sizes and rates out of the caps it announces. Internal to the capture
// stand-in.
#pragma once

#include "platform/capture/capture_device.h"

#include <vector>

typedef struct _GstCaps GstCaps;

namespace platform::capture {

// One capability per media type, raw format and size, in the order the caps list them; sizes
// given as ranges count by their largest value, rates fastest first. Media types other than
// raw video and JPEG, and memory other than system memory, are passed over.
std::vector<StreamCapability> capabilitiesFromCaps(const GstCaps* caps);

}  // namespace platform::capture
