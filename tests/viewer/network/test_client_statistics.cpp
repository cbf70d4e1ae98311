// The network client's statistics and log lines: the counts of taken frames, the file name, the
// header, and statistics lines computed by hand.
#include "viewer/network/client_statistics.h"

#include <gtest/gtest.h>

#include <locale>
#include <stdexcept>
#include <string>

namespace {

TEST(ClientStatistics, FramesTakenAddTheirBytesTheirGapsAndTheirIntervals) {
    ClientStatistics s;
    // Taken numbers 5, 6 and 9 after 4: 0, 0 and 2 frames lost.
    s.recordFrame(100, 5, 4, 1000);
    EXPECT_EQ(s.lost, 0);
    EXPECT_EQ(s.intervalSum, 0.0);  // the first frame opens the intervals
    s.recordFrame(100, 6, 5, 1400);
    EXPECT_EQ(s.lost, 0);
    s.recordFrame(100, 9, 6, 2000);
    EXPECT_EQ(s.lost, 2);
    EXPECT_EQ(s.received, 3);
    EXPECT_EQ(s.bytes, 300);
    EXPECT_EQ(s.intervalSum, 1000.0);
    EXPECT_EQ(s.intervalSquareSum, 400.0 * 400.0 + 600.0 * 600.0);
    EXPECT_EQ(s.lastStartTime, 2000);

    s.zero();
    EXPECT_EQ(s.received, 0);
    EXPECT_EQ(s.lost, 0);
    EXPECT_EQ(s.bytes, 0);
    EXPECT_EQ(s.intervalSum, 0.0);
    EXPECT_EQ(s.lastStartTime, 2000);  // kept, but the next line's first frame starts anew
    s.recordFrame(100, 10, 9, 90000);
    EXPECT_EQ(s.intervalSum, 0.0);
}

TEST(ClientStatistics, ByteCountPassesTwoGigabytesWithoutWrapping) {
    ClientStatistics s;
    for (int i = 1; i <= 400; ++i) s.recordFrame(8'294'400, i, i - 1, i * 400000LL);  // 3840 x 720 frames
    EXPECT_EQ(s.bytes, 400LL * 8'294'400);
}

TEST(ClientLog, FileNameHasMonthDayHourMinuteOnTwoDigits) {
    EXPECT_EQ(LogFileName(LogClock{3, 14, 15, 9, 59}), "Log03141509.txt");
    EXPECT_EQ(LogFileName(LogClock{12, 1, 0, 0, 0}), "Log12010000.txt");
}

TEST(ClientLog, HeaderLineIsWrittenAsIs) {
    EXPECT_EQ(LogHeaderLine(),
              "heure; débit (kB/s); freq image (Im/s);im traitees; im non traitees; jitter images (ms); \r\n");
}

TEST(ClientLog, StatisticsLinesOfHandComputedMinutes) {
    // Four full-HD frames numbered 1, 2, 4, 5 starting at 0, 40, 80 and 130 ms: three intervals
    // of 40, 40 and 50 ms, mean 43.333 ms, standard deviation sqrt(2.2222e9) x 1e-4 = 4.71405 ms;
    // span 0.13 s; 4 x 6220800 bytes / 0.13 s = 191409 kB/s; 3 processed / 0.13 s = 23.0769.
    ClientStatistics minute;
    const std::int64_t starts[] = {0, 400000, 800000, 1300000};
    const std::int32_t numbers[] = {1, 2, 4, 5};
    std::int32_t last = 0;
    for (int i = 0; i < 4; ++i) {
        minute.recordFrame(6'220'800, numbers[i], last, starts[i]);
        last = numbers[i];
    }
    minute.processed = 3;

    ClientStatistics single;  // one frame: no interval, so every rate is 0
    single.recordFrame(1000, 7, 6, 5'000'000);
    single.processed = 1;

    ClientStatistics idle;  // nothing taken; counts as they stand
    idle.processed = 12;
    idle.lost = 3;

    ClientStatistics large;  // more than 2^31 bytes, written as a stream writes a large double
    large.bytes = 3'000'000'000LL;
    large.intervalSum = 1'300'000.0;
    large.processed = 1'234'567;

    const struct {
        const char* name;
        const ClientStatistics& statistics;
        LogClock clock;
        const char* line;
    } cases[] = {
        {"minute", minute, {3, 14, 15, 9, 7}, "15:9:7 ; 191409 ; 23.0769 ; 3 ; 1 ; 4.71405 ; \r\n"},
        {"single frame", single, {3, 14, 0, 0, 0}, "0:0:0 ; 0 ; 0 ; 1 ; 0 ; 0 ; \r\n"},
        {"idle", idle, {1, 1, 23, 59, 59}, "23:59:59 ; 0 ; 0 ; 12 ; 3 ; 0 ; \r\n"},
        {"large", large, {1, 1, 10, 0, 5}, "10:0:5 ; 2.30769e+07 ; 9.49667e+06 ; 1234567 ; 0 ; 0 ; \r\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(LogStatisticsLine(c.statistics, c.clock), c.line) << c.name;
}

TEST(ClientLog, NumbersKeepTheirPointUnderAFrenchLocale) {
    std::locale french;
    try {
        french = std::locale("fr_FR.UTF-8");
    } catch (const std::runtime_error&) {
        GTEST_SKIP() << "no fr_FR.UTF-8 locale";
    }
    const std::locale before = std::locale::global(french);
    ClientStatistics s;
    s.bytes = 1000;
    s.intervalSum = 1'300'000.0;
    s.processed = 4;
    const std::string line = LogStatisticsLine(s, LogClock{1, 1, 8, 30, 0});
    std::locale::global(before);
    EXPECT_EQ(line, "8:30:0 ; 7.69231 ; 30.7692 ; 4 ; 0 ; 0 ; \r\n");
}

}  // namespace
