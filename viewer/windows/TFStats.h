// The statistics window: the histogram of the byte values of the frame just processed and nine
// lines of its statistics, in a small window that stays on top. Escape hides it.
#pragma once

#include "viewer/mainwindow/StatisticsWindow.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <cstdint>

class JHisto;
class QKeyEvent;

// The plot's polyline in a picture `height` pixels high: the bottom left corner (0, height),
// then for each byte value i the point (i, trunc(height - 2000 * shares[i] - 1)). A bin of 5 %
// of the samples rises 100 pixels above the bottom; shares above (height - 1) / 2000 leave the
// picture at its top edge, where the drawing cuts them.
using HistogramPolyline = std::array<QPoint, 257>;
void histogramPolyline(const float* shares, int height, HistogramPolyline& points);

// The nine values of the statistics lines, in line order: sample count, mean and standard
// deviation (truncated toward zero), median, minimum, maximum, low and high 0.5 % points,
// dark-background flag.
using StatisticsValues = std::array<std::int64_t, 9>;
StatisticsValues statisticsValues(const JHisto& histo);

// Line `line` (0 .. 8) of the memo: its label of 17 characters followed by the value in decimal.
QString statisticsLine(int line, std::int64_t value);

class TFStats : public QWidget, public StatisticsWindow {
    Q_OBJECT

public:
    // Hidden, at 10, 10 with a client area of 443 x 151; the plot black.
    explicit TFStats(QWidget* parent = nullptr);

    bool isShown() const override { return isVisible(); }
    // Shown without taking the keyboard from the main window.
    void setShown(bool shown) override { setVisible(shown); }
    void refresh(const JHisto& histo) override { afficherStatistiques(histo); }

    // Takes the statistics and the shares of a histogram whose statistics are computed and
    // repaints both parts when the window next paints; nothing when its histogram is freed.
    // Allocates nothing: it runs after every processed frame while the window is shown.
    void afficherStatistiques(const JHisto& histo);
    // Escape (virtual key 27) hides the window; other keys do nothing.
    void fFormKeyDown(int key);

    // The memo's lines as shown; none before the first refresh.
    QStringList lines() const;
    const HistogramPolyline& polyline() const { return polyline_; }

    QWidget* Image1 = nullptr;  // 257 x 137 at 8, 8: the histogram plot
    QWidget* Memo1 = nullptr;   // 161 x 137 at 272, 8: the statistics lines

    static constexpr int kPlotWidth = 257;
    static constexpr int kPlotHeight = 137;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    HistogramPolyline polyline_{};
    bool plotted_ = false;
    StatisticsValues values_{};
    bool filled_ = false;
};
