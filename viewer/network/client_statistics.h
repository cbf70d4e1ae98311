// The network client's statistics of the frames it takes, and the lines of its statistics log
// "LogMMDDhhmm.txt": one header line, then one line a minute. Free of the window toolkit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The local time as the log reads it.
struct LogClock {
    int month = 1;  // 1 to 12
    int day = 1;    // 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The local time now.
LogClock LocalLogClock();

// What the client counted since the last log line. Times in 100-ns units.
struct ClientStatistics {
    std::int32_t received = 0;   // frames taken
    std::int32_t processed = 0;  // frames the main window processed, whatever their source
    std::int32_t lost = 0;       // frames written to the shared memory but never taken
    std::int64_t bytes = 0;      // 64-bit: a minute of a full-HD stream passes 2^31 bytes
    double intervalSum = 0.0;
    double intervalSquareSum = 0.0;
    std::int64_t lastStartTime = 0;  // kept across lines

    // A frame taken: `number` after `lastTaken`, `dataLength` bytes, starting at `startTime`.
    void recordFrame(std::int32_t dataLength, std::int32_t number, std::int32_t lastTaken, std::int64_t startTime);
    // Counts back to zero after a line; the last start time stays.
    void zero();
};

// "Log%02d%02d%02d%02d.txt" of month, day, hour and minute, with no folder.
std::string LogFileName(const LogClock& now);

// The first line of a log file, line end included.
std::string_view LogHeaderLine();

// One statistics line for `now`, line end included: time, rate in kilobytes (1000 bytes) per
// second of stream time, frame rate, processed and lost frames, jitter of the frame intervals
// in milliseconds.
std::string LogStatisticsLine(const ClientStatistics& statistics, const LogClock& now);
