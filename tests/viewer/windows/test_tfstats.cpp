// The statistics window: its nine lines and its plot for known frames and histograms, and its
// life in the program: shown and hidden by the settings when the expert options close, hidden
// by Escape, and no histogram work while it is hidden.
#include "viewer/windows/TFStats.h"

#include "include/ov/app_messages.h"
#include "include/ov/frame.h"
#include "platform/clock/PerformanceCounter.h"
#include "platform/qt/app_messages.h"
#include "tests/support/test_application.h"
#include "viewer/mainwindow/TFMain.h"
#include "viewer/measure/JHisto.h"
#include "viewer/settings/OvSettings.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// Readable failures: the texts as they are.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

using ovtest::Drain;

// A frame of the Frame layout whose pixel bytes, taken row after row, are `bytes`; the padding
// bytes at the end of each row hold `padding`, which no statistic may count.
struct Frame {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rows;

    Frame(int w, int h, const std::vector<std::uint8_t>& bytes, std::uint8_t padding) : width(w), height(h) {
        const std::int64_t step = ov::frameRowStep(w);
        rows.assign(static_cast<std::size_t>(step * h), padding);
        std::size_t next = 0;
        for (int y = 0; y < h; ++y)
            for (int i = 0; i < 3 * w; ++i) rows[static_cast<std::size_t>(y * step + i)] = bytes[next++];
    }
};

// The bytes value -> count, in this order, as a flat list.
std::vector<std::uint8_t> Bytes(const std::vector<std::pair<int, int>>& counts) {
    std::vector<std::uint8_t> out;
    for (const auto& [value, count] : counts)
        out.insert(out.end(), static_cast<std::size_t>(count), static_cast<std::uint8_t>(value));
    return out;
}

JHisto Computed(const Frame& f) {
    JHisto h;
    h.compute(f.rows.data(), ov::frameRowStep(f.width), 0, 0, f.width, f.height);
    h.computeStatistics();
    return h;
}

QStringList Lines(const std::array<const char8_t*, 9>& utf8) {
    QStringList out;
    for (const char8_t* line : utf8) out << QString::fromUtf8(line);
    return out;
}

bool Yellow(const QImage& image, int x, int y) { return image.pixelColor(x, y) == QColor(255, 255, 0); }
bool Black(const QImage& image, int x, int y) { return image.pixelColor(x, y) == QColor(0, 0, 0); }

class Statistics : public ::testing::Test {
protected:
    void SetUp() override { ovtest::TestApplication(); }
};

}  // namespace

// ---------------------------------------------------------------- The lines

TEST_F(Statistics, NineLinesOfHandMadeFrames) {
    // 10 x 20 pixels, 600 bytes: the 0.5 % tails hold 3 bytes, so the low point is where more
    // than 3 lie at or below (15), the high point where more than 3 lie at or above (240).
    const Frame tails(10, 20, Bytes({{5, 2}, {15, 3}, {100, 295}, {150, 296}, {240, 3}, {250, 1}}), 77);
    const Frame black(720, 576, std::vector<std::uint8_t>(3 * 720 * 576, 0), 0);
    // The accented letters as universal character names: the same text whatever the encoding
    // this file is read in.
    const struct {
        const Frame& frame;
        std::array<const char8_t*, 9> lines;
    } cases[] = {
        {tails,
         {u8"nb pixels      = 600", u8"moyenne        = 124", u8"\u00e9cart type     = 28",
          u8"m\u00e9diane        = 100", u8"min            = 5", u8"max            = 250",
          u8"min pond\u00e9r\u00e9    = 15", u8"max pond\u00e9r\u00e9    = 240", u8"fond noir      = 1"}},
        {black,
         {u8"nb pixels      = 1244160", u8"moyenne        = 0", u8"\u00e9cart type     = 0",
          u8"m\u00e9diane        = 0", u8"min            = 0", u8"max            = 0", u8"min pond\u00e9r\u00e9    = 0",
          u8"max pond\u00e9r\u00e9    = 0", u8"fond noir      = 0"}},
    };
    for (const auto& c : cases) {
        TFStats stats;
        EXPECT_TRUE(stats.lines().isEmpty());
        stats.afficherStatistiques(Computed(c.frame));
        EXPECT_EQ(stats.lines(), Lines(c.lines)) << c.frame.width << " x " << c.frame.height;
        // Every line, the widest sample count included, fits the box in the face it chose.
        const QFontMetrics m(stats.Memo1->font());
        QStringList shown = stats.lines();
        shown << statisticsLine(0, 24'883'200);
        for (const QString& line : shown)
            EXPECT_LE(m.horizontalAdvance(line), stats.Memo1->contentsRect().width()) << line.toStdString();
        EXPECT_LE(9 * m.height(), stats.Memo1->contentsRect().height());
    }
}

