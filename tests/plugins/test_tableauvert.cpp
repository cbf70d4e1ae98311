// The green-board plug-in: processing against OpenCV's calls made directly, the contrast table
// and the scaling worked by hand, the edge cases, settings at load and unload, the dialog.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <memory>
#include <vector>

#include "tests/plugins/dialog_test_support.h"
#include "tests/plugins/plugin_test_support.h"
#include "plugins/pluginTableauVert/TableauVert.h"
#include "plugins/pluginTableauVert/TableauVertDialog.h"

namespace tv = tableauvert;
using plugintest::Frame;
using plugintest::ProgramFolder;

namespace {

// The processing as the calls of its definition, one after the other.
std::vector<unsigned char> Reference(const Frame& src, std::int32_t level) {
    // Wraps the source bytes without copying, using the frame's step as the row stride so that row
    // padding is skipped. The const_cast is only there because cv::Mat takes a non-const pointer;
    // the reference never writes through it.
    const cv::Mat input(src.height, src.width, CV_8UC3, const_cast<unsigned char*>(src.bytes.data()), std::size_t(src.step));
    // A mode outside 0 to 3 makes the reference return the source pixels unchanged, packed row by
    // row.
    if (tv::mode < 0 || tv::mode > 3) {
        std::vector<unsigned char> same;
        for (int y = 0; y < src.height; ++y) same.insert(same.end(), input.ptr(y), input.ptr(y) + 3 * src.width);
        return same;
    }
    cv::Mat grey, temporary, work, output;
    cv::cvtColor(input, grey, cv::COLOR_BGR2GRAY);
    // A 7 by 7 square anchored at its centre. Strokes narrower than 7 pixels vanish under the
    // opening, so the top-hat keeps them.
    const cv::Mat element = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(7, 7), cv::Point(3, 3));
    // Only preInversion equal to 1 selects the black-hat, which finds dark strokes; 0, 2 and any
    // other value keep the top-hat, which finds bright strokes. Edges replicate the border pixels.
    cv::morphologyEx(grey, work, tv::preInversion == 1 ? cv::MORPH_BLACKHAT : cv::MORPH_TOPHAT, element,
                     cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
    // convertTo rounds and saturates. Level 50 scales by 5.1, so 180 becomes 918 and saturates to
    // 255. A level of 0 or below keeps a scale of 1.
    work.convertTo(grey, CV_8U, level > 0 ? 255.0 / level : 1.0, 0.0);
    // The contrast table is applied only when compression is exactly 1; 0 and 2 both skip it.
    if (tv::compression == 1) cv::LUT(grey, cv::Mat(1, 256, CV_8UC1, tv::compressionTable), grey);
    // The mask is 255 where the scaled value is under 48. These faint pixels are treated as board
    // rather than stroke.
    const cv::Mat faint = grey < 48;
    // Channels are merged in blue, green, red order. Mode 0 lifts green by 48 on faint pixels, so
    // a 0 becomes (0, 48, 0). Mode 1 is plain grey. Mode 2 gives green at least 48 and zeroes blue
    // and red where the pixel is faint. Mode 3 zeroes all three channels where the pixel is faint.
    switch (tv::mode) {
    case 0:
        work = grey.clone();
        cv::add(grey, cv::Scalar(48), work, faint);
        cv::merge(std::vector<cv::Mat>{grey, work, grey}, output);
        break;
    case 1: cv::merge(std::vector<cv::Mat>{grey, grey, grey}, output); break;
    case 2:
        work = cv::max(grey, 48);
        temporary = grey.clone();
        temporary.setTo(0, faint);
        cv::merge(std::vector<cv::Mat>{temporary, work, temporary}, output);
        break;
    default:
        work = grey.clone();
        work.setTo(0, faint);
        cv::merge(std::vector<cv::Mat>{work, work, work}, output);
        break;
    }
    std::vector<unsigned char> pixels;
    // Rows are packed tightly at 3 bytes per pixel, the same layout the comparisons with Process's
    // output use.
    for (int y = 0; y < output.rows; ++y) pixels.insert(pixels.end(), output.ptr(y), output.ptr(y) + 3 * output.cols);
    return pixels;
}

std::vector<unsigned char> PixelOf(const Frame& f, int x, int y) { return {f.Pixel(x, y), f.Pixel(x, y) + 3}; }

class GreenBoard : public ::testing::Test {
protected:
    // The namespace-level settings and table persist from test to test. Each test therefore starts
    // from a rebuilt table and the default values.
    void SetUp() override {
        tv::BuildCompressionTable();
        tv::mode = tv::kDefaultMode;
        tv::preInversion = tv::kDefaultPreInversion;
        tv::compression = tv::kDefaultCompression;
    }
    // Runs the processing, expects the result 0, and returns the destination pixels for
    // comparison.
    std::vector<unsigned char> Process(const Frame& src, Frame& dst, std::int32_t level) {
        EXPECT_EQ(tv::Process(src.bytes.data(), src.step, dst.bytes.data(), dst.step, src.width, src.height, level), 0);
        return dst.Pixels();
    }
};

TEST_F(GreenBoard, ContrastTableEntries) {
    const struct {
        int index, value;
    } entries[] = {{0, 0}, {1, 0}, {16, 2}, {64, 32}, {100, 78}, {127, 126}, {128, 129}, {191, 223}, {254, 255}, {255, 255}};
    for (const auto& e : entries) EXPECT_EQ(tv::compressionTable[e.index], e.value) << e.index;
    // Besides the fixed entries, the table must never decrease from one index to the next.
    for (int i = 1; i < 256; ++i) EXPECT_GE(tv::compressionTable[i], tv::compressionTable[i - 1]) << i;
}

TEST_F(GreenBoard, ScaleByLevel) {
    // A level of zero or below gives a scale of 1; any other level gives 255 divided by the level.
    EXPECT_EQ(tv::StrokeScale(0), 1.0);
    EXPECT_EQ(tv::StrokeScale(-5), 1.0);
    EXPECT_EQ(tv::StrokeScale(1), 255.0);
    EXPECT_DOUBLE_EQ(tv::StrokeScale(50), 5.1);
    EXPECT_DOUBLE_EQ(tv::StrokeScale(100), 2.55);
}

// A single bright pixel of 20 + w on a board of 20 gives the top-hat w there. Scaled, a half
// rounds to the even neighbour: at level 10 (25.5) w = 1 gives 25.5 -> 26, 3 gives 76.5 -> 76,
// 5 gives 127.5 -> 128, 7 gives 178.5 -> 178; at level 2 (127.5) w = 1 gives 128; at level 0
// (scale 1) w stays; at level 1 everything from 1 on saturates.
TEST_F(GreenBoard, ScalingRoundsHalfToEven) {
    const struct {
        std::int32_t level;
        int w, out;
    } cases[] = {{10, 1, 26}, {10, 3, 76}, {10, 5, 128}, {10, 7, 178}, {2, 1, 128}, {0, 9, 9}, {1, 1, 255}, {50, 5, 26}, {100, 2, 5}};
    // With mode 1 and no table, every channel of the output is exactly the scaled top-hat.
    tv::mode = 1;
    tv::compression = 0;
    for (const auto& c : cases) {
        Frame src(15, 15), dst(15, 15);
        src.Fill(20, 20, 20);
        const auto v = static_cast<unsigned char>(20 + c.w);
        src.Set(7, 7, v, v, v);
        Process(src, dst, c.level);
        EXPECT_EQ(PixelOf(dst, 7, 7), std::vector<unsigned char>(3, static_cast<unsigned char>(c.out))) << c.level << ' ' << c.w;
        // Pixel (3, 3) is four pixels from the bright one, outside its 7 by 7 neighbourhood. Its
        // top-hat is 0 whatever the level.
        EXPECT_EQ(PixelOf(dst, 3, 3), std::vector<unsigned char>(3, 0));
    }
}

TEST_F(GreenBoard, MatchesTheCallsMadeDirectly) {
    std::uint32_t seed = 900;
    for (const auto& size : plugintest::kSizes) {
        // Mode 7 checks the unchanged-copy path, and pre 2 checks that only 1 switches to the
        // black-hat. The seed modulo 3 cycles compression through 0, 1 and 2.
        for (const std::int32_t mode : {0, 1, 2, 3, 7}) {
            for (const std::int32_t pre : {0, 1, 2}) {
                for (const std::int32_t level : {0, 10, 50, 100}) {
                    Frame src(size.width, size.height, size.extraStep), dst(size.width, size.height, size.extraStep);
                    src.Randomise(seed++);
                    const auto before = src.bytes;
                    tv::mode = mode;
                    tv::preInversion = pre;
                    tv::compression = static_cast<std::int32_t>(seed % 3);
                    ASSERT_EQ(Process(src, dst, level), Reference(src, level))
                        << size.width << 'x' << size.height << " mode " << mode << " pre " << pre << " level " << level;
                    EXPECT_EQ(src.bytes, before);
                    EXPECT_TRUE(dst.PaddingUntouched());
                }
            }
        }
    }
}

TEST_F(GreenBoard, EdgeCases) {
    // A flat frame: no stroke; the board colour of each rendering (table[0] = 0 keeps 0).
    const struct {
        std::int32_t mode;
        std::vector<unsigned char> out;
    } flat[] = {{0, {0, 48, 0}}, {1, {0, 0, 0}}, {2, {0, 48, 0}}, {3, {0, 0, 0}}};
    for (const auto& c : flat) {
        for (const std::int32_t level : {0, 1, 50, 100}) {
            Frame src(12, 10), dst(12, 10);
            src.Fill(90, 140, 60);
            tv::mode = c.mode;
            Process(src, dst, level);
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 12; ++x) ASSERT_EQ(PixelOf(dst, x, y), c.out) << "mode " << c.mode;
        }
    }
    // A dark board of 20 with a chalk line two pixels wide of 200, level 50, mode 0, with the
    // contrast table: top-hat 180, scaled 918 -> 255, kept 255 by the table: white on green.
    {
        tv::mode = 0;
        // The line is two pixels wide, narrower than the 7 pixel element, so the opening removes
        // it and the top-hat on the line is 200 - 20 = 180.
        Frame src(20, 12), dst(20, 12);
        src.Fill(20, 20, 20);
        for (int y = 0; y < 12; ++y) {
            src.Set(9, y, 200, 200, 200);
            src.Set(10, y, 200, 200, 200);
        }
        Process(src, dst, 50);
        EXPECT_EQ(PixelOf(dst, 9, 5), (std::vector<unsigned char>{255, 255, 255}));
        EXPECT_EQ(PixelOf(dst, 10, 0), (std::vector<unsigned char>{255, 255, 255}));
        EXPECT_EQ(PixelOf(dst, 2, 5), (std::vector<unsigned char>{0, 48, 0}));
        // The same line on a light board needs the black-hat: with preInversion 1 a bright line
        // is no stroke; with 2 (not 1) the top-hat stays in use.
        tv::preInversion = 1;
        Process(src, dst, 50);
        // The black-hat is the closing minus the image. On the brightest pixels the closing equals
        // the image, so the result there is 0, which is faint and gives the board colour.
        EXPECT_EQ(PixelOf(dst, 9, 5), (std::vector<unsigned char>{0, 48, 0}));
        tv::preInversion = 2;
        Process(src, dst, 50);
        EXPECT_EQ(PixelOf(dst, 9, 5), (std::vector<unsigned char>{255, 255, 255}));
    }
    // A mode from the settings file outside 0 to 3: the frame unchanged.
    for (const std::int32_t mode : {7, -1}) {
        Frame src(9, 5, 3), dst(9, 5, 3);
        src.Randomise(77);
        tv::mode = mode;
        // The expected output is simply the source pixels for both modes outside the range.
        EXPECT_EQ(Process(src, dst, 50), src.Pixels());
    }
}

