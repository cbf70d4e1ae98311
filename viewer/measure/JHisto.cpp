#include "viewer/measure/JHisto.h"

#include <array>
#include <cmath>
#include <new>

JHisto::JHisto()
    : histogram_(new (std::nothrow) float[256]())
{
}

void JHisto::freeHistogram()
{
    histogram_.reset();
}

void JHisto::compute(const std::uint8_t* buffer, std::int64_t step, int x, int y, int width, int height)
{
    if (!histogram_)
        return;
    // Integer counts: a float bin stops counting at 2^24 samples.
    counts_.fill(0);
    sampleCount = (width > 0 && height > 0) ? 3 * std::int64_t{width} * height : 0;
    if (sampleCount > 0 && buffer != nullptr) {
        for (std::int64_t row = y; row < std::int64_t{y} + height; ++row) {
            const std::uint8_t* p = buffer + row * step + 3 * std::int64_t{x};
            const std::uint8_t* end = p + 3 * std::int64_t{width};
            for (; p != end; ++p)
                ++counts_[*p];
        }
    } else {
        sampleCount = 0;
    }
    share = sampleCount > 0 ? static_cast<float>(1.0 / static_cast<double>(sampleCount)) : 0.0f;
    for (std::size_t i = 0; i < 256; ++i)
        histogram_[i] = sampleCount > 0
                            ? static_cast<float>(static_cast<double>(counts_[i]) / static_cast<double>(sampleCount))
                            : 0.0f;
}

void JHisto::computeStatistics()
{
    if (!histogram_)
        return;
    const float* h = histogram_.get();
    mean = 0.0f;
    standardDeviation = 0.0f;
    median = minimum = maximum = lowPoint = highPoint = 0;
    darkBackground = 0;
    if (sampleCount <= 0)
        return;

    double m = 0.0;
    for (int i = 0; i < 256; ++i)
        m += i * static_cast<double>(h[i]);
    double variance = 0.0;
    for (int i = 0; i < 256; ++i)
        variance += (i - m) * (i - m) * static_cast<double>(h[i]);
    mean = static_cast<float>(m);
    standardDeviation = static_cast<float>(std::sqrt(variance));

    // Each search stops at the last bin, and compares whole counts: summed float shares can
    // fall short of 0.5 or pass 0.005 by a rounding.
    const auto total = static_cast<std::uint64_t>(sampleCount);
    // The sum reaches 0.5 where 2 * cum >= total.
    const std::uint64_t half = (total + 1) / 2;
    std::uint64_t cum = 0;
    for (int i = 0; i < 256; ++i) {
        cum += counts_[static_cast<std::size_t>(i)];
        median = i;
        if (cum >= half)
            break;
    }

    minimum = 255;
    for (int i = 0; i < 256; ++i)
        if (counts_[static_cast<std::size_t>(i)] > 0) {
            minimum = i;
            break;
        }
    maximum = 0;
    for (int i = 255; i >= 0; --i)
        if (counts_[static_cast<std::size_t>(i)] > 0) {
            maximum = i;
            break;
        }

    // A tail ends at the bin where more than 0.5 % (tailShare) of the samples lie at or beyond
    // it: cum > total / 200, for whole numbers cum > floor(total / 200).
    const std::uint64_t tail = total / 200;
    cum = 0;
    for (int i = 0; i < 256; ++i) {
        cum += counts_[static_cast<std::size_t>(i)];
        lowPoint = i;
        if (cum > tail)
            break;
    }
    cum = 0;
    for (int i = 255; i >= 0; --i) {
        cum += counts_[static_cast<std::size_t>(i)];
        highPoint = i;
        if (cum > tail)
            break;
    }

    darkBackground = (lowPoint + highPoint) * 0.5 > static_cast<double>(mean) ? 1 : 0;
}