TEST_F(Statistics, EveryLabelIsSeventeenCharactersBeforeItsValue) {
    for (int line = 0; line < 9; ++line) {
        const QString text = statisticsLine(line, -42);
        ASSERT_EQ(text.size(), 20) << line;
        EXPECT_TRUE(text.left(17).endsWith(QStringLiteral("= "))) << line;
        EXPECT_EQ(text.mid(17), QStringLiteral("-42"));
    }
    EXPECT_TRUE(statisticsLine(9, 1).isEmpty());
}

TEST_F(Statistics, MeanAndDeviationAreTruncatedTowardZero) {
    JHisto h;
    h.sampleCount = 3;
    h.mean = 127.99f;
    h.standardDeviation = 0.999f;
    h.darkBackground = 1;
    const StatisticsValues v = statisticsValues(h);
    EXPECT_EQ(v[0], 3);
    EXPECT_EQ(v[1], 127);
    EXPECT_EQ(v[2], 0);
    EXPECT_EQ(v[8], 1);
}

TEST_F(Statistics, AFreedHistogramLeavesTheWindowAsItWas) {
    TFStats stats;
    const Frame f(2, 1, {1, 2, 3, 4, 5, 6}, 0);
    JHisto h = Computed(f);
    stats.afficherStatistiques(h);
    const QStringList before = stats.lines();
    const HistogramPolyline plotted = stats.polyline();
    h.sampleCount = 99;
    h.freeHistogram();
    stats.afficherStatistiques(h);
    EXPECT_EQ(stats.lines(), before);
    EXPECT_EQ(stats.polyline(), plotted);
}

// ---------------------------------------------------------------- The plot

TEST_F(Statistics, PolylinePointsOfKnownHistograms) {
    struct Case {
        const char* what;
        int height;
        std::vector<std::pair<int, float>> bins;    // the others hold 0
        std::vector<std::pair<int, int>> expected;  // byte value -> y
    };
    const Case cases[] = {
        // All in bin 0: up far past the top edge, then flat one pixel above the bottom.
        {"black frame", 137, {{0, 1.0f}}, {{0, -1864}, {1, 136}, {128, 136}, {255, 136}}},
        {"5 % rises 100 pixels", 137, {{10, 0.05f}, {11, 0.0004f}}, {{9, 136}, {10, 36}, {11, 135}}},
        // 137 - 2000 x 0.06825 - 1 is -0.5: truncated to 0, not floored to -1.
        {"toward zero", 137, {{200, 0.06825f}, {201, 0.068f}}, {{200, 0}, {201, 0}, {202, 136}}},
        {"another height", 100, {{255, 0.01f}}, {{0, 99}, {255, 79}}},
    };
    for (const Case& c : cases) {
        std::array<float, 256> shares{};
        for (const auto& [bin, share] : c.bins) shares[static_cast<std::size_t>(bin)] = share;
        HistogramPolyline points{};
        histogramPolyline(shares.data(), c.height, points);
        EXPECT_EQ(points[0], QPoint(0, c.height)) << c.what;
        for (int i = 0; i < 256; ++i) EXPECT_EQ(points[static_cast<std::size_t>(i) + 1].x(), i) << c.what;
        for (const auto& [bin, y] : c.expected)
            EXPECT_EQ(points[static_cast<std::size_t>(bin) + 1].y(), y) << c.what << ", bin " << bin;
    }

    // An even spread: a flat line trunc(137 - 7.8125 - 1) = 128.
    std::array<float, 256> even;
    even.fill(1.0f / 256.0f);
    HistogramPolyline points{};
    histogramPolyline(even.data(), 137, points);
    for (std::size_t i = 1; i < points.size(); ++i) ASSERT_EQ(points[i].y(), 128) << i;
}

