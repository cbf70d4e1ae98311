#include "include/ov/frame.h"
#include "viewer/measure/JHisto.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Frame {
    int width;
    int height;
    std::int64_t step;
    std::vector<std::uint8_t> bytes;
};

// A frame of width x height pixels whose pixel bytes take values from the generator and whose
// filler bytes hold 255.
template <class F>
Frame makeFrame(int width, int height, F value)
{
    Frame f{width, height, ov::frameRowStep(width), {}};
    f.bytes.assign(static_cast<std::size_t>(f.step * height), 255);
    std::int64_t n = 0;
    for (int y = 0; y < height; ++y)
        for (int i = 0; i < 3 * width; ++i)
            f.bytes[static_cast<std::size_t>(y * f.step + i)] = value(n++);
    return f;
}

JHisto statistics(const Frame& f)
{
    JHisto h;
    h.compute(f.bytes.data(), f.step, 0, 0, f.width, f.height);
    h.computeStatistics();
    return h;
}

} // namespace

TEST(JHisto, AllZeroFrame)
{
    // Width 2: 6 pixel bytes and 2 filler bytes of 255 per row, which must not count.
    const JHisto h = statistics(makeFrame(2, 3, [](std::int64_t) { return std::uint8_t{0}; }));
    EXPECT_EQ(h.sampleCount, 18);
    EXPECT_FLOAT_EQ(h.histogram()[0], 1.0f);
    EXPECT_EQ(h.histogram()[255], 0.0f);
    EXPECT_EQ(h.mean, 0.0f);
    EXPECT_EQ(h.standardDeviation, 0.0f);
    EXPECT_EQ(h.median, 0);
    EXPECT_EQ(h.minimum, 0);
    EXPECT_EQ(h.maximum, 0);
    EXPECT_EQ(h.lowPoint, 0);
    EXPECT_EQ(h.highPoint, 0);
    EXPECT_EQ(h.darkBackground, 0);
}

TEST(JHisto, All255Frame)
{
    const JHisto h = statistics(makeFrame(3, 2, [](std::int64_t) { return std::uint8_t{255}; }));
    EXPECT_FLOAT_EQ(h.mean, 255.0f);
    EXPECT_EQ(h.median, 255);
    EXPECT_EQ(h.minimum, 255);
    EXPECT_EQ(h.maximum, 255);
    EXPECT_EQ(h.lowPoint, 255);
    EXPECT_EQ(h.highPoint, 255);
    EXPECT_EQ(h.darkBackground, 0);
}

TEST(JHisto, HalfBlackHalfWhite)
{
    const JHisto h = statistics(makeFrame(2, 2, [](std::int64_t n) { return std::uint8_t(n % 2 ? 255 : 0); }));
    EXPECT_FLOAT_EQ(h.mean, 127.5f);
    EXPECT_FLOAT_EQ(h.standardDeviation, 127.5f);
    EXPECT_EQ(h.median, 0);
    EXPECT_EQ(h.lowPoint, 0);
    EXPECT_EQ(h.highPoint, 255);
    EXPECT_EQ(h.minimum, 0);
    EXPECT_EQ(h.maximum, 255);
    EXPECT_EQ(h.darkBackground, 0);
}

TEST(JHisto, TailPointsAndDarkBackground)
{
    // 600 bytes, six of them (1 %, past the 0.5 % tail) at the minority value.
    const struct {
        std::uint8_t minority, majority;
        int low, high;
        std::uint8_t dark;
    } cases[] = {{200, 10, 10, 200, 1}, {10, 100, 10, 100, 0}};
    for (const auto& c : cases) {
        const JHisto h = statistics(
            makeFrame(10, 20, [&](std::int64_t n) { return n % 100 == 0 ? c.minority : c.majority; }));
        EXPECT_EQ(h.lowPoint, c.low);
        EXPECT_EQ(h.highPoint, c.high);
        EXPECT_EQ(h.darkBackground, c.dark);
        EXPECT_EQ(h.median, c.majority);
    }
}

