// The synthetic scene of the test media server: a green board with lines of large and small
// text and a red mark that moves along the bottom. Drawn in code, the same for a given size and
// frame number, so tests can redraw what the server sent and compare pixels.
#pragma once

#include <cstdint>

namespace testscene {

// Number of frames after which the scene repeats.
std::int64_t TestScenePeriod(int width, int height);

// Draws frame `frame` into `pixels`: 3 bytes a pixel in the order blue, green, red, rows
// top-down `step` bytes apart (step >= 3 * width). The row padding is left alone.
void DrawTestScene(std::uint8_t* pixels, int width, int height, std::int64_t step, std::int64_t frame);

}  // namespace testscene
