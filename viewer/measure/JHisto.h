// Histogram of the bytes of a frame and its statistics, read by the statistics window.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

class JHisto {
public:
    JHisto();

    // Fills the bins from the rectangle x, y, width, height of a 24-bit buffer (rows at step).
    void compute(const std::uint8_t* buffer, std::int64_t step, int x, int y, int width, int height);
    void computeStatistics();
    void freeHistogram();

    // Shares of the samples per byte value, summing to 1 after a fill of a non-empty rectangle.
    const float* histogram() const { return histogram_.get(); }

    float share = 0.0f;
    std::int64_t sampleCount = 0;
    float mean = 0.0f;
    float standardDeviation = 0.0f;
    std::int32_t median = 0;
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    float tailShare = 0.005f;
    std::int32_t lowPoint = 0;
    std::int32_t highPoint = 0;
    std::uint8_t darkBackground = 0;

private:
    std::unique_ptr<float[]> histogram_;
    // Samples per byte value of the last fill; the searches run on these, so that rounding of
    // the shares never moves a point by a bin.
    std::array<std::uint64_t, 256> counts_{};
};