TEST_F(GreenBoard, DestinationStepOfItsOwn) {
    const int w = 9, h = 11;
    Frame src(w, h, 12);
    src.Randomise(5);
    for (const std::int32_t mode : {0, 7}) {
        tv::mode = mode;
        // The reference is recomputed for each mode because it reads the current mode.
        const auto expected = Reference(src, 50);
        // The steps cover a tight destination, a padded one and one wider than the source's step.
        // The 0xEE fill shows that the padding bytes are never written.
        for (const int dstStep : {w * 3, w * 3 + 7, src.step + 40}) {
            std::unique_ptr<unsigned char[]> dst(new unsigned char[std::size_t(dstStep) * h]);
            std::fill_n(dst.get(), dstStep * h, 0xEE);
            tv::Process(src.bytes.data(), src.step, dst.get(), dstStep, w, h, 50);
            std::vector<unsigned char> pixels;
            for (int y = 0; y < h; ++y) {
                pixels.insert(pixels.end(), dst.get() + y * dstStep, dst.get() + y * dstStep + 3 * w);
                for (int x = 3 * w; x < dstStep; ++x) ASSERT_EQ(dst[y * dstStep + x], 0xEE);
            }
            EXPECT_EQ(pixels, expected) << dstStep;
        }
    }
}

