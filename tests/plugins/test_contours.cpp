// The contours plug-in: processing against OpenCV's calls made directly, its edge cases,
// settings at load and unload, dialog and colour chooser.
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QPushButton>
#include <QRadioButton>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <memory>
#include <vector>

#include "tests/plugins/dialog_test_support.h"
#include "tests/plugins/plugin_test_support.h"
#include "plugins/pluginContours/Contours.h"
#include "plugins/pluginContours/ContoursDialog.h"

using plugintest::Frame;
using plugintest::ProgramFolder;

namespace {

// The processing as the calls of its definition: grey image, adaptive threshold, the mask
// inverted, the background (Gaussian with a replicated border), then the colour set under the
// mask one channel at a time, red first, through split, set and merge.
std::vector<unsigned char> Reference(const Frame& src, std::int32_t level, std::int32_t mode, std::int32_t colour) {
    // Wraps the source bytes in place with the frame's own row step, so padding bytes are skipped
    // rather than read as pixels. The const_cast is only there because cv::Mat takes a non-const
    // pointer; the reference only reads this matrix.
    const cv::Mat input(src.height, src.width, CV_8UC3, const_cast<unsigned char*>(src.bytes.data()), std::size_t(src.step));
    cv::Mat grey, mask, output;
    cv::cvtColor(input, grey, cv::COLOR_BGR2GRAY);
    // The offset grows exponentially with the level: level 0 gives 5, level 50 gives 5 x e ≈ 13.59
    // and level 100 gives 5 x e² ≈ 36.95. These match the values ThresholdOffset is held to
    // further down.
    const double c = std::exp(0.02 * level) * 5.0;
    // Uses an 11 x 11 Gaussian-weighted neighbourhood. A grey pixel becomes 0 only when it is
    // darker than its local mean minus c. A higher level therefore needs a sharper dark edge
    // before a contour shows.
    cv::adaptiveThreshold(grey, mask, 255.0, cv::ADAPTIVE_THRESH_GAUSSIAN_C, cv::THRESH_BINARY, 11, c);
    // grey is reused to hold the inverted mask, so 255 now marks the dark contour pixels that take
    // the colour; mask is free again for the channel loop.
    cv::bitwise_not(mask, grey);
    // Any mode other than 1, 2 or 3 takes the default 3 x 3 blur; the comparison test relies on
    // this when it passes mode 7 as 0.
    switch (mode) {
    case 1: cv::GaussianBlur(input, output, cv::Size(7, 7), 0.0, 0.0, cv::BORDER_REPLICATE); break;
    case 2: input.copyTo(output); break;
    case 3: output.create(input.size(), CV_8UC3); output.setTo(cv::Scalar(255, 255, 255, 255)); break;
    default: cv::GaussianBlur(input, output, cv::Size(3, 3), 0.0, 0.0, cv::BORDER_REPLICATE); break;
    }
    // The colour is packed as 0x00BBGGRR, red in the low byte. For example, 0x00FF00 puts 255 into
    // green only, while the default 255 puts 255 into red only.
    const int values[3] = {(colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF};  // blue, green, red
    // Each channel is extracted into the spare matrix, set to its colour byte wherever the contour
    // mask in grey is non-zero, and inserted back. Because each channel is changed on its own, the
    // other two channels keep their background values.
    for (const int channel : {2, 1, 0}) {
        cv::extractChannel(output, mask, channel);
        mask.setTo(cv::Scalar(values[channel], 0, 0, 0), grey);
        cv::insertChannel(mask, output, channel);
    }
    std::vector<unsigned char> pixels;
    // Copies only 3 x cols bytes per row, so the result has the same packed layout as
    // Frame::Pixels and can be compared with it directly.
    for (int y = 0; y < output.rows; ++y) pixels.insert(pixels.end(), output.ptr(y), output.ptr(y) + 3 * output.cols);
    return pixels;
}

class Contours : public ::testing::Test {
protected:
    void SetUp() override {
        // The plug-in's colour and mode are process-wide and earlier tests change them, so every
        // test starts from the defaults: colour 255, which is pure red, and mode 0.
        contours::couleur = 255;
        contours::mode = 0;
    }
};

TEST_F(Contours, MatchesTheCallsMadeDirectly) {
    // The seed moves on with every case, so each frame and colour is different yet the same on
    // every run.
    std::uint32_t seed = 100;
    for (const auto& size : plugintest::kSizes) {
        // Mode 7 lies outside 0..3 and is expected to behave like mode 0.
        for (const std::int32_t mode : {0, 1, 2, 3, 7}) {
            for (const std::int32_t level : {0, 50, 100}) {
                Frame src(size.width, size.height, size.extraStep), dst(size.width, size.height, size.extraStep);
                src.Randomise(seed++);
                const auto before = src.bytes;
                contours::mode = mode;
                // Derives a different 24-bit colour from each seed; the mask keeps it within the
                // three colour bytes.
                contours::couleur = static_cast<std::int32_t>(seed * 2654435761u & 0xFFFFFF);
                EXPECT_EQ(contours::Process(src.bytes.data(), src.step, dst.bytes.data(), dst.step, size.width,
                                            size.height, level),
                          0);
                // The ASSERT stops at the first mismatch, and the size, mode and level it prints
                // identify the failing case.
                ASSERT_EQ(dst.Pixels(), Reference(src, level, mode == 7 ? 0 : mode, contours::couleur))
                    << size.width << 'x' << size.height << " mode " << mode << " level " << level;
                // The source must come back unchanged, and the destination's padding must still
                // hold Frame::kPad.
                EXPECT_EQ(src.bytes, before);
                EXPECT_TRUE(dst.PaddingUntouched());
            }
        }
    }
}

// Cases worked by hand.
TEST_F(Contours, EdgeCases) {
    // A flat frame has no contour at any level: the background alone.
    for (const std::int32_t level : {0, 50, 100}) {
        for (const std::int32_t mode : {0, 1, 2, 3}) {
            // On a flat frame every grey pixel equals its local mean, and c is at least 5, so no
            // pixel falls below mean minus c and the mask stays empty.
            Frame src(9, 7), dst(9, 7);
            src.Fill(90, 120, 150);
            contours::mode = mode;
            contours::Process(src.bytes.data(), src.step, dst.bytes.data(), dst.step, 9, 7, level);
            const std::vector<unsigned char> expected =
                mode == 3 ? std::vector<unsigned char>{255, 255, 255} : std::vector<unsigned char>{90, 120, 150};
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 9; ++x)
                    ASSERT_EQ(std::vector<unsigned char>(dst.Pixel(x, y), dst.Pixel(x, y) + 3), expected)
                        << "mode " << mode << " level " << level;
        }
    }
    // Black strokes on white paper at level 50: a stroke pixel takes the colour, the paper far
    // from it stays white. Colour 0x00FF00 is pure green; the default 255 pure red.
    for (const std::int32_t colour : {0x00FF00, 255}) {
        Frame src(21, 21), dst(21, 21);
        src.Fill(255, 255, 255);
        // Draws a one-pixel black vertical stroke at x = 10, running from y = 5 to 15.
        for (int y = 5; y < 16; ++y) src.Set(10, y, 0, 0, 0);
        contours::mode = 2;
        contours::couleur = colour;
        contours::Process(src.bytes.data(), src.step, dst.bytes.data(), dst.step, 21, 21, 50);
        // Pixel (10, 10) is mid-stroke, at grey 0, far below the mean of its mostly white window,
        // so it takes the colour. The 11 x 11 window around (2, 2) reaches only x = 7, never sees
        // the stroke, and mode 2 copies the white through.
        const unsigned char* stroke = dst.Pixel(10, 10);
        EXPECT_EQ(stroke[0], (colour >> 16) & 0xFF);
        EXPECT_EQ(stroke[1], (colour >> 8) & 0xFF);
        EXPECT_EQ(stroke[2], colour & 0xFF);
        EXPECT_EQ(dst.Pixel(2, 2)[0], 255);
        EXPECT_EQ(dst.Pixel(2, 2)[1], 255);
        EXPECT_EQ(dst.Pixel(2, 2)[2], 255);
    }
}

// The smoothed background replicates the frame's edge. A white corner on black, 3 x 3 Gaussian
// (1 2 1) / 4 in each direction: replicated, the corner is 255 x 3/4 x 3/4 = 143.4 -> 143; with
// OpenCV's default reflection it would be 255 x 1/2 x 1/2 = 63.75 -> 64.
TEST_F(Contours, SmoothingReplicatesTheBorder) {
    Frame src(3, 3), dst(3, 3);
    src.Fill(0, 0, 0);
    // Sets only the top-left pixel to white on a black 3 x 3 frame, so each output value is a
    // product of kernel weights.
    src.Set(0, 0, 255, 255, 255);
    contours::mode = 0;
    // At level 300 the offset exceeds every difference: no contour, the background alone.
    contours::Process(src.bytes.data(), src.step, dst.bytes.data(), dst.step, 3, 3, 300);
    // All three channels hold the same value, so checking blue alone is enough.
    EXPECT_EQ(dst.Pixel(0, 0)[0], 143);
    // Pixel (1, 0) sees the corner as its left neighbour (weight 1/4) and through the replicated
    // row above it as well (3/4 vertically).
    EXPECT_EQ(dst.Pixel(1, 0)[0], 48);  // 255 x 1/4 x 3/4 = 47.8
    // The centre pixel sees the corner only diagonally: 1/4 horizontally times 1/4 vertically.
    EXPECT_EQ(dst.Pixel(1, 1)[0], 16);  // 255 / 16 = 15.9
}

TEST_F(Contours, ThresholdOffsetByLevel) {
    EXPECT_DOUBLE_EQ(contours::ThresholdOffset(0), 5.0);
    EXPECT_NEAR(contours::ThresholdOffset(50), 13.591, 0.001);
    EXPECT_NEAR(contours::ThresholdOffset(100), 36.945, 0.001);
    // Far levels stay finite numbers.
    EXPECT_TRUE(std::isfinite(contours::ThresholdOffset(2147483647)));
    // At the lowest level the plain exponential would underflow to 0; the test requires a strictly
    // positive offset.
    EXPECT_GT(contours::ThresholdOffset(-2147483647 - 1), 0.0);
}

TEST_F(Contours, DestinationStepOfItsOwn) {
    const int w = 13, h = 9;
    Frame src(w, h, 8);
    src.Randomise(3);
    // The reference uses level 50, mode 0 and colour 255, which is exactly the state SetUp leaves.
    const auto expected = Reference(src, 50, 0, 255);
    // The three destination steps are an exact row of 39 bytes, 5 bytes extra and 40 beyond the
    // source's own step. Process must therefore walk the destination with dstStep and not with
    // src.step.
    for (const int dstStep : {w * 3, w * 3 + 5, src.step + 40}) {
        std::unique_ptr<unsigned char[]> dst(new unsigned char[std::size_t(dstStep) * h]);
        // Fills the destination with 0xEE so that any byte written past the pixels of a row shows
        // up.
        std::fill_n(dst.get(), dstStep * h, 0xEE);
        contours::Process(src.bytes.data(), src.step, dst.get(), dstStep, w, h, 50);
        std::vector<unsigned char> pixels;
        for (int y = 0; y < h; ++y) {
            pixels.insert(pixels.end(), dst.get() + y * dstStep, dst.get() + y * dstStep + 3 * w);
            for (int x = 3 * w; x < dstStep; ++x) ASSERT_EQ(dst[y * dstStep + x], 0xEE);
        }
        EXPECT_EQ(pixels, expected) << dstStep;
    }
    std::vector<unsigned char> dst(64, 0xEE);
    // A step of 38 bytes is one byte short of a 13-pixel row. Process is expected to write nothing
    // at all, and the 64-byte buffer must stay all 0xEE.
    contours::Process(src.bytes.data(), src.step, dst.data(), w * 3 - 1, w, 1, 50);
    EXPECT_EQ(dst, std::vector<unsigned char>(64, 0xEE));
}

TEST_F(Contours, SettingsAtLoadAndUnload) {
    const struct {
        const char* stored;
        std::int32_t couleur, mode;
        const char* written;
    } cases[] = {
        {nullptr, 255, 0, "[Contours]\r\ncouleur=255\r\nmode=0\r\n"},
        {"[Contours]\r\ncouleur=65280\r\nmode=  +3 \r\n", 65280, 3, "[Contours]\r\ncouleur=65280\r\nmode=  3 \r\n"},
        {"[Contours]\r\nmode=x\r\n", 255, 0, "[Contours]\r\nmode=0\r\ncouleur=255\r\n"},
        {"[Contours]\r\ncouleur=\r\nmode=-1\r\n", 0, -1, "[Contours]\r\ncouleur=0\r\nmode=-1\r\n"},
    };
    for (const auto& c : cases) {
        ProgramFolder folder;
        if (c.stored != nullptr) folder.Write("Ovelio.ini", c.stored);
        // Both values are first set to 1, so every value checked afterwards must have come from
        // OnLoad.
        contours::couleur = 1;
        contours::mode = 1;
        contours::OnLoad();
        EXPECT_EQ(contours::couleur, c.couleur);
        EXPECT_EQ(contours::mode, c.mode);
        EXPECT_EQ(folder.Read("Ovelio.ini"), c.written);
        // The colour is changed just before unloading to show that OnUnload saves the current
        // value and not the one loaded.
        contours::couleur = 16711680;
        contours::OnUnload();
        EXPECT_NE(folder.Read("Ovelio.ini").find("couleur=16711680\r\n"), std::string::npos);
    }
}

class ContoursDialog : public Contours {
protected:
    void SetUp() override {
        Contours::SetUp();
        // Widgets cannot be created without a QApplication, so it must exist before any dialog is
        // made.
        plugintest::EnsureApplication();
    }
};

TEST_F(ContoursDialog, MarksTheModeAndTakesAChoiceAtOnce) {
    const struct {
        std::int32_t mode;
        const char* marked;
    } cases[] = {{0, "1004"}, {1, "1005"}, {2, "1007"}, {3, "1008"}, {4, "1004"}, {-1, "1004"}};
    for (const auto& c : cases) {
        contours::mode = c.mode;
        std::unique_ptr<QDialog> dialog(contours::CreateDialog(nullptr));
        for (const char* id : {"1004", "1005", "1007", "1008"}) {
            EXPECT_EQ(dialog->findChild<QRadioButton*>(id)->isChecked(), std::string(id) == c.marked) << c.mode;
        }
    }
    const struct {
        const char* id;
        std::int32_t mode;
    } clicks[] = {{"1005", 1}, {"1007", 2}, {"1008", 3}, {"1004", 0}};
    std::unique_ptr<QDialog> dialog(contours::CreateDialog(nullptr));
    for (const auto& c : clicks) {
        // Each click must change contours::mode at once, before the dialog is confirmed.
        dialog->findChild<QRadioButton*>(c.id)->click();
        EXPECT_EQ(contours::mode, c.mode);
    }
    dialog->findChild<QRadioButton*>("1008")->click();
    dialog->findChild<QPushButton*>("1")->click();
    EXPECT_EQ(contours::mode, 3);
}

TEST_F(ContoursDialog, ColourChosenThenCancelPutsBothBack) {
    contours::mode = 1;
    contours::couleur = 255;
    std::int32_t result = -1;
    const bool ended = plugintest::WhileModal(
        [](QWidget* modal) {
            modal->findChild<QRadioButton*>("1008")->click();
            // The chooser is modal in its turn: pick pure green there and confirm.
            QTimer::singleShot(0, [] {
                auto* chooser = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
                ASSERT_NE(chooser, nullptr);
                // The chooser opens on the current colour: 255 in the low byte is QColor(255, 0,
                // 0).
                EXPECT_EQ(chooser->currentColor(), QColor(255, 0, 0));
                chooser->setCurrentColor(QColor(0, 255, 0));
                chooser->accept();
            });
            modal->findChild<QPushButton*>("1006")->click();
            EXPECT_EQ(contours::couleur, 0x00FF00);
            EXPECT_EQ(contours::mode, 3);
            // Per the test name this is the Cancel button, and both the mode and the colour
            // changed above must be restored.
            modal->findChild<QPushButton*>("2")->click();
        },
        [&] { result = contours::RunDialog(nullptr); });
    EXPECT_TRUE(ended);
    // RunDialog returns 0 even when the dialog is cancelled.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(contours::couleur, 255);
    EXPECT_EQ(contours::mode, 1);
}

TEST_F(ContoursDialog, EscapeAndCloseBoxCancel) {
    for (const bool escape : {true, false}) {
        contours::mode = 0;
        contours::couleur = 255;
        std::unique_ptr<QDialog> dialog(contours::CreateDialog(nullptr));
        dialog->show();
        // Clicking changes the mode at once; Escape or closing the window must then set it back to
        // 0.
        dialog->findChild<QRadioButton*>("1005")->click();
        if (escape) plugintest::PressEscape(dialog.get());
        else dialog->close();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(contours::mode, 0);
    }
}

// The chooser offers the plug-in's own custom colours again, kept from one opening to the
// next, and leaves the host's custom colours as they were.
TEST_F(ContoursDialog, CustomColoursKeptForTheProcess) {
    // Clears the plug-in's own custom colours, so the first opening must offer black in slot 0.
    for (auto& c : contours::customColours) c = 0;
    // Puts a host colour in slot 0; it must be back in place once the chooser has closed.
    QColorDialog::setCustomColor(0, QColor(1, 2, 3));
    std::int32_t colour = 255;
    plugintest::WhileModal(
        [](QWidget* modal) {
            auto* chooser = qobject_cast<QColorDialog*>(modal);
            ASSERT_NE(chooser, nullptr);
            EXPECT_EQ(QColorDialog::customColor(0), QColor(0, 0, 0));  // all 0 at first
            QColorDialog::setCustomColor(0, QColor(10, 20, 30));      // the user defines one
            chooser->reject();
        },
        [&] { contours::ChooseContourColour(nullptr, colour); });
    EXPECT_EQ(colour, 255);  // cancelled: unchanged
    // The custom colour is kept even though the chooser was cancelled, and it is packed
    // 0x00BBGGRR: QColor(10, 20, 30) gives 0x1E140A.
    EXPECT_EQ(contours::customColours[0], 0x1E140Au);
    EXPECT_EQ(QColorDialog::customColor(0), QColor(1, 2, 3));
    QColor offered;
    plugintest::WhileModal(
        [&offered](QWidget* modal) {
            offered = QColorDialog::customColor(0);
            auto* chooser = qobject_cast<QColorDialog*>(modal);
            chooser->setCurrentColor(QColor(10, 20, 30));
            chooser->accept();
        },
        [&] { contours::ChooseContourColour(nullptr, colour); });
    EXPECT_EQ(offered, QColor(10, 20, 30));
    // An accepted colour is packed the same way into the caller's variable.
    EXPECT_EQ(colour, 0x1E140A);
}

}  // namespace
