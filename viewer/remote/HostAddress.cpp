/*
 * Asks the system for the host name and resolves it to its first IPv4 address in text form.
 */
#include "viewer/remote/HostAddress.h"

#include <arpa/inet.h>
#include <climits>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

std::optional<std::string> LocalHostName() {
    char name[HOST_NAME_MAX + 1] = {};
    // One byte is held back and the buffer starts zeroed, so the name stays terminated even when
    // truncated.
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return std::nullopt;
    return std::string(name);
}

std::optional<std::string> FirstIPv4Address(const std::string& hostName) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(hostName.c_str(), nullptr, &hints, &list) != 0 || list == nullptr) return std::nullopt;
    std::optional<std::string> address;
    // Stops at the first entry that converts; the list is freed on every path past a successful
    // lookup.
    for (const addrinfo* entry = list; entry != nullptr && !address; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET || entry->ai_addr == nullptr) continue;
        sockaddr_in in{};
        std::memcpy(&in, entry->ai_addr, sizeof in);
        char text[INET_ADDRSTRLEN] = {};
        if (::inet_ntop(AF_INET, &in.sin_addr, text, sizeof text) != nullptr) address = text;
    }
    ::freeaddrinfo(list);
    return address;
}
