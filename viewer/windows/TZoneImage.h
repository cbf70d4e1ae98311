// The main window's client area: it shows the composed picture and hands its events (paint,
// resize, mouse) and the main window's show and close events to the main window's handlers.
#pragma once

#include <QImage>
#include <QWidget>

class TFMain;

class TZoneImage : public QWidget {
    Q_OBJECT

public:
    explicit TZoneImage(TFMain& main);

    // The back buffer as the screen takes it: top-down, 32-bit, the client area's size in the
    // screen's pixels (its device pixel ratio set, so that it is drawn one to one).
    QImage ecran;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TFMain& main_;
};
