/*
 * Shows the navigator as two shapes, the displayed frame and, on it, the region of interest.
 * follow decides whether to hide or show. Montrer sizes both shapes from navigatorLayout, reads
 * the colours from the settings block, and restarts the hiding timer. Drags on the region's shape
 * reach eventFilter. They move the region centre in the shared ViewRegion and ask the main window
 * to repaint.
 */
#include "viewer/windows/TFNavigateur.h"

#include "viewer/display/navigator_geometry.h"
#include "viewer/mainwindow/main_state.h"
#include "viewer/settings/OvSettingsBlocks.h"
#include "viewer/windows/TShape.h"

#include <QMouseEvent>
#include <QPalette>
#include <QTimer>

#include <utility>

namespace {

constexpr std::uint32_t kClGreen = 32768;
constexpr std::uint32_t kClYellow = 65535;

}  // namespace

TFNavigateur::TFNavigateur(QWidget* client, const OvNavigatorBlock& settings, ViewRegion& view,
                           std::function<void()> repaint)
    : QWidget(client), settings_(settings), view_(view), repaint_(std::move(repaint)) {
    setWindowTitle(QStringLiteral("FNavigateur"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    // A press anywhere on the navigator is the navigator's: it must not reach the client area
    // below, where it would start panning the picture.
    setAttribute(Qt::WA_NoMousePropagation);

    // RROI is created after RImage, so as a later sibling it lies on top of it. The event filter
    // routes its mouse events to eventFilter.
    RImage = new TShape(this);
    RImage->setBrushColour(kClGreen);
    RROI = new TShape(this);
    RROI->setBrushColour(kClYellow);
    RROI->installEventFilter(this);

    // The timer repeats, but its timeout calls Cacher, which stops it, so it fires once per show.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kDelai);
    connect(Timer1, &QTimer::timeout, this, &TFNavigateur::Timer1Timer);

    resize(kLargeurInitiale, kHauteurInitiale);
    RImage->setGeometry(0, 0, kLargeurInitiale, kHauteurInitiale);
    RROI->setGeometry(0, 0, kLargeurInitiale, kHauteurInitiale);
    placer();
    // The window exists from now on, hidden.
    show();
    // This is qualified because the class's own hide() would call Cacher.
    QWidget::hide();
}

void TFNavigateur::placer() {
    const QWidget* client = parentWidget();
    if (client == nullptr) return;
    // For example, an 800 x 600 client area and a 100 x 75 navigator put it at (690, 515).
    move(client->width() - width() - kMarge, client->height() - height() - kMarge);
}

void TFNavigateur::follow(const ViewRegion& view, int frameWidth, int frameHeight) {
    // When display is off, an already visible navigator is left as it is.
    if (!settings_.show) return;
    const QWidget* client = parentWidget();
    // With no client area, the needless test is skipped and the navigator is shown.
    if (client != nullptr &&
        ovdisplay::navigatorNeedless(view.zoom, frameWidth, frameHeight, client->width(), client->height())) {
        Cacher();
        return;
    }
    Montrer(frameWidth, frameHeight, view.roi);
}

void TFNavigateur::Montrer(int w, int h, const ov::Rect& region) {
    const std::optional<ovdisplay::NavigatorLayout> l = ovdisplay::navigatorLayout(w, h, region);
    // An empty frame leaves the navigator untouched.
    if (!l) return;
    // These are kept for the drag's conversion back to frame coordinates.
    longest_ = l->longest;
    frameHeight_ = h;

    resize(l->width, l->height);
    RImage->setGeometry(0, 0, l->width, l->height);
    placer();
    // The colours as the settings hold them now: the options dialog may have changed them.
    RImage->setBrushColour(settings_.background);
    RImage->setPenColour(settings_.shapeColour);
    // RROI is a child of the navigator, so the layout's region rectangle is in navigator
    // coordinates.
    RROI->setGeometry(l->regionLeft, l->regionTop, l->regionWidth, l->regionHeight);
    RROI->setBrushColour(settings_.shapeColour);
    RROI->setPenColour(settings_.shapeColour);

    show();
    raise();
    // The four seconds count from now.
    Timer1->stop();
    Timer1->start();
    // The keys stay the main window's.
    QWidget* main = window();
    // window() is the top-level window that holds the navigator. Focus goes back to it only when
    // that window is another window and is visible.
    if (main != this && main->isVisible()) main->setFocus();
}

void TFNavigateur::Cacher() {
    Timer1->stop();
    QWidget::hide();
}

void TFNavigateur::RROIMouseDown(Qt::MouseButton button, int x, int y) {
    if (button != Qt::LeftButton) return;
    anchorX_ = x;
    anchorY_ = y;
}

void TFNavigateur::RROIMouseMove(Qt::MouseButtons buttons, int x, int y) {
    // Before the first show, longest_ is 0 and no conversion is possible.
    if (!(buttons & Qt::LeftButton) || longest_ <= 0) return;
    // The rectangle follows the mouse; it stays where it is dragged until the next show.
    const int left = RROI->x() + x - anchorX_;
    const int top = RROI->y() + y - anchorY_;
    RROI->move(left, top);
    const ovdisplay::NavigatorCentre c =
        ovdisplay::navigatorCentre(left, top, longest_, view_.roiHalfWidth, view_.roiHalfHeight, frameHeight_);
    view_.roiCentreX = c.x;
    view_.roiCentreY = c.y;
    // The display clamps the region into the frame when it paints.
    if (repaint_) repaint_();
    // Each drag step restarts the four seconds.
    Timer1->stop();
    Timer1->start();
}

bool TFNavigateur::eventFilter(QObject* watched, QEvent* event) {
    if (watched == RROI) {
        switch (event->type()) {
            case QEvent::MouseButtonPress: {
                const auto* e = static_cast<QMouseEvent*>(event);
                // The position is relative to RROI, the watched object.
                const QPoint p = e->position().toPoint();
                RROIMouseDown(e->button(), p.x(), p.y());
                event->accept();
                // Returning true stops the event here, so RROI itself never handles it.
                return true;
            }
            case QEvent::MouseMove: {
                const auto* e = static_cast<QMouseEvent*>(event);
                const QPoint p = e->position().toPoint();
                RROIMouseMove(e->buttons(), p.x(), p.y());
                event->accept();
                return true;
            }
            case QEvent::MouseButtonRelease:
                RROIMouseUp();
                event->accept();
                return true;
            default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
