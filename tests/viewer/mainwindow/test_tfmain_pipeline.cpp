/*
 * Exercises the main window's frame pipeline through the PipelineFixture window: each test sets
 * the source mode, adjustments, plug-in list or buffer sizes, then calls fMessageImage,
 * fChangerTaille or fTailleCaptureChangee and reads back the frame geometry, the processing
 * buffers, the display bitmap, the window title and the status panels. Still images carry a
 * position-encoded pattern, so any pixel's expected bytes can be recomputed from its coordinates.
 * The fixture's ticks() counter tells whether a frame was processed, and its clock drives the
 * measured processing time. The test plug-in functions record their latest call in one global,
 * pluginCall, which persists from test to test.
 */
#include "include/ov/frame.h"
#include "tests/viewer/mainwindow/pipeline_window.h"

#include "include/ov/app_messages.h"
#include "platform/qt/app_messages.h"
#include "viewer/pipeline/rendu.h"

#include <QApplication>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// Adds nothing to PipelineFixture; gtest constructs a fresh fixture for each test.
class Pipeline : public ::testing::Test, public PipelineFixture {
};

// A statistics window shown or hidden by hand, its refreshes counted.
class WatchedStatistics final : public StatisticsWindow {
public:
    // Set directly by the tests; the histogram test shows the window computes the histogram only
    // while this reports true.
    bool shown = false;
    // Counts refresh calls, one per processed frame while shown.
    int refreshes = 0;
    bool isShown() const override { return shown; }
    void setShown(bool value) override { shown = value; }
    void refresh(const JHisto&) override { ++refreshes; }
};

// Position-encoded image: blue x, green y, red x + y.
std::uint8_t positionByte(int x, int y, int c)
{
    // c is the byte index within a pixel (0 blue, 1 green, 2 red); the cast keeps x + y modulo
    // 256, so in the 721-wide image pixel (720, 399) has red 1119 mod 256 = 95.
    return static_cast<std::uint8_t>(c == 0 ? x : c == 1 ? y : x + y);
}

void loadImage(TFMain& w, int width, int height)
{
    // ASSERT_TRUE in a void helper returns only from loadImage, so the calling test goes on after
    // a failed resize, though the fatal failure is still recorded.
    ASSERT_TRUE(w.frame.sourceBitmap.setSize(width, height));
    fillFrame(w.frame.sourceBitmap.bits(), width, height, positionByte);
    // Mode 1 is the still-image source fed from sourceBitmap; other tests use 0 for no source, 2
    // for the camera and 3 for a live source with an activity caption.
    w.source.modeSource = 1;
}

// Plug-in processing functions record their calls here.
struct PluginCall {
    int calls = 0;
    // Arguments of the latest call; level is compared with adjustments.param, and option with the
    // -1 checked in PluginModes.
    std::int32_t srcStep = 0, dstStep = 0, width = 0, height = 0, option = 0, level = 0;
};
// Global so that plain function pointers can report to the tests; nothing resets it between tests,
// so a test that counts calls clears it first.
PluginCall pluginCall;

std::int32_t invertingPlugin(const unsigned char* src, std::int32_t srcStep, unsigned char* dst, std::int32_t dstStep,
                             std::int32_t width, std::int32_t height, std::int32_t option, std::int32_t level)
{
    pluginCall = {pluginCall.calls + 1, srcStep, dstStep, width, height, option, level};
    // Inverts every byte of srcStep × height rows, padding included, with the product in 64 bits
    // so it cannot overflow int32; it writes dst with the source step, which PluginModes shows
    // equal to dstStep.
    for (std::int64_t i = 0; i < std::int64_t{srcStep} * height; ++i)
        dst[i] = static_cast<unsigned char>(255 - src[i]);
    return 0;
}

std::int32_t throwingPlugin(const unsigned char*, std::int32_t, unsigned char*, std::int32_t, std::int32_t,
                            std::int32_t, std::int32_t, std::int32_t)
{
    // Lets a test see how the pipeline unwinds when a processing step throws.
    throw std::runtime_error("plug-in failure");
}

} // namespace

