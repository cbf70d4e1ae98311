// The address of a live source on a media server: rtsp://<server>/<alias>.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// True for a host name, an IPv4 address or a bracketed IPv6 address ("[::1]"), each with an
// optional ":port" (1 to 65535). Nothing else: no user part, no path, no spaces.
bool IsValidMediaServerAddress(std::string_view address);

// "rtsp://<address>/<alias>" with the alias percent-encoded (every byte but the unreserved
// letters, digits and "-._~"); nothing when the address is not valid or the alias is empty.
std::optional<std::string> MediaServerUrl(std::string_view address, std::string_view alias);

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf8FromUtf16(std::u16string_view text);

}  // namespace platform
