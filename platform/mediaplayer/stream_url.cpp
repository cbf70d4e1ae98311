/*
 * Validates a media server address, builds an RTSP URL from it and a stream alias, and converts
 * UTF-16 to UTF-8. MediaServerUrl runs IsValidMediaServerAddress first, so an address reaches the
 * URL only after that check; the validator splits off any port and passes a plain host to
 * isHostName, which sends all-digit names to inet_pton.
 */
#include "platform/mediaplayer/stream_url.h"

#include <arpa/inet.h>

#include <cctype>
#include <cstdint>

namespace platform {

namespace {

// Empty counts as not digits, so an address ending in a bare ':' fails the port check.
bool isDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

bool isHostName(std::string_view host) {
    if (host.empty() || host.size() > 253) return false;
    if (host.back() == '.') host.remove_suffix(1);
    bool allNumeric = true;
    std::size_t labels = 0;
    for (std::size_t start = 0; start <= host.size();) {
        std::size_t end = host.find('.', start);
        if (end == std::string_view::npos) end = host.size();
        const std::string_view label = host.substr(start, end - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        for (char c : label)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
        allNumeric = allNumeric && isDigits(label);
        ++labels;
        start = end + 1;
    }
    if (!allNumeric) return true;
    // All digits: only a dotted IPv4 address.
    in_addr a{};
    return labels == 4 && inet_pton(AF_INET, std::string(host).c_str(), &a) == 1;
}

}  // namespace

bool IsValidMediaServerAddress(std::string_view address) {
    std::string_view host = address;
    std::string_view port;
    // Bracketed form: the text up to the first ']' must parse as IPv6, and after ']' only ":port"
    // may follow.
    if (!address.empty() && address.front() == '[') {
        const std::size_t close = address.find(']');
        if (close == std::string_view::npos) return false;
        const std::string inner(address.substr(1, close - 1));
        in6_addr a{};
        if (inet_pton(AF_INET6, inner.c_str(), &a) != 1) return false;
        const std::string_view after = address.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return false;
            port = after.substr(1);
            if (!isDigits(port)) return false;
        }
        host = {};
    } else {
        // The first ':' splits host from port, so an unbracketed IPv6 literal such as "::1" leaves
        // an empty host and fails.
        const std::size_t colon = address.find(':');
        if (colon != std::string_view::npos) {
            host = address.substr(0, colon);
            port = address.substr(colon + 1);
            if (!isDigits(port)) return false;
        }
        if (!isHostName(host)) return false;
    }
    if (!port.empty()) {
        // More than five digits is refused before stoi, which keeps the conversion in int range;
        // "0" and "65536" then fail the range test.
        if (port.size() > 5) return false;
        const int value = std::stoi(std::string(port));
        if (value < 1 || value > 65535) return false;
    }
    return true;
}

std::optional<std::string> MediaServerUrl(std::string_view address, std::string_view alias) {
    if (!IsValidMediaServerAddress(address) || alias.empty()) return std::nullopt;
    static const char* hex = "0123456789ABCDEF";
    std::string url = "rtsp://" + std::string(address) + "/";
    for (unsigned char c : alias) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            url += static_cast<char>(c);
        } else {
            // Any other byte, including each byte of a multibyte UTF-8 character, becomes %XX in
            // upper-case hex: a space (0x20) gives "%20".
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

std::string Utf8FromUtf16(std::u16string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t c = text[i];
        // A high surrogate followed by a low one combines: D83D DE00 gives 0x10000 + (0x3D << 10)
        // + 0x200 = 0x1F600, and the low unit is consumed.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A lone high or low surrogate becomes U+FFFD, which encodes as three bytes.
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace platform
