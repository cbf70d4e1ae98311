// A main window for pipeline tests: settings without a file, a hand-set clock, failure messages
// collected instead of shown, and the start-up sequence already run.
#pragma once

#include "include/ov/frame.h"
#include "tests/viewer/measure/fake_counter.h"
#include "viewer/mainwindow/TFMain.h"
#include "viewer/settings/OvSettings.h"

#include <QCoreApplication>
#include <QStringList>

#include <memory>

class PipelineWindow : public TFMain {
public:
    using TFMain::TFMain;
    QStringList errors;

protected:
    void fAfficherErreur(const QString& text) override { errors << text; }
};

struct PipelineFixture {
    TOvSettings settings{std::string()};
    FakeCounter clock;
    std::unique_ptr<PipelineWindow> window;

    PipelineFixture()
    {
        settings.files.firstLaunch = false;
        window = std::make_unique<PipelineWindow>(settings, clock);
        // Let the start-up sequence run, then start each test from a known state.
        QCoreApplication::processEvents();
        window->source.statusProg = 0;
        window->source.modeSource = 0;
        window->source.onMains = 1;
        window->adjustments.iScenario = 0;
        window->errors.clear();
    }

    // Frame-rate meter ticks so far: the only counter reads while the status bar is hidden.
    int ticks() const { return clock.reads; }
};

// Fills a frame of the Frame layout with value(x, y, channel) in its pixel bytes.
template <class F>
void fillFrame(std::uint8_t* frame, int width, int height, F value)
{
    const std::int64_t step = ov::frameRowStep(width);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                frame[y * step + 3 * x + c] = value(x, y, c);
}