TEST_F(GreenBoard, SettingsReadAtLoadWrittenAtUnload) {
    const struct {
        const char* stored;
        std::int32_t mode, pre, compression;
    } cases[] = {
        {nullptr, 0, 0, 1},
        {"[TableauVert]\r\nmode= 3\r\npreInversion=2\r\ncompression=\r\n", 3, 2, 0},
        {"[tableauvert]\r\nMODE=-2x\r\npreinversion=+1\r\n", -2, 1, 1},
    };
    for (const auto& c : cases) {
        ProgramFolder folder;
        if (c.stored != nullptr) folder.Write("Ovelio.ini", c.stored);
        // The mode and a table entry are set to wrong values first, so the checks prove that
        // OnLoad rebuilds the table and reads every setting.
        tv::mode = 5;
        tv::compressionTable[128] = 0;
        tv::OnLoad();
        EXPECT_EQ(tv::compressionTable[128], 129);
        EXPECT_EQ(tv::mode, c.mode);
        EXPECT_EQ(tv::preInversion, c.pre);
        EXPECT_EQ(tv::compression, c.compression);
        // Nothing is written at load.
        EXPECT_EQ(folder.Exists("Ovelio.ini"), c.stored != nullptr);
        if (c.stored != nullptr) {
            EXPECT_EQ(folder.Read("Ovelio.ini"), c.stored);
        }
        tv::mode = 2;
        tv::OnUnload();
        const std::string written = folder.Read("Ovelio.ini");
        // For files that already existed only the stored mode is checked loosely. The exact text
        // is compared only when no file existed before.
        EXPECT_NE(written.find("2\r\n"), std::string::npos) << written;
        if (c.stored == nullptr) {
            EXPECT_EQ(written, "[TableauVert]\r\nmode=2\r\npreInversion=0\r\ncompression=1\r\n");
        }
    }
}

