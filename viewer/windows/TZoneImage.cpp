#include "viewer/windows/TZoneImage.h"

#include <QMouseEvent>
#include <QPalette>

#include "viewer/mainwindow/TFMain.h"

TZoneImage::TZoneImage(TFMain& main) : QWidget(&main), main_(main) {
    // Every pixel is painted from the composed picture; black until the first one.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    main.installEventFilter(this);
}

void TZoneImage::paintEvent(QPaintEvent*) { main_.fFormPaint(); }

void TZoneImage::resizeEvent(QResizeEvent*) { main_.fFormResize(); }

// The mouse in the client area's own pixels, those of the composed picture.
static QPoint pixelEcran(const QWidget& zone, const QMouseEvent& event) {
    return (event.position() * zone.devicePixelRatioF()).toPoint();
}

void TZoneImage::mousePressEvent(QMouseEvent* event) {
    const QPoint p = pixelEcran(*this, *event);
    main_.fFormMouseDown(event->button(), p.x(), p.y());
}

void TZoneImage::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = pixelEcran(*this, *event);
    main_.fFormMouseMove(event->buttons(), p.x(), p.y());
}

void TZoneImage::mouseReleaseEvent(QMouseEvent*) { main_.fFormMouseUp(); }

bool TZoneImage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &main_) {
        // Closing is never refused: the window's own close handling goes on.
        if (event->type() == QEvent::Close) main_.FormCloseQuery();
        if (event->type() == QEvent::Show) main_.fFormShow();
    }
    return QWidget::eventFilter(watched, event);
}