TEST_F(Pipeline, DefaultFrame)
{
    PipelineWindow& w = *window;
    loadImage(w, 5, 5);
    w.fMessageImage();
    w.view.zoom = 2.0f;
    // Replaces a 5×5 still image and a zoom of 2 with a blank 720×576 frame, zoom 1 and a ROI
    // covering the whole frame centred on (360, 288).
    w.fImageParDefaut();
    EXPECT_EQ(w.frame.frameWidth, 720);
    EXPECT_EQ(w.frame.frameHeight, 576);
    // 1 246 320 is the 2160-byte row step of a 720-pixel row times 577 rows, one more than the
    // frame height; StillImageOf721x400 gives 2164 × 401 = 867 764 the same way.
    EXPECT_EQ(w.frame.processingBufferSize, 1'246'320);
    EXPECT_NE(w.frame.inputBuffer, nullptr);
    EXPECT_NE(w.frame.outputBuffer, nullptr);
    EXPECT_EQ(w.frame.sourceBitmap.width(), 720);
    EXPECT_EQ(w.frame.displayBitmap.height(), 576);
    EXPECT_EQ(w.view.roi.right, 720);
    EXPECT_EQ(w.view.roi.bottom, 576);
    EXPECT_EQ(w.view.roiCentreX, 360);
    EXPECT_EQ(w.view.roiCentreY, 288);
    EXPECT_EQ(w.view.roiHalfWidth, 360);
    EXPECT_EQ(w.view.roiHalfHeight, 288);
    EXPECT_EQ(w.frame.cameraBuffer.capacity(), 1'440'000);
    EXPECT_EQ(w.view.zoom, 1.0f);
    EXPECT_EQ(w.view.roi.left, 0);
    EXPECT_EQ(w.view.roi.top, 0);
    // Both bitmaps must come back all black, byte by byte.
    for (const TBitmap24* bitmap : {&w.frame.sourceBitmap, &w.frame.displayBitmap})
        for (std::int64_t i = 0; i < bitmap->byteCount(); ++i)
            ASSERT_EQ(bitmap->bits()[i], 0);
    EXPECT_FALSE(w.frame.backBuffer.empty());
    EXPECT_EQ(w.frame.backBuffer.bits()[0], 0);
}

