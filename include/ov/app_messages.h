// Application message numbers of the viewer (WM_APP + 100 .. WM_APP + 109). Producers on any
// thread post them; the main window's hook handles them. Toolkit-free so that non-window code
// (capture, network client, remote commands) can name them.
#pragma once

namespace ov {

inline constexpr int kWmApp = 32768;

inline constexpr int kMsgFrame = kWmApp + 100;        // a new frame is ready: process and paint it
inline constexpr int kMsgPower = kWmApp + 101;        // the power status changed
inline constexpr int kMsgMaximise = kWmApp + 102;     // maximise the main window
inline constexpr int kMsgRepaint = kWmApp + 103;      // repaint only
inline constexpr int kMsgRecolour = kWmApp + 104;     // colour options changed
inline constexpr int kMsgCaptureSize = kWmApp + 105;  // the capture size was read: re-size the buffers
inline constexpr int kMsgControls = kWmApp + 106;     // expert options closed: apply the controls
inline constexpr int kMsgStartUp = kWmApp + 107;      // start-up, posted by the main window to itself
inline constexpr int kMsgNothing = kWmApp + 108;      // reserved, no action
inline constexpr int kMsgStopNetwork = kWmApp + 109;  // the network source failed: stop it

inline constexpr int kFirstAppMessage = kMsgFrame;
inline constexpr int kLastAppMessage = kMsgStopNetwork;

}  // namespace ov
