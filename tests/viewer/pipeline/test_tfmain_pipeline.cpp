/*
 * Drives TFMain's per-frame handler fMessageImage through the fixture's PipelineWindow and checks
 * each step. A frame is taken from a still image, the camera buffer or the source bitmap, sized
 * with fChangerTaille or fImageParDefaut, processed by mode or plug-in, and rendered into the
 * display bitmap. The tests also check the program state statusProg, captions, processing time and
 * histogram. ticks() rises by one for each frame processed, which lets tests tell processed frames
 * from skipped ones.
 */
#include "include/ov/frame.h"
#include "tests/viewer/pipeline/pipeline_window.h"

#include "viewer/pipeline/rendu.h"

#include <QApplication>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// Joins gtest's fixture to PipelineFixture, which supplies window, settings, clock, ticks and
// fillFrame.
class Pipeline : public ::testing::Test, public PipelineFixture {
};

// Position-encoded image: blue x, green y, red x + y.
std::uint8_t positionByte(int x, int y, int c)
{
    // Large coordinates wrap modulo 256, but the tests compare with this same function, so the
    // wrap does no harm.
    return static_cast<std::uint8_t>(c == 0 ? x : c == 1 ? y : x + y);
}

void loadImage(TFMain& w, int width, int height)
{
    // An ASSERT failing here returns only from loadImage, and the test goes on. modeSource 1 marks
    // a still image as the source.
    ASSERT_TRUE(w.sourceBitmap.setSize(width, height));
    fillFrame(w.sourceBitmap.bits(), width, height, positionByte);
    w.modeSource = 1;
}

// Plug-in processing functions record their calls here.
struct PluginCall {
    int calls = 0;
    std::int32_t srcStep = 0, dstStep = 0, width = 0, height = 0, option = 0, level = 0;
};
// The record is shared across tests; PluginModes resets it before counting calls.
PluginCall pluginCall;

// Writes srcStep * height bytes, filler included, and reports success with 0.
std::int32_t invertingPlugin(const unsigned char* src, std::int32_t srcStep, unsigned char* dst, std::int32_t dstStep,
                             std::int32_t width, std::int32_t height, std::int32_t option, std::int32_t level)
{
    // The call count carries over and every other field is replaced on each call.
    pluginCall = {pluginCall.calls + 1, srcStep, dstStep, width, height, option, level};
    for (std::int64_t i = 0; i < std::int64_t{srcStep} * height; ++i)
        dst[i] = static_cast<unsigned char>(255 - src[i]);
    return 0;
}

std::int32_t throwingPlugin(const unsigned char*, std::int32_t, unsigned char*, std::int32_t, std::int32_t,
                            std::int32_t, std::int32_t, std::int32_t)
{
    // Lets a test check what fMessageImage leaves behind when processing throws.
    throw std::runtime_error("plug-in failure");
}

} // namespace

TEST_F(Pipeline, DefaultFrame)
{
    PipelineWindow& w = *window;
    loadImage(w, 5, 5);
    w.fMessageImage();
    w.zoom = 2.0f;
    // fImageParDefaut must override the loaded 5 x 5 image and the zoom of 2. It sets a black 720
    // x 576 frame, buffers of tailleBuffer(720, 576), a full-frame region centred at 360, 288,
    // zoom 1, and a camera buffer of 1,440,000 bytes.
    w.fImageParDefaut();
    EXPECT_EQ(w.frameWidth, 720);
    EXPECT_EQ(w.frameHeight, 576);
    EXPECT_EQ(w.processingBufferSize, 1'246'320);
    EXPECT_NE(w.inputBuffer, nullptr);
    EXPECT_NE(w.outputBuffer, nullptr);
    EXPECT_EQ(w.sourceBitmap.width(), 720);
    EXPECT_EQ(w.displayBitmap.height(), 576);
    EXPECT_EQ(w.roi.right, 720);
    EXPECT_EQ(w.roi.bottom, 576);
    EXPECT_EQ(w.roiCentreX, 360);
    EXPECT_EQ(w.roiCentreY, 288);
    EXPECT_EQ(w.roiHalfWidth, 360);
    EXPECT_EQ(w.roiHalfHeight, 288);
    EXPECT_EQ(w.cameraBuffer.capacity(), 1'440'000);
    EXPECT_EQ(w.zoom, 1.0f);
    EXPECT_EQ(w.roi.left, 0);
    EXPECT_EQ(w.roi.top, 0);
    for (const TBitmap24* bitmap : {&w.sourceBitmap, &w.displayBitmap})
        for (std::int64_t i = 0; i < bitmap->byteCount(); ++i)
            ASSERT_EQ(bitmap->bits()[i], 0);
    EXPECT_FALSE(w.backBuffer.empty());
    EXPECT_EQ(w.backBuffer.bits()[0], 0);
}

