// Comparing a received frame with the test media server's scene: the scene redrawn as the
// viewer holds it (bottom-up rows at the frame row step) and the mean difference of the pixels.
#pragma once

#include "include/ov/frame.h"
#include "tools/testscene/TestScene.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace ovtest {

// The scene frame `n`: bottom-up rows at the frame row step.
inline std::vector<std::uint8_t> BottomUpScene(int width, int height, std::int64_t n) {
    const std::int64_t step = ov::frameRowStep(width);
    std::vector<std::uint8_t> topDown(static_cast<std::size_t>(step * height));
    testscene::DrawTestScene(topDown.data(), width, height, step, n);
    std::vector<std::uint8_t> out(topDown.size());
    for (int y = 0; y < height; ++y)
        std::memcpy(out.data() + y * step, topDown.data() + (height - 1 - y) * step, static_cast<std::size_t>(step));
    return out;
}

// Mean absolute difference over the pixels of two frames at the frame row step (padding left out).
inline double MeanDifference(const std::uint8_t* a, const std::uint8_t* b, int width, int height) {
    const std::int64_t step = ov::frameRowStep(width);
    std::int64_t sum = 0;
    for (int y = 0; y < height; ++y)
        for (int i = 0; i < 3 * width; ++i) sum += std::abs(a[y * step + i] - b[y * step + i]);
    return static_cast<double>(sum) / (3.0 * width * height);
}

// The smallest difference to any frame of the scene's cycle.
inline double BestSceneMatch(const std::uint8_t* pixels, int width, int height) {
    double best = 1e9;
    for (std::int64_t n = 0; n < testscene::TestScenePeriod(width, height) && best > 0; ++n)
        best = std::min(best, MeanDifference(pixels, BottomUpScene(width, height, n).data(), width, height));
    return best;
}

}  // namespace ovtest