class GreenBoardDialog : public GreenBoard {
protected:
    void SetUp() override {
        GreenBoard::SetUp();
        plugintest::EnsureApplication();
    }
};

TEST_F(GreenBoardDialog, ShowsTheSettings) {
    const struct {
        std::int32_t mode, pre, compression;
        const char* marked;
        bool clair, compressed;
    } cases[] = {{0, 0, 1, "1004", false, true}, {1, 1, 0, "1005", true, false}, {2, 2, 2, "1007", false, false},
                 {3, -1, 1, "1008", false, true}, {7, 1, 1, "1004", true, true}};
    for (const auto& c : cases) {
        tv::mode = c.mode;
        tv::preInversion = c.pre;
        tv::compression = c.compression;
        std::unique_ptr<QDialog> dialog(tv::CreateDialog(nullptr));
        for (const char* id : {"1004", "1005", "1007", "1008"})
            EXPECT_EQ(dialog->findChild<QRadioButton*>(id)->isChecked(), std::string(id) == c.marked) << c.mode;
        EXPECT_EQ(dialog->findChild<QCheckBox*>("1009")->isChecked(), c.clair) << c.pre;
        EXPECT_EQ(dialog->findChild<QCheckBox*>("1010")->isChecked(), c.compressed) << c.compression;
    }
}