TEST_F(Pipeline, StillImageOf721x400)
{
    PipelineWindow& w = *window;
    w.zoom = 3.0f;
    w.roiCentreX = 10;
    // The 721 x 400 size gives row step 2164 and a rotated bitmap with its sides swapped. The zoom
    // returns to 1, and the half width is 721 / 2 truncated to 360, which also replaces the centre
    // of 10.
    ASSERT_TRUE(w.fChangerTaille(721, 400));
    EXPECT_EQ(w.processingBufferSize, 867'764);
    EXPECT_EQ(w.displayBitmap.rowStep(), 2164);
    EXPECT_EQ(w.rotatedBitmap.width(), 400);
    EXPECT_EQ(w.rotatedBitmap.height(), 721);
    EXPECT_EQ(w.zoom, 1.0f);
    EXPECT_EQ(w.roiHalfWidth, 360);
    EXPECT_EQ(w.roiHalfHeight, 200);
    EXPECT_EQ(w.roiCentreX, 360);
    EXPECT_EQ(w.roiCentreY, 200);

    // The same size reached through a frame of a still image.
    ASSERT_TRUE(w.fChangerTaille(8, 8));
    w.zoom = 3.0f;
    loadImage(w, 721, 400);
    w.fMessageImage();
    EXPECT_EQ(w.frameWidth, 721);
    EXPECT_EQ(w.frameHeight, 400);
    EXPECT_EQ(w.processingBufferSize, 867'764);
    EXPECT_EQ(w.zoom, 1.0f);
    // Raw image, identity table: the picture reaches the display bitmap unchanged, row by row.
    for (int y : {0, 1, 399})
        for (int x : {0, 1, 720})
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(w.displayBitmap.row(y)[3 * x + c], positionByte(x, y, c)) << x << "," << y;
    EXPECT_TRUE(w.errors.isEmpty());
}

TEST_F(Pipeline, RenderingPrecedence)
{
    PipelineWindow& w = *window;
    loadImage(w, 2, 1);
    w.sourceBitmap.row(0)[0] = 10; // first pixel blue 10, green 20, red 30
    w.sourceBitmap.row(0)[1] = 20;
    w.sourceBitmap.row(0)[2] = 30;
    // The first pixel's grey is (10 + 40 + 30) >> 2 = 20, so the false-colour rows expect palette
    // entry 20 built from this background and the lines colour.
    settings.falseColours.background = 0x00112233;
    const struct {
        std::uint8_t couleur, faussesCouleurs, inversion;
        std::uint8_t blue, green, red;
    } cases[] = {
        {1, 0, 0, 10, 20, 30},
        {1, 0, 1, 245, 235, 225},
        {0, 0, 0, 20, 20, 20},
        {0, 0, 1, 235, 235, 235},
        {1, 1, 0, 0, 0, 0}, // false colours win over colour
        {0, 1, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        w.couleur = c.couleur;
        w.faussesCouleurs = c.faussesCouleurs;
        w.inversion = c.inversion;
        // The table is rebuilt after each change, since the negative lives in the table.
        w.fConstruireTable();
        w.fMessageImage();
        std::uint8_t expected[3] = {c.blue, c.green, c.red};
        if (c.faussesCouleurs) {
            std::uint8_t palette[768];
            construirePalette(palette, settings.falseColours.background, settings.falseColours.lines);
            for (int i = 0; i < 3; ++i)
                expected[i] = palette[3 * 20 + i];
        }
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(w.displayBitmap.row(0)[i], expected[i])
                << "couleur " << int{c.couleur} << " fausses " << int{c.faussesCouleurs} << " byte " << i;
    }
}

TEST_F(Pipeline, LevelReturnsTo50AfterAModeChange)
{
    PipelineWindow& w = *window;
    // Plug-in modes start at 6: mode 6 runs plugins[0], here the inverting function.
    w.plugins.push_back(PluginEntry{"a", nullptr, &invertingPlugin});
    loadImage(w, 4, 4);
    w.fMessageImage(); // mode 0 processed
    w.param = 80;
    w.fMessageImage();
    EXPECT_EQ(w.param, 80) << "same mode";
    w.iScenario = 6;
    // A level set after the mode change but before the frame is still reset. The reset therefore
    // happens when a frame of a different mode is processed.
    w.param = 80; // set after the change, before the frame
    w.fMessageImage();
    EXPECT_EQ(w.param, 50);
    EXPECT_EQ(pluginCall.level, 50);
    w.param = 70;
    w.iScenario = 0;
    // The mode is back to the one last processed before any frame came, so the level set to 70
    // stays.
    w.iScenario = 6; // changed and back before any frame
    w.fMessageImage();
    EXPECT_EQ(w.param, 70);
    EXPECT_EQ(pluginCall.level, 70);
}

TEST_F(Pipeline, FirstFrameTakesTheModeWithoutResettingTheLevel)
{
    PipelineWindow& w = *window;
    w.iScenario = 2;
    w.param = 90;
    w.modeSource = 0;
    // With modeSource 0 nothing is acquired, so the mode is not yet recorded.
    w.fMessageImage(); // nothing acquired: no processing yet
    EXPECT_FALSE(w.scenarioSeen);
    loadImage(w, 4, 4);
    // The first processed frame records mode 2 but keeps level 90, since there is no earlier mode
    // for it to differ from.
    w.fMessageImage();
    EXPECT_EQ(w.param, 90);
    EXPECT_EQ(w.processedScenario, 2);
}

TEST_F(Pipeline, PluginModes)
{
    PipelineWindow& w = *window;
    w.plugins.push_back(PluginEntry{"without", nullptr, nullptr});
    w.plugins.push_back(PluginEntry{"inverting", nullptr, &invertingPlugin});
    loadImage(w, 5, 3);
    pluginCall = {};
    w.iScenario = 7;
    // Mode 7 selects the second entry. It gets row step 16 for width 5 in both buffers, and option
    // -1.
    w.fMessageImage();
    EXPECT_EQ(pluginCall.calls, 1);
    EXPECT_EQ(pluginCall.srcStep, 16);
    EXPECT_EQ(pluginCall.dstStep, 16);
    EXPECT_EQ(pluginCall.width, 5);
    EXPECT_EQ(pluginCall.height, 3);
    EXPECT_EQ(pluginCall.option, -1);
    // Byte 6 is the blue of pixel 2 in row 0, which positionByte sets to 2.
    EXPECT_EQ(w.outputBuffer[3 * 2], 255 - 2);
    // Without a processing function, or outside the list: the output keeps its content.
    for (std::int32_t mode : {6, 8, 200}) {
        w.iScenario = mode;
        w.fMessageImage();
        EXPECT_EQ(pluginCall.calls, 1) << "mode " << mode;
        EXPECT_EQ(w.outputBuffer[3 * 2], 255 - 2) << "mode " << mode;
    }
}

TEST_F(Pipeline, UndefinedSourceRendersTheOldOutputAgain)
{
    PipelineWindow& w = *window;
    w.outputBuffer[0] = 100;
    w.outputBuffer[5] = 7;
    w.inversion = 1;
    w.fConstruireTable();
    const int before = ticks();
    // modeSource is left unset, so nothing is acquired or processed. The old output is still
    // rendered through the negative table: 100 becomes 155, 7 becomes 248, and the untouched 0 at
    // byte 6 becomes 255.
    w.fMessageImage();
    EXPECT_EQ(w.displayBitmap.bits()[0], 155);
    EXPECT_EQ(w.displayBitmap.bits()[5], 248);
    EXPECT_EQ(w.displayBitmap.bits()[6], 255); // black at start, negative
    EXPECT_EQ(ticks(), before) << "nothing processed";
    EXPECT_EQ(w.outputBuffer[0], 100);
}

TEST_F(Pipeline, RefusedSizesAndAFailedAllocationKeepFramesOut)
{
    PipelineWindow& w = *window;
    const struct {
        std::int32_t width, height;
    } cases[] = {{0, 10}, {10, -1}, {40000, 40000}};
    for (const auto& c : cases) {
        w.errors.clear();
        ASSERT_TRUE(w.fChangerTaille(8, 8));
        // Each refused size reports one error, releases both buffers and keeps the previous width
        // of 8.
        EXPECT_FALSE(w.fChangerTaille(c.width, c.height));
        ASSERT_EQ(w.errors.size(), 1);
        EXPECT_EQ(w.errors[0], QStringLiteral("impossible to create the processing buffers"));
        EXPECT_EQ(w.inputBuffer, nullptr);
        EXPECT_EQ(w.outputBuffer, nullptr);
        EXPECT_EQ(w.frameWidth, 8);
    }
    // No frame is acquired, processed or rendered without buffers.
    loadImage(w, 8, 8);
    w.displayBitmap.fill(33);
    const int before = ticks();
    w.fMessageImage();
    EXPECT_EQ(ticks(), before);
    EXPECT_EQ(w.displayBitmap.bits()[0], 33);
    EXPECT_EQ(w.statusProg, 0);
    // A later size change brings them back.
    loadImage(w, 9, 8);
    w.fMessageImage();
    EXPECT_NE(w.outputBuffer, nullptr);
    EXPECT_EQ(ticks(), before + 1);
    EXPECT_EQ(w.displayBitmap.row(1)[3 * 2 + 2], positionByte(2, 1, 2));
}

TEST_F(Pipeline, FrameMessageDroppedWhileAnotherIsProcessed)
{
    PipelineWindow& w = *window;
    loadImage(w, 4, 4);
    int nestedStatus = -1;
    // Runs while the first frame lets pending messages through.
    QTimer::singleShot(0, window.get(), [&] {
        nestedStatus = w.statusProg;
        w.fMessageImage();
    });
    const int before = ticks();
    w.fMessageImage();
    EXPECT_EQ(nestedStatus, 3);
    EXPECT_EQ(ticks(), before + 1) << "one frame processed, the second dropped";
    EXPECT_EQ(w.statusProg, 0);
    // Nothing was queued for later.
    QCoreApplication::processEvents();
    // The nested call was dropped rather than queued, so running the pending events processes
    // nothing more.
    EXPECT_EQ(ticks(), before + 1);

    // Any non-zero state blocks the frame, and fMessageImage leaves that state as it found it.
    for (std::uint8_t state : {std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{3}}) {
        w.statusProg = state;
        w.fMessageImage();
        EXPECT_EQ(ticks(), before + 1);
        EXPECT_EQ(w.statusProg, state);
    }
}

TEST_F(Pipeline, ProgramStateReturnsToIdleWhenAStepThrows)
{
    PipelineWindow& w = *window;
    w.plugins.push_back(PluginEntry{"throwing", nullptr, &throwingPlugin});
    loadImage(w, 4, 4);
    w.iScenario = 6;
    // The exception passes out of fMessageImage, yet statusProg returns to 0, so later frames are
    // not blocked.
    EXPECT_THROW(w.fMessageImage(), std::runtime_error);
    EXPECT_EQ(w.statusProg, 0);
}

TEST_F(Pipeline, ClosingDuringAcquisitionEndsTheFrame)
{
    PipelineWindow& w = *window;
    loadImage(w, 4, 4);
    // State 2 is set while events run during acquisition. The frame then ends without processing
    // or rendering, and state 2 is kept.
    QTimer::singleShot(0, window.get(), [&] { w.statusProg = 2; });
    w.displayBitmap.fill(33);
    const int before = ticks();
    w.fMessageImage();
    EXPECT_EQ(w.statusProg, 2);
    EXPECT_EQ(ticks(), before);
    EXPECT_EQ(w.displayBitmap.bits()[0], 33);
}

TEST_F(Pipeline, SourceBitmapBusyProcessesThePreviousFrameAgain)
{
    PipelineWindow& w = *window;
    loadImage(w, 4, 4);
    w.fMessageImage();
    w.sourceBitmap.fill(200);
    w.sourceBitmapBusy = 1;
    w.fMessageImage();
    // While the source bitmap is busy, its 200s are not taken and the previous input is processed
    // again. Byte 3 of row 0 is pixel 1's blue, 1.
    EXPECT_EQ(w.displayBitmap.row(0)[3], positionByte(1, 0, 0));
    w.sourceBitmapBusy = 0;
    w.fMessageImage();
    EXPECT_EQ(w.displayBitmap.row(0)[3], 200);
}

TEST_F(Pipeline, CameraFrameAndTheTemporalFilterRestart)
{
    PipelineWindow& w = *window;
    w.modeSource = 2;
    w.filtreTemporel = 2; // running before the capture size message
    // reserve announces 4 x 2 without writing a frame. fTailleCaptureChangee takes that size and
    // turns the running filter state 2 back to 1.
    ASSERT_TRUE(w.cameraBuffer.reserve(4, 2));
    w.fTailleCaptureChangee();
    EXPECT_EQ(w.frameWidth, 4);
    EXPECT_EQ(w.frameHeight, 2);
    EXPECT_EQ(w.filtreTemporel, 1);

    // Fills a whole 4 x 2 frame with one value; a failed ASSERT returns only from the lambda.
    const auto write = [&](std::uint8_t v) {
        std::vector<std::uint8_t> frame(static_cast<std::size_t>(ov::frameRowStep(4) * 2));
        fillFrame(frame.data(), 4, 2, [v](int, int, int) { return v; });
        ASSERT_TRUE(w.cameraBuffer.tryWrite(frame.data(), static_cast<std::int64_t>(frame.size()), 4, 2));
    };
    write(100);
    w.fMessageImage();
    EXPECT_EQ(w.filtreTemporel, 2);
    // Byte 11 of row 1 is the red of pixel 3.
    EXPECT_EQ(w.displayBitmap.row(1)[11], 100) << "first frame after the size message is shown unfiltered";
    write(200);
    w.fMessageImage();
    EXPECT_GT(w.displayBitmap.row(1)[11], 100);
    EXPECT_LT(w.displayBitmap.row(1)[11], 200) << "later frames are averaged";

    w.fTailleCaptureChangee();
    EXPECT_EQ(w.filtreTemporel, 1);
    // After the new size message, 30 is shown as is, not averaged with the earlier 200.
    write(30);
    w.fMessageImage();
    EXPECT_EQ(w.displayBitmap.row(0)[0], 30);
    EXPECT_EQ(w.filtreTemporel, 2);
}

TEST_F(Pipeline, CameraFrameOfAnUnannouncedSizeTakesTheBufferSize)
{
    PipelineWindow& w = *window;
    w.modeSource = 2;
    w.filtreTemporel = 2;
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(ov::frameRowStep(3) * 5));
    fillFrame(frame.data(), 3, 5, positionByte);
    // This frame's size was never announced, so fMessageImage takes 3 x 5 from the buffer.
    ASSERT_TRUE(w.cameraBuffer.tryWrite(frame.data(), static_cast<std::int64_t>(frame.size()), 3, 5));
    w.fMessageImage();
    EXPECT_EQ(w.frameWidth, 3);
    EXPECT_EQ(w.frameHeight, 5);
    EXPECT_EQ(w.filtreTemporel, 2) << "restarted, then seeded by this frame";
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(w.displayBitmap.row(y)[3 * x + 2], positionByte(x, y, 2));
}

TEST_F(Pipeline, NetworkFramesDoNotReachTheCameraSource)
{
    PipelineWindow& w = *window;
    ASSERT_TRUE(w.cameraBuffer.reserve(4, 2));
    w.fTailleCaptureChangee();
    w.modeSource = 2;
    // In camera mode the frame size still comes from the camera buffer, not from the resized
    // source bitmap.
    ASSERT_TRUE(w.sourceBitmap.setSize(16, 16)); // a network frame arriving meanwhile
    w.fMessageImage();
    EXPECT_EQ(w.frameWidth, 4);
}

TEST_F(Pipeline, ActivityCaptionsForLiveSources)
{
    PipelineWindow& w = *window;
    loadImage(w, 4, 4);
    w.setWindowTitle(QStringLiteral("Ovelio"));
    w.fMessageImage();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Ovelio")) << "still images show no activity";
    w.modeSource = 3;
    const QString expected[5] = {
        QStringLiteral("Ovelio, camera  \\  "), QStringLiteral("Ovelio, camera  | "),
        QStringLiteral("Ovelio, camera  /  "), QStringLiteral("Ovelio, camera  -  "),
        QStringLiteral("Ovelio, camera  \\  "),
    };
    for (const QString& caption : expected) {
        w.fMessageImage();
        EXPECT_EQ(w.windowTitle(), caption);
    }
    w.setWindowTitle(QStringLiteral("Ovelio, video source stopped"));
    w.fMessageImage();
    // The stopped title set here is left unchanged by the next frame.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Ovelio, video source stopped"));
}

TEST_F(Pipeline, ProcessingTimeOnlyWithTheStatusBar)
{
    PipelineWindow& w = *window;
    loadImage(w, 4, 4);
    w.StatusBar1->hide();
    w.statusPanels[1]->clear();
    int before = ticks();
    w.fMessageImage();
    EXPECT_EQ(ticks(), before + 1) << "only the frame-rate tick";
    EXPECT_TRUE(w.statusPanels[1]->text().isEmpty());

    // Every read moves the counter on by 1 us: the stopwatch's start, the frame-rate tick
    // inside the processing, then the stopwatch's reading.
    w.StatusBar1->show();
    clock.advance = 1000;
    w.fMessageImage();
    // The three reads are start, tick and reading, so the reading minus the start is 2 µs.
    EXPECT_EQ(w.statusPanels[1]->text(), QStringLiteral("temps de traitement: 2 µs"));
    clock.advance = 0;
    w.StatusBar1->hide();
}

TEST_F(Pipeline, HistogramOnlyWhileTheStatisticsWindowIsVisible)
{
    PipelineWindow& w = *window;
    loadImage(w, 5, 2);
    QWidget statistics;
    w.statisticsWindow = &statistics;
    w.fMessageImage();
    EXPECT_EQ(w.histo.sampleCount, 0);
    statistics.show();
    w.fMessageImage();
    // Every pixel byte is counted, 5 * 2 * 3 = 30, and the maximum is the largest byte value.
    EXPECT_EQ(w.histo.sampleCount, 30);
    EXPECT_EQ(w.histo.maximum, 5); // x + y of the last pixel (4, 1)
    // Cleared before the local widget is destroyed, so the window is not left pointing at it.
    w.statisticsWindow = nullptr;
}

int main(int argc, char** argv)
{
    // The offscreen platform, set before QApplication exists, lets widgets be created without a
    // display. The timer tests rely on this application's event loop.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