TEST_F(Pipeline, StillImageOf721x400)
{
    PipelineWindow& w = *window;
    w.view.zoom = 3.0f;
    w.view.roiCentreX = 10;
    // A direct size change resets the zoom to 1 and re-centres the ROI on the new frame,
    // overriding the zoom of 3 and centre x of 10 set just before.
    ASSERT_TRUE(w.fChangerTaille(721, 400));
    EXPECT_EQ(w.frame.processingBufferSize, 867'764);
    // 721 pixels × 3 bytes = 2163, rounded up to a multiple of 4.
    EXPECT_EQ(w.frame.displayBitmap.rowStep(), 2164);
    // The rotated bitmap swaps the two sides.
    EXPECT_EQ(w.frame.rotatedBitmap.width(), 400);
    EXPECT_EQ(w.frame.rotatedBitmap.height(), 721);
    EXPECT_EQ(w.view.zoom, 1.0f);
    // 721 / 2 in integer arithmetic gives 360.
    EXPECT_EQ(w.view.roiHalfWidth, 360);
    EXPECT_EQ(w.view.roiHalfHeight, 200);
    EXPECT_EQ(w.view.roiCentreX, 360);
    EXPECT_EQ(w.view.roiCentreY, 200);

    // The same size reached through a frame of a still image.
    ASSERT_TRUE(w.fChangerTaille(8, 8));
    w.view.zoom = 3.0f;
    loadImage(w, 721, 400);
    w.fMessageImage();
    EXPECT_EQ(w.frame.frameWidth, 721);
    EXPECT_EQ(w.frame.frameHeight, 400);
    EXPECT_EQ(w.frame.processingBufferSize, 867'764);
    EXPECT_EQ(w.view.zoom, 1.0f);
    // Raw image, identity table: the picture reaches the display bitmap unchanged, row by row.
    for (int y : {0, 1, 399})
        for (int x : {0, 1, 720})
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(w.frame.displayBitmap.row(y)[3 * x + c], positionByte(x, y, c)) << x << "," << y;
    EXPECT_TRUE(w.errors.isEmpty());
}

TEST_F(Pipeline, RenderingPrecedence)
{
    PipelineWindow& w = *window;
    loadImage(w, 2, 1);
    w.frame.sourceBitmap.row(0)[0] = 10; // first pixel blue 10, green 20, red 30
    w.frame.sourceBitmap.row(0)[1] = 20;
    w.frame.sourceBitmap.row(0)[2] = 30;
    settings.falseColours.background = 0x00112233;
    // Each case gives couleur, faussesCouleurs and inversion, then the expected blue, green and
    // red of the first pixel: grey gives 20 and its negative 255 − 20 = 235, colour negatives are
    // 255 − 10, 255 − 20 and 255 − 30, and the zeros of the false-colour cases are overwritten
    // from the palette below.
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
        w.adjustments.couleur = c.couleur;
        w.adjustments.faussesCouleurs = c.faussesCouleurs;
        w.adjustments.inversion = c.inversion;
        // The table is rebuilt after each change of adjustments; fMessageImage then renders
        // through it.
        w.fConstruireTable();
        w.fMessageImage();
        std::uint8_t expected[3] = {c.blue, c.green, c.red};
        // False colours send the grey level 20 to palette entry 20, three bytes per entry,
        // whatever couleur says.
        if (c.faussesCouleurs) {
            std::uint8_t palette[768];
            construirePalette(palette, settings.falseColours.background, settings.falseColours.lines);
            for (int i = 0; i < 3; ++i)
                expected[i] = palette[3 * 20 + i];
        }
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(w.frame.displayBitmap.row(0)[i], expected[i])
                << "couleur " << int{c.couleur} << " fausses " << int{c.faussesCouleurs} << " byte " << i;
    }
}

TEST_F(Pipeline, LevelReturnsTo50AfterAModeChange)
{
    PipelineWindow& w = *window;
    // A single plug-in, so mode 6 selects it; PluginModes shows plug-in modes start at 6.
    w.plugins.push_back(PluginEntry{"a", nullptr, &invertingPlugin});
    loadImage(w, 4, 4);
    // The first processed frame only takes mode 0 as its mode; it does not count as a change.
    w.fMessageImage(); // mode 0 processed
    w.adjustments.param = 80;
    w.fMessageImage();
    EXPECT_EQ(w.adjustments.param, 80) << "same mode";
    w.adjustments.iScenario = 6;
    // The level resets to 50 because the mode at frame time differs from that of the last
    // processed frame, even though param was set after the change.
    w.adjustments.param = 80; // set after the change, before the frame
    w.fMessageImage();
    EXPECT_EQ(w.adjustments.param, 50);
    EXPECT_EQ(pluginCall.level, 50);
    w.adjustments.param = 70;
    w.adjustments.iScenario = 0;
    // Only the mode at frame time counts: back to 6, it equals the last processed mode, so 70 is
    // kept and reaches the plug-in as its level.
    w.adjustments.iScenario = 6; // changed and back before any frame
    w.fMessageImage();
    EXPECT_EQ(w.adjustments.param, 70);
    EXPECT_EQ(pluginCall.level, 70);
}

TEST_F(Pipeline, FirstFrameTakesTheModeWithoutResettingTheLevel)
{
    PipelineWindow& w = *window;
    w.adjustments.iScenario = 2;
    w.adjustments.param = 90;
    w.source.modeSource = 0;
    // With mode 0 nothing is acquired, the frame records no mode, and so the first real frame is
    // not taken as a mode change.
    w.fMessageImage(); // nothing acquired: no processing yet
    EXPECT_FALSE(w.frame.scenarioSeen);
    loadImage(w, 4, 4);
    w.fMessageImage();
    EXPECT_EQ(w.adjustments.param, 90);
    EXPECT_EQ(w.frame.processedScenario, 2);
}

TEST_F(Pipeline, PluginModes)
{
    PipelineWindow& w = *window;
    // Mode 6 maps to this entry, which has no processing function; mode 7 maps to the inverting
    // one.
    w.plugins.push_back(PluginEntry{"without", nullptr, nullptr});
    w.plugins.push_back(PluginEntry{"inverting", nullptr, &invertingPlugin});
    loadImage(w, 5, 3);
    pluginCall = {};
    w.adjustments.iScenario = 7;
    w.fMessageImage();
    EXPECT_EQ(pluginCall.calls, 1);
    // A 5-pixel row is 15 bytes, padded to a step of 16.
    EXPECT_EQ(pluginCall.srcStep, 16);
    EXPECT_EQ(pluginCall.dstStep, 16);
    EXPECT_EQ(pluginCall.width, 5);
    EXPECT_EQ(pluginCall.height, 3);
    EXPECT_EQ(pluginCall.option, -1);
    // Byte 6 is the blue of pixel (2, 0), which positionByte sets to 2.
    EXPECT_EQ(w.frame.outputBuffer[3 * 2], 255 - 2);
    // Without a processing function, or outside the list: the frame unprocessed, not the
    // inverted output of the frame before.
    for (std::int32_t mode : {6, 8, 200}) {
        w.adjustments.iScenario = mode;
        w.fMessageImage();
        EXPECT_EQ(pluginCall.calls, 1) << "mode " << mode;
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(std::memcmp(w.frame.outputBuffer.get() + 16 * row, w.frame.inputBuffer.get() + 16 * row, 15), 0)
                << "mode " << mode << " row " << row;
    }
}

TEST_F(Pipeline, UndefinedSourceRendersTheOldOutputAgain)
{
    PipelineWindow& w = *window;
    // No image is loaded, so the source stays undefined and the frame only renders the current
    // output buffer through the negative table: 255 − 100 = 155, 255 − 7 = 248, and an untouched
    // black byte gives 255.
    w.frame.outputBuffer[0] = 100;
    w.frame.outputBuffer[5] = 7;
    w.adjustments.inversion = 1;
    w.fConstruireTable();
    const int before = ticks();
    w.fMessageImage();
    EXPECT_EQ(w.frame.displayBitmap.bits()[0], 155);
    EXPECT_EQ(w.frame.displayBitmap.bits()[5], 248);
    EXPECT_EQ(w.frame.displayBitmap.bits()[6], 255); // black at start, negative
    EXPECT_EQ(ticks(), before) << "nothing processed";
    EXPECT_EQ(w.frame.outputBuffer[0], 100);
}

TEST_F(Pipeline, RefusedSizesAndAFailedAllocationKeepFramesOut)
{
    PipelineWindow& w = *window;
    // Zero width, negative height and a 40000×40000 frame each end with the same single error,
    // both buffers null, and frameWidth still at the 8 of the last accepted size.
    const struct {
        std::int32_t width, height;
    } cases[] = {{0, 10}, {10, -1}, {40000, 40000}};
    for (const auto& c : cases) {
        w.errors.clear();
        // Back to a working 8×8 each round, so every case starts with buffers present.
        ASSERT_TRUE(w.fChangerTaille(8, 8));
        EXPECT_FALSE(w.fChangerTaille(c.width, c.height));
        ASSERT_EQ(w.errors.size(), 1);
        EXPECT_EQ(w.errors[0], QStringLiteral("impossible to create the processing buffers"));
        EXPECT_EQ(w.frame.inputBuffer, nullptr);
        EXPECT_EQ(w.frame.outputBuffer, nullptr);
        EXPECT_EQ(w.frame.frameWidth, 8);
    }
    // No frame is acquired, processed or rendered without buffers.
    loadImage(w, 8, 8);
    // A marker that any rendering would overwrite.
    w.frame.displayBitmap.fill(33);
    const int before = ticks();
    w.fMessageImage();
    EXPECT_EQ(ticks(), before);
    EXPECT_EQ(w.frame.displayBitmap.bits()[0], 33);
    // statusProg is back to 0, so the refused frame does not leave the window busy.
    EXPECT_EQ(w.source.statusProg, 0);
    // A later size change brings them back.
    loadImage(w, 9, 8);
    w.fMessageImage();
    EXPECT_NE(w.frame.outputBuffer, nullptr);
    EXPECT_EQ(ticks(), before + 1);
    EXPECT_EQ(w.frame.displayBitmap.row(1)[3 * 2 + 2], positionByte(2, 1, 2));
}

TEST_F(Pipeline, FrameMessageDroppedWhileAnotherIsProcessed)
{
    PipelineWindow& w = *window;
    loadImage(w, 4, 4);
    int nestedStatus = -1;
    // Runs while the first frame lets pending messages through.
    QTimer::singleShot(0, window.get(), [&] {
        nestedStatus = w.source.statusProg;
        w.fMessageImage();
    });
    const int before = ticks();
    w.fMessageImage();
    EXPECT_EQ(nestedStatus, 3);
    EXPECT_EQ(ticks(), before + 1) << "one frame processed, the second dropped";
    EXPECT_EQ(w.source.statusProg, 0);
    // Nothing was queued for later.
    QCoreApplication::processEvents();
    EXPECT_EQ(ticks(), before + 1);

    // With statusProg preset to 1, 2 or 3, fMessageImage processes nothing and leaves the state as
    // it found it.
    for (std::uint8_t state : {std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{3}}) {
        w.source.statusProg = state;
        w.fMessageImage();
        EXPECT_EQ(ticks(), before + 1);
        EXPECT_EQ(w.source.statusProg, state);
    }
}

TEST_F(Pipeline, ProgramStateReturnsToIdleWhenAStepThrows)
{
    PipelineWindow& w = *window;
    w.plugins.push_back(PluginEntry{"throwing", nullptr, &throwingPlugin});
    loadImage(w, 4, 4);
    // Mode 6 selects the throwing plug-in; the exception leaves fMessageImage, yet statusProg is
    // back to 0, so later frames are not dropped as busy.
    w.adjustments.iScenario = 6;
    EXPECT_THROW(w.fMessageImage(), std::runtime_error);
    EXPECT_EQ(w.source.statusProg, 0);
}

TEST_F(Pipeline, ClosingDuringAcquisitionEndsTheFrame)
{
    PipelineWindow& w = *window;
    loadImage(w, 4, 4);
    // Setting statusProg to 2 while the frame lets events through acts as a close: the frame stops
    // before processing or rendering and leaves the 2 in place.
    QTimer::singleShot(0, window.get(), [&] { w.source.statusProg = 2; });
    w.frame.displayBitmap.fill(33);
    const int before = ticks();
    w.fMessageImage();
    EXPECT_EQ(w.source.statusProg, 2);
    EXPECT_EQ(ticks(), before);
    EXPECT_EQ(w.frame.displayBitmap.bits()[0], 33);
}

TEST_F(Pipeline, SourceBitmapBusyProcessesThePreviousFrameAgain)
{
    PipelineWindow& w = *window;
    loadImage(w, 4, 4);
    w.fMessageImage();
    // While sourceBitmapBusy is set the frame reuses the previous input, so the display keeps
    // pixel (1, 0)'s blue of 1 instead of 200.
    w.frame.sourceBitmap.fill(200);
    w.source.sourceBitmapBusy = 1;
    w.fMessageImage();
    EXPECT_EQ(w.frame.displayBitmap.row(0)[3], positionByte(1, 0, 0));
    w.source.sourceBitmapBusy = 0;
    w.fMessageImage();
    EXPECT_EQ(w.frame.displayBitmap.row(0)[3], 200);
}

TEST_F(Pipeline, CameraFrameAndTheTemporalFilterRestart)
{
    PipelineWindow& w = *window;
    w.source.modeSource = 2;
    // A running filter (2) is restarted to 1 by the capture size message; the first frame after it
    // is shown as captured and sets it back to 2.
    w.adjustments.filtreTemporel = 2; // running before the capture size message
    ASSERT_TRUE(w.frame.cameraBuffer.reserve(4, 2));
    w.fTailleCaptureChangee();
    EXPECT_EQ(w.frame.frameWidth, 4);
    EXPECT_EQ(w.frame.frameHeight, 2);
    EXPECT_EQ(w.adjustments.filtreTemporel, 1);

    const auto write = [&](std::uint8_t v) {
        // One camera frame of uniform value v, sized as two rows of ov::frameRowStep(4).
        std::vector<std::uint8_t> frame(static_cast<std::size_t>(ov::frameRowStep(4) * 2));
        fillFrame(frame.data(), 4, 2, [v](int, int, int) { return v; });
        ASSERT_TRUE(w.frame.cameraBuffer.tryWrite(frame.data(), static_cast<std::int64_t>(frame.size()), 4, 2));
    };
    write(100);
    w.fMessageImage();
    EXPECT_EQ(w.adjustments.filtreTemporel, 2);
    // Byte 11 of a row is the red of pixel 3.
    EXPECT_EQ(w.frame.displayBitmap.row(1)[11], 100) << "first frame after the size message is shown unfiltered";
    write(200);
    w.fMessageImage();
    // The second frame, of 200, comes out strictly between 100 and 200, so it was blended with the
    // first.
    EXPECT_GT(w.frame.displayBitmap.row(1)[11], 100);
    EXPECT_LT(w.frame.displayBitmap.row(1)[11], 200) << "later frames are averaged";

    // A second size message restarts the filter, so 30 is shown as is instead of blended with the
    // earlier 200.
    w.fTailleCaptureChangee();
    EXPECT_EQ(w.adjustments.filtreTemporel, 1);
    write(30);
    w.fMessageImage();
    EXPECT_EQ(w.frame.displayBitmap.row(0)[0], 30);
    EXPECT_EQ(w.adjustments.filtreTemporel, 2);
}

TEST_F(Pipeline, CaptureSizeMessageBeforeTheCameraBufferHoldsASizeKeepsTheBuffers) {
    TFMain& w = *window;
    // The camera buffer has no size yet; the existing buffers are the default 720×576 ones.
    ASSERT_EQ(w.frame.cameraBuffer.width(), 0);
    ASSERT_TRUE(w.frame.inputBuffer);
    w.adjustments.filtreTemporel = 2;
    // Posted, then delivered through the event queue; with a zero-width camera buffer the message
    // must change nothing and raise no error.
    platform::PostAppMessage(&w, ov::kMsgCaptureSize);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->errors.isEmpty()) << window->errors.join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(w.frame.inputBuffer);
    EXPECT_TRUE(w.frame.outputBuffer);
    EXPECT_EQ(w.frame.frameWidth, 720);
    EXPECT_EQ(w.frame.frameHeight, 576);
    EXPECT_EQ(w.adjustments.filtreTemporel, 2);

    // Once the size is there, the same message takes it.
    ASSERT_TRUE(w.frame.cameraBuffer.reserve(64, 32));
    w.fTailleCaptureChangee();
    EXPECT_EQ(w.frame.frameWidth, 64);
    EXPECT_TRUE(w.frame.inputBuffer);
    EXPECT_EQ(w.adjustments.filtreTemporel, 1);
}