TEST_F(GreenBoardDialog, ChoicesTakeEffectAtOnceAndTogglesStoreZeroOrOne) {
    // A stored 2 counts as off, yet the box's own click stores 1 and then 0, never 2.
    tv::preInversion = 2;  // off, from the settings file
    tv::compression = 1;
    std::unique_ptr<QDialog> dialog(tv::CreateDialog(nullptr));
    const struct {
        const char* id;
        std::int32_t mode;
    } radios[] = {{"1005", 1}, {"1007", 2}, {"1008", 3}, {"1004", 0}};
    for (const auto& r : radios) {
        dialog->findChild<QRadioButton*>(r.id)->click();
        EXPECT_EQ(tv::mode, r.mode);
    }
    auto* clair = dialog->findChild<QCheckBox*>("1009");
    clair->click();
    EXPECT_EQ(tv::preInversion, 1);  // one click switches a stored 2 on
    clair->click();
    EXPECT_EQ(tv::preInversion, 0);
    auto* compressed = dialog->findChild<QCheckBox*>("1010");
    compressed->click();
    EXPECT_EQ(tv::compression, 0);
    compressed->click();
    EXPECT_EQ(tv::compression, 1);
}

TEST_F(GreenBoardDialog, ResetRestoresTheDefaultsAndEnds) {
    tv::mode = 3;
    tv::preInversion = 1;
    tv::compression = 0;
    std::int32_t result = -1;
    // Button "2" is expected to restore all three defaults and end the dialog with the result 0.
    const bool ended = plugintest::WhileModal([](QWidget* d) { d->findChild<QPushButton*>("2")->click(); },
                                              [&] { result = tv::RunDialog(nullptr); });
    EXPECT_TRUE(ended);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(tv::mode, 0);
    EXPECT_EQ(tv::preInversion, 0);
    EXPECT_EQ(tv::compression, 1);
}

// OK, Escape and the close box end the dialog keeping the choices: dismissing it never wipes
// the settings, only the Reset button does.
TEST_F(GreenBoardDialog, OtherWaysOutKeepTheChoices) {
    const struct {
        const char* how;
        void (*leave)(QWidget*);
    } ways[] = {
        {"OK", [](QWidget* d) { d->findChild<QPushButton*>("1")->click(); }},
        {"Escape", [](QWidget* d) { plugintest::PressEscape(d); }},
        {"close box", [](QWidget* d) { d->close(); }},
    };
    for (const auto& way : ways) {
        tv::mode = 0;
        tv::compression = 1;
        std::int32_t result = -1;
        // The first function acts on the open dialog: it picks mode 3, switches the table off,
        // then leaves by one of the three ways. The second function runs the dialog. Afterwards
        // the two choices must still hold.
        const bool ended = plugintest::WhileModal(
            [&way](QWidget* d) {
                d->findChild<QRadioButton*>("1008")->click();
                d->findChild<QCheckBox*>("1010")->click();
                way.leave(d);
            },
            [&] { result = tv::RunDialog(nullptr); });
        EXPECT_TRUE(ended) << way.how;
        EXPECT_EQ(result, 0) << way.how;
        EXPECT_EQ(tv::mode, 3) << way.how;
        EXPECT_EQ(tv::compression, 0) << way.how;
    }
}

}  // namespace
