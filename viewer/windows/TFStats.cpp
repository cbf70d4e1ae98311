#include "viewer/windows/TFStats.h"

#include "platform/qt/virtual_keys.h"
#include "viewer/measure/JHisto.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QPainter>

namespace {

constexpr int kLineCount = 9;

// Each label is 17 characters; the value follows it.
const char* const kLabels[kLineCount] = {
    "nb pixels      = ", "moyenne        = ", "écart type     = ", "médiane        = ", "min            = ",
    "max            = ", "min pondéré    = ", "max pondéré    = ", "fond noir      = ",
};

// The plot: black, the polyline in yellow once there is one.
class HistogramPlot final : public QWidget {
public:
    HistogramPlot(QWidget* parent, const HistogramPolyline& points, const bool& plotted)
        : QWidget(parent), points_(points), plotted_(plotted) {
        // Every pixel is painted: nothing of the parent shows through.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        if (!plotted_) return;
        p.setPen(QPen(QColor(255, 255, 0), 0));
        p.drawPolyline(points_.data(), static_cast<int>(points_.size()));
    }

private:
    const HistogramPolyline& points_;
    const bool& plotted_;
};

// The statistics lines in a read-only box, in a fixed-pitch face so that the values line up.
class StatisticsMemo final : public QFrame {
public:
    StatisticsMemo(QWidget* parent, const TFStats& window) : QFrame(parent), window_(window) {
        setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        setBackgroundRole(QPalette::Base);
        setAutoFillBackground(true);
    }

    // The largest face, up to 13 pixels, in which nine lines of the widest value (a sample
    // count of eight digits: 3 x 3840 x 2160 has eight) fit the box.
    void fitFont(int width, int height) {
        const int inner = 2 * (frameWidth() + kMargin);
        QFont face = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        const QString widest = statisticsLine(0, 99'999'999);
        for (int size = 13; size >= 6; --size) {
            face.setPixelSize(size);
            const QFontMetrics m(face);
            if (m.horizontalAdvance(widest) <= width - inner && kLineCount * m.height() <= height - inner) break;
        }
        setFont(face);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QFrame::paintEvent(event);
        QPainter p(this);
        p.setPen(palette().color(QPalette::Text));
        const QRect area = contentsRect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
        const QFontMetrics m(font());
        int y = area.top() + m.ascent();
        for (const QString& line : window_.lines()) {
            p.drawText(area.left(), y, line);
            y += m.height();
        }
    }

private:
    static constexpr int kMargin = 2;
    const TFStats& window_;
};

}  // namespace

void histogramPolyline(const float* shares, int height, HistogramPolyline& points) {
    points[0] = QPoint(0, height);
    for (int i = 0; i < 256; ++i) {
        // In single precision like the shares themselves, so that a share of exactly 5 % (0.05f,
        // a hair above 0.05) rises exactly 100 pixels; truncated toward zero.
        const float y = static_cast<float>(height) - 2000.0f * shares[i] - 1.0f;
        points[static_cast<std::size_t>(i) + 1] = QPoint(i, static_cast<int>(y));
    }
}

StatisticsValues statisticsValues(const JHisto& h) {
    return {h.sampleCount,
            static_cast<std::int64_t>(h.mean),
            static_cast<std::int64_t>(h.standardDeviation),
            h.median,
            h.minimum,
            h.maximum,
            h.lowPoint,
            h.highPoint,
            h.darkBackground};
}

QString statisticsLine(int line, std::int64_t value) {
    if (line < 0 || line >= kLineCount) return {};
    return QString::fromUtf8(kLabels[line]) + QString::number(value);
}

TFStats::TFStats(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("FStats"));
    setWindowTitle(QStringLiteral("Statistics"));
    // A small companion of the main window: the keys typed there stay there when it appears.
    setAttribute(Qt::WA_ShowWithoutActivating);
    move(10, 10);
    setFixedSize(443, 151);

    Image1 = new HistogramPlot(this, polyline_, plotted_);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(8, 8, kPlotWidth, kPlotHeight);
    Image1->setToolTip(QStringLiteral("Histogram"));

    auto* memo = new StatisticsMemo(this, *this);
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setGeometry(272, 8, 161, 137);
    memo->setToolTip(QStringLiteral("Image statistics"));
    memo->fitFont(161, 137);
    Memo1 = memo;
}

void TFStats::afficherStatistiques(const JHisto& histo) {
    const float* shares = histo.histogram();
    if (shares == nullptr) return;
    values_ = statisticsValues(histo);
    filled_ = true;
    histogramPolyline(shares, kPlotHeight, polyline_);
    plotted_ = true;
    // Painted with the next paint of the window, not here: the frame path only stores.
    Image1->update();
    Memo1->update();
}

QStringList TFStats::lines() const {
    QStringList out;
    if (!filled_) return out;
    for (int i = 0; i < kLineCount; ++i) out << statisticsLine(i, values_[static_cast<std::size_t>(i)]);
    return out;
}

void TFStats::fFormKeyDown(int key) {
    if (key == platform::kVkEscape) hide();
}

void TFStats::keyPressEvent(QKeyEvent* event) {
    const int key = platform::VirtualKey(*event);
    if (key == platform::kVkEscape) {
        fFormKeyDown(key);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
