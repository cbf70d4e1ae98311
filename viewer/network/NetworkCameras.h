// The network cameras of the current room: one table for the whole program, filled from the
// room file and read by the network client whenever it starts a camera.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "viewer/settings/OvFixedText.h"

inline constexpr std::size_t kNetworkCameraCount = 4;
// The network client takes at most this many bytes of an alias or an address; the fields are
// wider so that a longer word of a room file is cut rather than overflowing.
inline constexpr std::size_t kNetworkTextUsable = 31;

// One camera of a room.
struct NetworkCameraRow {
    OvFixedText<40> alias;    // live alias of the camera on the media server
    OvFixedText<40> address;  // host name or IP address, optionally ":port"
    std::int32_t multicast = 0;  // non-zero: RTP multicast, else TCP
    std::int32_t visible = 0;    // greater than 0: the camera's source-menu entry is shown

    friend bool operator==(const NetworkCameraRow&, const NetworkCameraRow&) = default;
};

using NetworkCameraTable = std::array<NetworkCameraRow, kNetworkCameraCount>;

// The program's one table; all texts empty and all numbers 0 at start. Main thread only.
NetworkCameraTable& NetworkCameras();
