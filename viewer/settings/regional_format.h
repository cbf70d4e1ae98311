// Real numbers in the settings file use the decimal separator of the user's regional settings
// (the LC_NUMERIC of the environment), not the C locale.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The user's decimal separator; "." when the environment names no usable locale.
std::string OvUserDecimalSeparator();

// General format, at most 15 significant digits, no trailing zeros: 1.0 gives "1".
std::string OvFormatReal(double value, std::string_view separator);

// The whole text must convert, with `separator` as the decimal separator; nullopt otherwise.
std::optional<double> OvParseReal(std::string_view text, std::string_view separator);
