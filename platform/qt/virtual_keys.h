// Key codes of the program: the virtual-key numbers of the platform it was designed on, taken
// from the window toolkit's key events, and the physical digit keys of the main block.
#pragma once

#include "platform/qt/app_messages.h"

class QKeyEvent;

namespace platform {

// The arrows kVkLeft .. kVkDown are in app_messages.h.
constexpr int kVkBack = 8;
constexpr int kVkReturn = 13;
constexpr int kVkEscape = 27;
constexpr int kVkSpace = 32;
constexpr int kVk0 = 48;    // '0' .. '9' are 48 .. 57
constexpr int kVkA = 65;    // 'A' .. 'Z' are 65 .. 90
constexpr int kVkF1 = 112;  // F1 .. F24 are 112 .. 135

// The virtual key of a key event by the key it types (letters as capitals, both Enter keys as
// Return); 0 for a key the program has no code for.
int VirtualKey(const QKeyEvent& event);

// The digit 0 .. 9 printed on the key's place in the row above the letters, whatever the
// keyboard layout makes it type (Shift+1 types "!" on one layout and "1" on another); -1 for
// any other key. Under X11 and Wayland the event's native scan code is the XKB key code, which
// is the kernel's input code + 8 for every keymap in use (evdev and the older xfree86 keymaps
// agree on the main block): the digits 1 .. 9 and 0 are the codes 10 .. 19. On a platform that
// gives no scan code (the offscreen platform of the tests) the typed key stands in.
int PhysicalDigit(const QKeyEvent& event);

}  // namespace platform