TEST_F(Pipeline, CameraFrameOfAnUnannouncedSizeTakesTheBufferSize)
{
    PipelineWindow& w = *window;
    w.source.modeSource = 2;
    w.adjustments.filtreTemporel = 2;
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(ov::frameRowStep(3) * 5));
    fillFrame(frame.data(), 3, 5, positionByte);
    // No size message announced 3×5: the frame itself carries the size, and fMessageImage resizes,
    // restarts the filter and seeds it with this frame, so the red bytes come through unfiltered.
    ASSERT_TRUE(w.frame.cameraBuffer.tryWrite(frame.data(), static_cast<std::int64_t>(frame.size()), 3, 5));
    w.fMessageImage();
    EXPECT_EQ(w.frame.frameWidth, 3);
    EXPECT_EQ(w.frame.frameHeight, 5);
    EXPECT_EQ(w.adjustments.filtreTemporel, 2) << "restarted, then seeded by this frame";
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(w.frame.displayBitmap.row(y)[3 * x + 2], positionByte(x, y, 2));
}

TEST_F(Pipeline, NetworkFramesDoNotReachTheCameraSource)
{
    PipelineWindow& w = *window;
    ASSERT_TRUE(w.frame.cameraBuffer.reserve(4, 2));
    w.fTailleCaptureChangee();
    w.source.modeSource = 2;
    // In camera mode the size comes from the camera buffer, so a 16×16 source bitmap is ignored
    // and the width stays 4.
    ASSERT_TRUE(w.frame.sourceBitmap.setSize(16, 16)); // a network frame arriving meanwhile
    w.fMessageImage();
    EXPECT_EQ(w.frame.frameWidth, 4);
}

