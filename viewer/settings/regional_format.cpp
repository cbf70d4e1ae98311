/*
 * Converts real numbers between double and text that uses the user's decimal separator.
 * OvUserDecimalSeparator reads that separator from the environment's LC_NUMERIC. OvFormatReal
 * writes with std::to_chars and swaps each '.' for the separator. OvParseReal swaps the separator
 * back to '.' before std::from_chars. Neither conversion depends on the C locale.
 */
#include "viewer/settings/regional_format.h"

#include <charconv>
#include <langinfo.h>
#include <locale.h>

std::string OvUserDecimalSeparator() {
    // An empty name takes LC_NUMERIC from the environment; if that locale cannot be made, the
    // result is ".".
    locale_t user = ::newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (user == static_cast<locale_t>(nullptr)) return ".";
    const char* radix = ::nl_langinfo_l(RADIXCHAR, user);
    std::string separator = radix != nullptr && radix[0] != '\0' ? radix : ".";
    ::freelocale(user);
    return separator;
}

std::string OvFormatReal(double value, std::string_view separator) {
    char buffer[64];
    // Precision 15 in general format is printf's "%.15g", without depending on the C locale.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::general, 15);
    std::string text;
    // to_chars writes no terminator, so the copy stops at result.ptr. For example, 2.5 with ","
    // gives "2,5"; "1e+20" has no '.' and is unchanged.
    for (const char* p = buffer; p != result.ptr; ++p) {
        if (*p == '.') text.append(separator);
        else text.push_back(*p);
    }
    return text;
}

std::optional<double> OvParseReal(std::string_view text, std::string_view separator) {
    if (separator.empty()) separator = ".";
    std::string plain;
    if (separator == ".") {
        plain = text;
    } else {
        // With a separator other than ".", a '.' is refused, so "2.5" fails for ",". Only the
        // first separator is replaced: "1,2,3" becomes "1.2,3", which from_chars does not read
        // whole.
        if (text.find('.') != std::string_view::npos) return std::nullopt;
        const auto at = text.find(separator);
        if (at == std::string_view::npos) {
            plain = text;
        } else {
            plain.append(text.substr(0, at)).append(".").append(text.substr(at + separator.size()));
        }
    }
    std::string_view digits = plain;
    // from_chars refuses a leading '+', so one is dropped. "+-5", "++5" and a lone "+" keep it and
    // fail.
    if (digits.size() > 1 && digits[0] == '+' && digits[1] != '-' && digits[1] != '+') {
        digits.remove_prefix(1);
    }
    if (digits.empty()) return std::nullopt;
    double value = 0.0;
    const auto result =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::general);
    // Trailing text such as "2.5x", or a value out of range, gives nullopt.
    if (result.ec != std::errc() || result.ptr != digits.data() + digits.size()) return std::nullopt;
    return value;
}
