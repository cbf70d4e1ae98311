#include "viewer/network/client_statistics.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <locale>
#include <sstream>

LogClock LocalLogClock() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return LogClock{local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

void ClientStatistics::recordFrame(std::int32_t dataLength, std::int32_t number, std::int32_t lastTaken,
                                   std::int64_t startTime) {
    bytes += dataLength;
    // Frames numbered between the last taken and this one were written and overwritten.
    lost = static_cast<std::int32_t>(lost + (static_cast<std::int64_t>(number) - lastTaken - 1));
    ++received;
    // The first frame of a line starts the intervals: its own interval is 0.
    if (received == 1) lastStartTime = startTime;
    const auto d = static_cast<double>(startTime - lastStartTime);
    intervalSum += d;
    intervalSquareSum += d * d;
    lastStartTime = startTime;
}

void ClientStatistics::zero() {
    received = 0;
    processed = 0;
    lost = 0;
    bytes = 0;
    intervalSum = 0.0;
    intervalSquareSum = 0.0;
}

std::string LogFileName(const LogClock& now) {
    char name[32];
    std::snprintf(name, sizeof name, "Log%02d%02d%02d%02d.txt", now.month, now.day, now.hour, now.minute);
    return name;
}

std::string_view LogHeaderLine() {
    return "heure; débit (kB/s); freq image (Im/s);im traitees; im non traitees; jitter images (ms); \r\n";
}

std::string LogStatisticsLine(const ClientStatistics& s, const LogClock& now) {
    // n intervals between the frames taken; the first frame opens them.
    const double n = s.received > 1 ? s.received - 1 : s.received;
    double mean = 0.0;
    double variance = 0.0;
    if (n > 0) {
        mean = s.intervalSum / n;
        variance = s.intervalSquareSum / n - mean * mean;
    }
    // 100-ns units: 1e-4 ms, 1e-7 s.
    const double jitter = variance > 0 ? std::sqrt(variance) * 0.0001 : 0.0;
    const double span = s.intervalSum * 0.0000001;
    double rate = 0.0;
    double frameRate = 0.0;
    if (span > 0) {
        rate = static_cast<double>(s.bytes) / span / 1000.0;
        frameRate = s.processed / span;
    }
    // Numbers as a standard stream writes a double: six significant digits, a point.
    std::ostringstream line;
    line.imbue(std::locale::classic());
    line << now.hour << ':' << now.minute << ':' << now.second << " ; " << rate << " ; " << frameRate << " ; "
         << s.processed << " ; " << s.lost << " ; " << jitter << " ; \r\n";
    return line.str();
}