TEST_F(Statistics, WindowPlotsTheFramesHistogramInYellowOnBlack) {
    TFStats stats;
    ASSERT_EQ(stats.Image1->size(), QSize(257, 137));
    const QImage emptyMemo = stats.Memo1->grab().toImage();
    const QImage empty = stats.Image1->grab().toImage();
    for (const QPoint p : {QPoint(0, 0), QPoint(0, 136), QPoint(128, 128), QPoint(256, 136)})
        EXPECT_TRUE(Black(empty, p.x(), p.y())) << p.x() << ", " << p.y();

    // A black frame: a vertical line at x = 0 to the top edge, then flat at y = 136.
    stats.afficherStatistiques(Computed(Frame(4, 2, std::vector<std::uint8_t>(24, 0), 0)));
    EXPECT_EQ(stats.polyline()[1], QPoint(0, -1864));
    const QImage black = stats.Image1->grab().toImage();
    EXPECT_NE(stats.Memo1->grab().toImage(), emptyMemo);  // the lines are painted
    for (const int y : {0, 50, 136}) EXPECT_TRUE(Yellow(black, 0, y)) << y;
    for (const int x : {2, 128, 255}) {
        EXPECT_TRUE(Yellow(black, x, 136)) << x;
        EXPECT_TRUE(Black(black, x, 135)) << x;
        EXPECT_TRUE(Black(black, x, 20)) << x;
    }
    EXPECT_TRUE(Black(black, 256, 136));

    // Every byte value once: a flat line at y = 128.
    std::vector<std::uint8_t> spread(3 * 256);
    for (std::size_t i = 0; i < spread.size(); ++i) spread[i] = static_cast<std::uint8_t>(i % 256);
    stats.afficherStatistiques(Computed(Frame(256, 1, spread, 0)));
    const QImage even = stats.Image1->grab().toImage();
    for (const int x : {1, 128, 255}) {
        EXPECT_TRUE(Yellow(even, x, 128)) << x;
        EXPECT_TRUE(Black(even, x, 127)) << x;
        EXPECT_TRUE(Black(even, x, 129)) << x;
        EXPECT_TRUE(Black(even, x, 136)) << x;
    }
    EXPECT_TRUE(Yellow(even, 0, 132));
    EXPECT_TRUE(Black(even, 0, 100));
}

TEST_F(Statistics, FormOfTheWindow) {
    TFStats stats;
    EXPECT_FALSE(stats.isVisible());
    EXPECT_EQ(stats.windowTitle(), QStringLiteral("Statistics"));
    EXPECT_EQ(stats.size(), QSize(443, 151));
    EXPECT_EQ(stats.minimumSize(), stats.maximumSize());
    EXPECT_TRUE(stats.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(stats.Image1->geometry(), QRect(8, 8, 257, 137));
    EXPECT_EQ(stats.Memo1->geometry(), QRect(272, 8, 161, 137));
    EXPECT_EQ(stats.Image1->toolTip(), QStringLiteral("Histogram"));
    EXPECT_EQ(stats.Memo1->toolTip(), QStringLiteral("Image statistics"));
}

TEST_F(Statistics, EscapeHidesTheWindowAndOtherKeysDoNothing) {
    TFStats stats;
    stats.setShown(true);
    ASSERT_TRUE(stats.isShown());
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space, Qt::Key_A, Qt::Key_F6}) {
        QTest::keyClick(&stats, key);
        EXPECT_TRUE(stats.isShown()) << key;
    }
    QTest::keyClick(&stats, Qt::Key_Escape);
    EXPECT_FALSE(stats.isShown());
    EXPECT_FALSE(stats.isVisible());
}

