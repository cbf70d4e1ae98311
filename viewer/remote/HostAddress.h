// The local host's name and its first IPv4 address, as the informational commands report them.
#pragma once

#include <optional>
#include <string>

// The local host name; nothing when the system cannot give it.
std::optional<std::string> LocalHostName();

// The first IPv4 address of a host name in dotted notation; nothing when it has none.
std::optional<std::string> FirstIPv4Address(const std::string& hostName);
