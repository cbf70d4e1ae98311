// The navigator: a small borderless child window in the bottom-right corner of the main
// window's client area. While the picture is zoomed it shows the whole displayed frame as one
// rectangle and the region of interest as a second one on it; dragging the region's rectangle
// with the left button moves the region. It hides itself four seconds after the last change.
#pragma once

#include "include/ov/rect.h"
#include "viewer/mainwindow/Navigator.h"

#include <QWidget>

#include <functional>

class QTimer;
class TShape;
struct OvNavigatorBlock;
struct ViewRegion;

class TFNavigateur : public QWidget, public Navigator {
    Q_OBJECT

public:
    // client: the main window's client area, over which the navigator lies; settings: the
    // [Navigateur] block, read at every show; view: the main window's region, whose centre a
    // drag moves; repaint: has the main window paint the picture again (posted, not painted at
    // once). Created hidden.
    TFNavigateur(QWidget* client, const OvNavigatorBlock& settings, ViewRegion& view, std::function<void()> repaint);

    // The update after a change of zoom, region or window size: nothing while [Navigateur]
    // "Affichage" is off; hidden at zoom 1 while the frame and the client area have about the
    // same aspect ratio; shown otherwise. frameWidth x frameHeight: the displayed frame.
    void follow(const ViewRegion& view, int frameWidth, int frameHeight) override;
    void hide() override { Cacher(); }

    // Sizes, places and draws the navigator for a w x h frame and its region, shows it and
    // starts the four seconds afresh. Nothing for an empty frame.
    void Montrer(int w, int h, const ov::Rect& region);
    // Stops the timer and hides the navigator.
    void Cacher();
    // Mouse events of the region's rectangle, in its own coordinates.
    void RROIMouseDown(Qt::MouseButton button, int x, int y);
    void RROIMouseMove(Qt::MouseButtons buttons, int x, int y);
    void RROIMouseUp() {}
    void Timer1Timer() { Cacher(); }

    TShape* RImage = nullptr;  // the whole displayed frame
    TShape* RROI = nullptr;    // the region of interest, on RImage
    QTimer* Timer1 = nullptr;  // hides the navigator 4000 ms after the last change

    static constexpr int kLargeurInitiale = 100;
    static constexpr int kHauteurInitiale = 75;
    static constexpr int kMarge = 10;  // from the client area's right and bottom edges
    static constexpr int kDelai = 4000;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placer();  // bottom-right corner of the client area

    const OvNavigatorBlock& settings_;
    ViewRegion& view_;
    std::function<void()> repaint_;
    // The frame of the last show: its longer side and its height, for the drag.
    int longest_ = 0;
    int frameHeight_ = 0;
    // Drag anchor: the mouse in the region's rectangle at the left-button press.
    int anchorX_ = 0;
    int anchorY_ = 0;
};