TEST(JHisto, PointsFallOnTheBinWhereTheCountReachesTheirShare)
{
    // Each row lists how many bytes hold which value, in ascending order of value. The shares
    // hit 0.5 or 0.005 exactly at a bin boundary, where summed float shares miss by a rounding.
    struct Run {
        int count;
        std::uint8_t value;
    };
    const struct {
        int width, height;
        std::vector<Run> runs;
        int median, low, high;
    } cases[] = {
        // 1/12 + 5/12 is 0.5: the median is 20, the bin where the sum reaches 0.5.
        {2, 2, {{1, 10}, {5, 20}, {6, 30}}, 20, 10, 30},
        // 3 of 600 bytes below 100 are 0.5 % exactly, not more: the low point is 100.
        {10, 20, {{1, 0}, {2, 1}, {597, 100}}, 100, 100, 100},
        // One byte more, and the low tail ends at 1.
        {10, 20, {{1, 0}, {3, 1}, {596, 100}}, 100, 1, 100},
        // The same at the top end.
        {10, 20, {{597, 100}, {2, 254}, {1, 255}}, 100, 100, 100},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> values;
        for (const Run& run : c.runs)
            values.insert(values.end(), static_cast<std::size_t>(run.count), run.value);
        ASSERT_EQ(values.size(), static_cast<std::size_t>(3 * c.width * c.height));
        const JHisto h = statistics(
            makeFrame(c.width, c.height, [&](std::int64_t n) { return values[static_cast<std::size_t>(n)]; }));
        EXPECT_EQ(h.median, c.median) << values.size() << " bytes, first run " << c.runs[0].count;
        EXPECT_EQ(h.lowPoint, c.low) << values.size() << " bytes, first run " << c.runs[0].count;
        EXPECT_EQ(h.highPoint, c.high) << values.size() << " bytes, first run " << c.runs[0].count;
    }
}

TEST(JHisto, RectangleInsideTheFrame)
{
    // Pixels are 100 inside the rectangle x 1..2, y 1..2 and 0 elsewhere.
    Frame f = makeFrame(4, 4, [](std::int64_t) { return std::uint8_t{0}; });
    for (int y = 1; y < 3; ++y)
        for (int i = 3; i < 9; ++i)
            f.bytes[static_cast<std::size_t>(y * f.step + i)] = 100;
    JHisto h;
    h.compute(f.bytes.data(), f.step, 1, 1, 2, 2);
    h.computeStatistics();
    EXPECT_EQ(h.sampleCount, 12);
    EXPECT_FLOAT_EQ(h.share, 1.0f / 12.0f);
    EXPECT_FLOAT_EQ(h.mean, 100.0f);
    EXPECT_EQ(h.minimum, 100);
}

TEST(JHisto, FrameSampleCountIsThreeBytesAPixel)
{
    const Frame f = makeFrame(720, 576, [](std::int64_t n) { return static_cast<std::uint8_t>(n); });
    JHisto h;
    h.compute(f.bytes.data(), f.step, 0, 0, 720, 576);
    EXPECT_EQ(h.sampleCount, 3 * 720 * 576);
    float total = 0.0f;
    for (int i = 0; i < 256; ++i)
        total += h.histogram()[i];
    EXPECT_NEAR(total, 1.0f, 1e-5f);
}

TEST(JHisto, BinsKeepCountingBeyond2To24Samples)
{
    // 17,203,200 bytes of one value: a float accumulator would stop at 16,777,216.
    const Frame f = makeFrame(4096, 1400, [](std::int64_t n) { return std::uint8_t(n % 3 ? 50 : 60); });
    JHisto h;
    h.compute(f.bytes.data(), f.step, 0, 0, f.width, f.height);
    EXPECT_FLOAT_EQ(h.histogram()[50], 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(h.histogram()[60], 1.0f / 3.0f);
}

TEST(JHisto, EmptyFrameGivesZeroStatistics)
{
    const Frame full = makeFrame(2, 2, [](std::int64_t) { return std::uint8_t{200}; });
    JHisto h;
    h.compute(full.bytes.data(), full.step, 0, 0, 2, 2);
    h.computeStatistics();
    ASSERT_EQ(h.minimum, 200);
    h.compute(full.bytes.data(), full.step, 0, 0, 0, 2);
    h.computeStatistics();
    EXPECT_EQ(h.sampleCount, 0);
    EXPECT_EQ(h.mean, 0.0f);
    EXPECT_EQ(h.median, 0);
    EXPECT_EQ(h.minimum, 0);
    EXPECT_EQ(h.maximum, 0);
    EXPECT_EQ(h.lowPoint, 0);
    EXPECT_EQ(h.highPoint, 0);
    EXPECT_EQ(h.darkBackground, 0);
}

TEST(JHisto, WithoutItsBlockComputesNothing)
{
    const Frame f = makeFrame(2, 2, [](std::int64_t) { return std::uint8_t{7}; });
    JHisto h;
    h.freeHistogram();
    EXPECT_EQ(h.histogram(), nullptr);
    h.compute(f.bytes.data(), f.step, 0, 0, 2, 2);
    h.computeStatistics();
    EXPECT_EQ(h.sampleCount, 0);
    EXPECT_EQ(h.mean, 0.0f);
}
