/*
 * Tests for JFrequencemetre and JChrono driven by FakeCounter, whose count, millisecond reading
 * and failure flag are set by hand between calls. With highResolution false both meters go by the
 * millisecond reading instead of the count.
 */
#include "tests/viewer/measure/fake_counter.h"
#include "viewer/measure/JChrono.h"
#include "viewer/measure/JFrequencemetre.h"

#include <gtest/gtest.h>

TEST(JFrequencemetre, MillisecondTimerTwoTicks40msApart)
{
    FakeCounter clock;
    clock.highResolution = false;
    JFrequencemetre meter(clock);
    EXPECT_EQ(meter.tick(), 0.0f); // same reading as the start: no time passed
    clock.ms = 40;
    // 40 ms between readings gives 1000 / 40 = 25 per second; the smoothed rate is 0.9 × 0 + 0.1 ×
    // 25 = 2.5.
    EXPECT_FLOAT_EQ(meter.tick(), 25.0f);
    EXPECT_FLOAT_EQ(meter.getRate(), 2.5f);
    // Within the same reading: rate 0 and the smoothed rate decays by 0.9.
    EXPECT_EQ(meter.tick(), 0.0f);
    EXPECT_FLOAT_EQ(meter.getRate(), 2.25f);
}

TEST(JFrequencemetre, FirstTickMeasuresFromZero)
{
    FakeCounter clock;
    clock.count = 2'000'000'000; // two seconds of a nanosecond counter
    JFrequencemetre meter(clock);
    // No reading comes before this tick, so the interval is 2 s from zero: 0.5 per second,
    // smoothed to 0.1 × 0.5 = 0.05.
    EXPECT_FLOAT_EQ(meter.tick(), 0.5f);
    EXPECT_FLOAT_EQ(meter.getRate(), 0.05f);
}

TEST(JFrequencemetre, FailedQueryCountsAsNoTime)
{
    FakeCounter clock;
    JFrequencemetre meter(clock);
    clock.count = 100'000'000;
    meter.tick();
    clock.readFails = true;
    clock.count = 150'000'000;
    EXPECT_EQ(meter.tick(), 0.0f);
    // The last count stayed at 100 ms: the next interval is 200 ms.
    clock.readFails = false;
    clock.count = 300'000'000;
    // The interval runs from the last good count: 300 − 100 = 200 ms, so 5 per second.
    EXPECT_FLOAT_EQ(meter.tick(), 5.0f);
}

TEST(JFrequencemetre, MillisecondTimerAcrossItsWrap)
{
    FakeCounter clock;
    clock.highResolution = false;
    clock.ms = 0xFFFFFFF0u;
    JFrequencemetre meter(clock);
    meter.tick();
    // Unsigned subtraction across the wrap: 16 ms up to 2^32 plus 24 ms after it gives 40 ms.
    clock.ms = 0x18u; // 40 ms later
    EXPECT_FLOAT_EQ(meter.tick(), 25.0f);
}

TEST(JChrono, ElapsedMicroseconds)
{
    const struct {
        bool highResolution;
        std::int64_t frequency;
        std::int64_t startCount, stopCount;
        std::uint32_t startMs, stopMs;
        std::int32_t expected;
    } cases[] = {
        {true, 1'000'000'000, 1000, 1000 + 1'500'000, 0, 0, 1500},
        {true, 1'000'000'000, 1000, 1000 + 5'000'000'000, 0, 0, 5'000'000}, // beyond 2^32 ticks
        {true, 3'000'000, 0, 7, 0, 0, 2},                                   // 2.33 us truncated
        {false, 0, 0, 0, 100, 140, 40'000},
        {false, 0, 0, 0, 0xFFFFFFFFu, 9u, 10'000},                          // across the timer's wrap
    };
    for (const auto& c : cases) {
        FakeCounter clock;
        clock.highResolution = c.highResolution;
        clock.countsPerSecond = c.frequency;
        JChrono chrono(clock);
        clock.count = c.startCount;
        clock.ms = c.startMs;
        EXPECT_EQ(chrono.start(), 0);
        clock.count = c.stopCount;
        clock.ms = c.stopMs;
        // Worked case: 7 counts at 3,000,000 per second are 2.33 µs, truncated to 2.
        EXPECT_EQ(chrono.elapsed(), c.expected) << "stop " << c.stopCount << " / " << c.stopMs;
    }
}

TEST(JChrono, FailedQueryKeepsTheStoredCount)
{
    FakeCounter clock;
    JChrono chrono(clock);
    clock.count = 4'000'000;
    chrono.start();
    clock.readFails = true;
    chrono.start(); // the start count stays at 4 ms
    clock.readFails = false;
    clock.count = 7'000'000;
    // The failed start left 4 ms, so 7 − 4 = 3 ms, reported as 3000 µs.
    EXPECT_EQ(chrono.elapsed(), 3000);
}

TEST(JChrono, VeryLongIntervalStopsAtTheLargestValue)
{
    FakeCounter clock;
    clock.countsPerSecond = 1000;
    JChrono chrono(clock);
    chrono.start();
    clock.count = 10'000'000; // 10,000 s
    // 10,000 s is 10^10 µs, past the int32 range, so the result is clamped to its largest value.
    EXPECT_EQ(chrono.elapsed(), 0x7FFFFFFF);
}
