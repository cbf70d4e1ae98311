// The statistics window on the frame path: the histogram and statistics of a frame, then the
// window's refresh and its next paint, against the histogram and statistics alone. The window
// may add little to what the histogram costs.
#include <QApplication>
#include <QCoreApplication>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/ratio.h"
#include "include/ov/frame.h"
#include "viewer/measure/JHisto.h"
#include "viewer/windows/TFStats.h"

namespace {

// The one application object the window needs, on the offscreen platform unless chosen.
void EnsureApplication() {
    if (QCoreApplication::instance() != nullptr) return;
    static int argc = 1;
    static char name[] = "ov_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static auto* app = new QApplication(argc, argv);  // kept to the end of the process
    (void)app;
}

// A frame with a spread of byte values, so that every statistic walks its bins.
std::vector<std::uint8_t> Frame(int width, int height) {
    const std::int64_t step = ov::frameRowStep(width);
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(step * height));
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<std::uint8_t>((i * 7 + i / 997) & 0xFF);
    return rows;
}

void RegisterSize(int width, int height) {
    const std::string label = std::to_string(width) + "x" + std::to_string(height);
    ovbench::RegisterPair(
        "statistics/window " + label,
        [width, height](benchmark::State& state) {
            EnsureApplication();
            const std::vector<std::uint8_t> frame = Frame(width, height);
            JHisto histo;
            TFStats stats;
            stats.setShown(true);
            for (auto _ : state) {
                histo.compute(frame.data(), ov::frameRowStep(width), 0, 0, width, height);
                histo.computeStatistics();
                stats.refresh(histo);
                // The paint the refresh asked for, as the event loop runs it before the next frame.
                QCoreApplication::processEvents();
            }
        },
        [width, height](benchmark::State& state) {
            const std::vector<std::uint8_t> frame = Frame(width, height);
            JHisto histo;
            for (auto _ : state) {
                histo.compute(frame.data(), ov::frameRowStep(width), 0, 0, width, height);
                histo.computeStatistics();
                benchmark::DoNotOptimize(histo.mean);
            }
        });
}

const bool registered = [] {
    RegisterSize(720, 576);
    RegisterSize(1920, 1080);
    return true;
}();

}  // namespace
