// The main window's state, grouped by concern into plain records. Every field keeps the name the
// design gives it; all of them are read and written on the main thread only.
#pragma once

#include "include/ov/rect.h"
#include "platform/bitmap/Bitmap24.h"
#include "viewer/files/converter.h"
#include "viewer/pipeline/CameraBuffer.h"
#include "viewer/pipeline/buffers.h"

#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// What the user adjusts: rendering, processing mode and level, and the steps of the keys.
struct Adjustments {
    std::uint8_t couleur = 1;
    std::uint8_t faussesCouleurs = 0;
    std::uint8_t inversion = 0;
    std::int32_t filtreTemporel = 0;  // 0 off, 1 restart, 2 running
    std::int32_t iScenario = 0;
    std::int32_t lastScenario = 5;
    std::uint8_t modeParam = 0;  // 1 N, 2 Z, 3 L, 4 C, 5 R; 0 none
    std::int32_t lumiere = 0;
    std::int32_t lumiereStep = 10;
    float contraste = 1.0f;
    float contrasteFactor = 1.1f;
    std::int32_t param = 50;
    std::int32_t paramStep = 5;
};

// The part of the displayed frame on the screen: zoom, quarter turns, region of interest,
// window-size mode and the drag anchor, in pixels of the displayed frame.
struct ViewRegion {
    float zoom = 1.0f;
    std::int32_t rotation = 0;
    std::int32_t modeWin = 0;
    std::int32_t panStep = 100;
    ov::Rect roi;
    ov::Rect clientRect;
    std::int32_t roiCentreX = 0;
    std::int32_t roiCentreY = 0;
    std::int32_t roiHalfWidth = 0;
    std::int32_t roiHalfHeight = 0;
    // Drag anchor: region centre and mouse position at the press.
    std::int32_t dragCentreX = 0;
    std::int32_t dragCentreY = 0;
    std::int32_t dragMouseX = 0;
    std::int32_t dragMouseY = 0;
};

// The source in use and the program state.
struct SourceState {
    std::uint8_t networkAvailable = 0;
    std::uint8_t cameraAvailable = 0;
    std::uint8_t modeSource = 0;    // 0 undefined, 1 image, 2 camera, 3 network
    std::uint8_t statusSource = 0;  // 2 run request, 1 stop request
    std::uint8_t statusProg = 1;    // 0 idle, 1 starting, 2 closing, 3 processing a frame
    // Source bitmap busy flag: set while one party copies the source bitmap.
    std::uint8_t sourceBitmapBusy = 0;
    // On-mains flag, from the power status.
    std::uint8_t onMains = 1;
};

// The frame buffers and bitmaps of the pipeline. Rows bottom-up at the row step of frameWidth.
struct FrameBuffers {
    static constexpr std::int64_t kCameraBufferBytes = 1'440'000;

    FrameBuffers() : cameraBuffer(kCameraBufferBytes) {}

    std::int32_t frameWidth = 720;
    std::int32_t frameHeight = 576;
    TBitmap24 sourceBitmap;
    TBitmap24 displayBitmap;
    TBitmap24 rotatedBitmap;
    TBitmap24 backBuffer;
    CameraBuffer cameraBuffer;
    ByteBuffer inputBuffer;   // (frameHeight + 1) rows
    ByteBuffer outputBuffer;  // (frameHeight + 1) rows
    // The raw image mode leaves a frame acquired into the input buffer where it is (a copy into
    // the output buffer would only duplicate it): rendering and histogram then read the input.
    bool processedInInput = false;
    std::int64_t processingBufferSize = 0;
    std::array<std::uint8_t, 256> renderTable{};
    // Processing mode of the last processed frame; taken from iScenario at the first one.
    std::int32_t processedScenario = 0;
    bool scenarioSeen = false;
};

// Still images, PDF pages and the image converter. Paths are the file system's bytes.
struct FileBrowsing {
    std::string imagePath;  // the picture file shown as a still image; empty for none
    std::string pdfPath;    // the document whose pages are shown
    // Names (without folder) of the pictures of the read folder, in browsing order.
    std::vector<std::string> imageList;
    std::int32_t imageIndex = -1;   // -1: before the first
    std::int32_t pdfPage = 0;       // the page shown, from 0
    std::int32_t pdfPageCount = 0;  // 0 or less: the document could not be counted
    bool pdfPaging = false;         // Backspace and Space turn the document's pages
    ovfiles::Converter converter;   // the image converter found at construction
};
