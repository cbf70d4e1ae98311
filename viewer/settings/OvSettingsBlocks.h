// The blocks of the settings record. Each options dialog receives a copy of its block and hands
// it back on OK. Colours are 0x00BBGGRR values.
#pragma once

#include <cstdint>

#include "viewer/settings/OvFixedText.h"

inline constexpr std::uint32_t kOvTeal = 8421376;   // red 0, green 128, blue 128
inline constexpr std::uint32_t kOvYellow = 65535;   // red 255, green 255, blue 0

// Fixed texts of the product, shown by the About box and the remote commands; never stored.
struct OvIdentity {
    OvFixedText<20> productName;
    OvFixedText<20> version;
    OvFixedText<20> company;
    OvFixedText<32> webAddress;
    OvFixedText<32> years;
    OvFixedText<64> credits;  // names separated by a line feed
};

// [Fausses Couleurs]: the two ends of the false-colour palette.
struct OvFalseColourBlock {
    std::uint32_t background = kOvTeal;
    std::uint32_t lines = kOvYellow;
};

// [Afficheur]: the on-screen label.
struct OvDisplayBlock {
    OvFixedText<20> fontName;
    std::uint32_t background = kOvTeal;
    std::uint32_t textColour = kOvYellow;
    bool showOnLabel = true;
};

// [Sauvegarde Images]: snapshots.
struct OvImageBlock {
    bool saveRawImage = true;
    bool jpegFormat = true;
    bool pdfCopy = false;
    OvFixedText<20> namePrefix;
    OvFixedText<128> saveFolder;
};

// [Navigateur]: the navigator window; its font name is never stored.
struct OvNavigatorBlock {
    OvFixedText<20> fontName;
    std::uint32_t background = kOvTeal;
    std::uint32_t shapeColour = kOvYellow;
    bool show = true;
};

// The expert options dialog's block, copied as one unit.
struct OvExpertBlock {
    bool statisticsShown = false;   // [Controle], read only
    bool statusBarShown = false;    // [Controle], read only
    bool soundFeedback = false;
    std::int32_t interpolation = 1;  // 0 nearest neighbour, 1 linear, 2 cubic
    std::int32_t processingOptions[5] = {0, 0, 0, 0, 0};  // options of modes 1 to 5
    bool ecoMode = false;
    bool maximumResolution = true;
    std::int32_t frameFrequency = 20;
    bool holdAdjustments = true;
    OvFixedText<20> lastRoom;
    OvFixedText<20> lastAlias;
    bool logStatistics = false;  // never stored: off at every start
};

struct OvFilesBlock {
    OvFixedText<32> settingsFileName;
    bool firstLaunch = true;
    bool demonstration = false;  // read only
    OvFixedText<128> readFolder;
    OvFixedText<128> writeFolder;
    OvFixedText<128> programFolder;  // ends with '/'; never stored
    OvFixedText<128> textEditor;
};

// [Fenetre]: position and size of the main window.
struct OvWindowBlock {
    bool maximised = false;
    std::int32_t top = 50;
    std::int32_t left = 50;
    std::int32_t height = 534;
    std::int32_t width = 648;
};

// [Demarrage]: the adjustments restored at start when "pre config" is on.
struct OvHeldAdjustments {
    std::int32_t brightness = 0;
    float contrast = 1.0f;
    std::int32_t level = 50;
    bool falseColours = false;
    bool colour = true;
    bool negative = false;
    std::int32_t processingMode = 0;
    std::int32_t captureDevice = 0;
    bool imageStability = false;
    std::int32_t windowSizeMode = 0;
    std::int32_t rotation = 0;
};