// ---------------------------------------------------------------- In the program

namespace {

class StatisticsInTheProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ovtest::TestApplication();
        settings.files.firstLaunch = false;
        MainWindowCollaborators parts;
        auto owned = std::make_unique<TFStats>();
        stats = owned.get();
        parts.statistics = std::move(owned);
        window = std::make_unique<TFMain>(settings, systemCounter(), std::move(parts));
        window->powerSupplyRoot = "/nonexistent";
        Drain();  // the start-up sequence
        window->adjustments.iScenario = 0;
    }

    void TearDown() override {
        window.reset();
        Drain();
    }

    // The expert options close with "Statistiques" as given.
    void CloseExpertOptions(bool statistics) {
        settings.expert.statisticsShown = statistics;
        platform::PostAppMessage(nullptr, ov::kMsgControls);
        Drain();
    }

    // A still image of the given size, every byte `value`, processed as a frame.
    void ProcessImage(int width, int height, std::uint8_t value) {
        ASSERT_TRUE(window->frame.sourceBitmap.setSize(width, height));
        std::fill_n(window->frame.sourceBitmap.bits(), window->frame.sourceBitmap.byteCount(), value);
        window->source.modeSource = 1;
        ASSERT_EQ(window->source.statusProg, 0);
        window->fMessageImage();
    }

    TOvSettings settings{std::string()};
    TFStats* stats = nullptr;
    std::unique_ptr<TFMain> window;
};

}  // namespace

TEST_F(StatisticsInTheProgram, ShownAndHiddenByTheSettingsWhenTheExpertOptionsClose) {
    EXPECT_FALSE(stats->isVisible());  // hidden from start-up until the dialog first closes
    CloseExpertOptions(true);
    EXPECT_TRUE(stats->isVisible());
    CloseExpertOptions(true);
    EXPECT_TRUE(stats->isVisible());
    CloseExpertOptions(false);
    EXPECT_FALSE(stats->isVisible());
    CloseExpertOptions(false);
    EXPECT_FALSE(stats->isVisible());
}

TEST_F(StatisticsInTheProgram, EscapeHidesItUntilTheNextClosingOfTheExpertOptions) {
    CloseExpertOptions(true);
    ASSERT_TRUE(stats->isVisible());
    QTest::keyClick(stats, Qt::Key_Escape);
    EXPECT_FALSE(stats->isVisible());
    ProcessImage(4, 4, 9);
    EXPECT_TRUE(stats->lines().isEmpty());
    CloseExpertOptions(true);
    EXPECT_TRUE(stats->isVisible());
}

TEST_F(StatisticsInTheProgram, FramesReachItOnlyWhileItIsShown) {
    // Hidden: no histogram is computed and the window learns nothing.
    ProcessImage(6, 5, 40);
    EXPECT_EQ(window->histo.sampleCount, 0);
    EXPECT_TRUE(stats->lines().isEmpty());

    CloseExpertOptions(true);
    ProcessImage(6, 5, 40);
    ASSERT_EQ(stats->lines().size(), 9);
    EXPECT_EQ(stats->lines()[0], QStringLiteral("nb pixels      = 90"));
    EXPECT_EQ(stats->lines()[1], QStringLiteral("moyenne        = 40"));
    EXPECT_EQ(stats->polyline()[41], QPoint(40, 137 - 2000 - 1));

    // Every frame while shown.
    ProcessImage(3, 2, 200);
    EXPECT_EQ(stats->lines()[0], QStringLiteral("nb pixels      = 18"));
    EXPECT_EQ(stats->lines()[5], QStringLiteral("max            = 200"));

    // Hidden again: the window keeps the last frame it was shown and no histogram is taken.
    CloseExpertOptions(false);
    ProcessImage(5, 5, 7);
    EXPECT_EQ(window->histo.sampleCount, 18);
    EXPECT_EQ(stats->lines()[0], QStringLiteral("nb pixels      = 18"));
}
