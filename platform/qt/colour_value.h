// Windows colour values (0x00BBGGRR), as the settings file stores colours, at the toolkit's
// boundary: the settings keep the value, the windows and dialogs convert where they paint or ask.
#pragma once

#include <QColor>

#include <cstdint>

namespace platform {

// The colour of a value: red in the low byte, then green, then blue; the top byte (a palette
// flag on Windows) is not a colour and is ignored.
inline QColor ColourOfValue(std::uint32_t value) {
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

// The value of a colour, with a top byte of 0; a colour given in another model (HSV, CMYK) is
// taken as its RGB equivalent.
inline std::uint32_t ValueOfColour(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return static_cast<std::uint32_t>(rgb.red()) | (static_cast<std::uint32_t>(rgb.green()) << 8) |
           (static_cast<std::uint32_t>(rgb.blue()) << 16);
}

}  // namespace platform