TEST_F(Pipeline, ActivityCaptionsForLiveSources)
{
    PipelineWindow& w = *window;
    loadImage(w, 4, 4);
    w.setWindowTitle(QStringLiteral("Ovelio"));
    w.fMessageImage();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Ovelio")) << "still images show no activity";
    w.source.modeSource = 3;
    const QString expected[5] = {
        QStringLiteral("Ovelio, camera  \\  "), QStringLiteral("Ovelio, camera  | "),
        QStringLiteral("Ovelio, camera  /  "), QStringLiteral("Ovelio, camera  -  "),
        QStringLiteral("Ovelio, camera  \\  "),
    };
    for (const QString& caption : expected) {
        w.fMessageImage();
        EXPECT_EQ(w.windowTitle(), caption);
    }
    // A title reporting the source stopped is left as it is.
    w.setWindowTitle(QStringLiteral("Ovelio, video source stopped"));
    w.fMessageImage();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Ovelio, video source stopped"));
}

TEST_F(Pipeline, ProcessingTimeOnlyWithTheStatusBar)
{
    PipelineWindow& w = *window;
    loadImage(w, 4, 4);
    // With the status bar hidden the stopwatch is not read: only the frame-rate tick counts and
    // panel 1 stays empty.
    w.StatusBar1->hide();
    w.statusPanels[1]->clear();
    int before = ticks();
    w.fMessageImage();
    EXPECT_EQ(ticks(), before + 1) << "only the frame-rate tick";
    EXPECT_TRUE(w.statusPanels[1]->text().isEmpty());

    // Every read moves the counter on by 1 us: the stopwatch's start, the frame-rate tick
    // inside the processing, then the stopwatch's reading.
    w.StatusBar1->show();
    // An advance of 1000 makes each counter read 1 µs later; start and reading are two reads
    // apart, hence 2 µs.
    clock.advance = 1000;
    w.fMessageImage();
    EXPECT_EQ(w.statusPanels[1]->text(), QStringLiteral("temps de traitement: 2 µs"));
    clock.advance = 0;
    w.StatusBar1->hide();
}

TEST_F(Pipeline, HistogramOnlyWhileTheStatisticsWindowIsVisible)
{
    PipelineWindow& w = *window;
    loadImage(w, 5, 2);
    auto owned = std::make_unique<WatchedStatistics>();
    WatchedStatistics& statistics = *owned;
    // The window takes ownership; the reference stays usable while the window keeps the object.
    w.collaborators().statistics = std::move(owned);
    w.fMessageImage();
    // Hidden window: no histogram is computed and no refresh sent.
    EXPECT_EQ(w.histo.sampleCount, 0);
    EXPECT_EQ(statistics.refreshes, 0);
    statistics.shown = true;
    w.fMessageImage();
    // 30 samples are 5 × 2 pixels times 3 bytes, so every byte of the frame is counted.
    EXPECT_EQ(w.histo.sampleCount, 30);
    EXPECT_EQ(w.histo.maximum, 5); // x + y of the last pixel (4, 1)
    EXPECT_EQ(statistics.refreshes, 1);
}

// The raw image mode shows the acquired frame as it is without copying it once more: the
// rendering, the histogram and every later rendering read it where the acquisition put it.
TEST_F(Pipeline, RawImageModeShowsTheAcquiredFrameWithoutCopyingIt) {
    PipelineWindow& w = *window;
    w.plugins.push_back(PluginEntry{"inverting", nullptr, &invertingPlugin});
    auto owned = std::make_unique<WatchedStatistics>();
    owned->shown = true;
    w.collaborators().statistics = std::move(owned);
    constexpr int width = 5;
    constexpr int height = 3;
    loadImage(w, width, height);
    ASSERT_TRUE(w.fChangerTaille(width, height));
    // Filling the output buffer with 77 makes any write to it visible below.
    std::memset(w.frame.outputBuffer.get(), 77, static_cast<std::size_t>(w.frame.processingBufferSize));
    const auto shows = [&](auto value) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    if (w.frame.displayBitmap.row(y)[3 * x + c] != value(x, y, c))
                        return ::testing::AssertionFailure() << "pixel " << x << "," << y << " byte " << c;
        return ::testing::AssertionSuccess();
    };
    const auto inverted = [](int x, int y, int c) { return static_cast<std::uint8_t>(255 - positionByte(x, y, c)); };

    w.fMessageImage();
    EXPECT_TRUE(shows(positionByte));
    for (std::int64_t i = 0; i < w.frame.processingBufferSize; ++i)
        ASSERT_EQ(w.frame.outputBuffer[i], 77) << "the output buffer was written at " << i;
    JHisto expected;
    // The reference histogram is computed straight over the source bitmap, so a match shows the
    // window counted the acquired frame where it lies.
    expected.compute(w.frame.sourceBitmap.bits(), ov::frameRowStep(width), 0, 0, width, height);
    expected.computeStatistics();
    EXPECT_EQ(w.histo.sampleCount, expected.sampleCount);
    EXPECT_EQ(w.histo.maximum, expected.maximum);
    ASSERT_NE(w.histo.histogram(), nullptr);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(w.histo.histogram()[i], expected.histogram()[i]) << "bin " << i;

    // Rendered again with the negative: the same frame.
    w.adjustments.inversion = 1;
    w.fConstruireTable();
    // Renders again without acquiring, and must still find the acquired frame.
    w.fAppliquerRendu();
    EXPECT_TRUE(shows(inverted));
    // No source: the last processed frame is rendered again.
    w.source.modeSource = 0;
    w.fMessageImage();
    EXPECT_TRUE(shows(inverted));
    w.adjustments.inversion = 0;
    w.fConstruireTable();
    // The source bitmap busy: the previous frame is processed again, in another mode and back.
    w.source.modeSource = 1;
    w.frame.sourceBitmap.fill(9);
    w.source.sourceBitmapBusy = 1;
    // Busy source in mode 6: the inverting plug-in reprocesses the previous frame, mode 0 then
    // shows it raw again, and the 9s appear only once the bitmap is released.
    w.adjustments.iScenario = 6;
    w.fMessageImage();
    EXPECT_TRUE(shows(inverted));
    w.adjustments.iScenario = 0;
    w.fMessageImage();
    EXPECT_TRUE(shows(positionByte));
    w.source.sourceBitmapBusy = 0;
    w.fMessageImage();
    EXPECT_TRUE(shows([](int, int, int) { return std::uint8_t{9}; }));
}

int main(int argc, char** argv)
{
    // The offscreen platform lets widgets be created without a display; it must be set before
    // QApplication is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
