/*
 * Paints the whole widget in the brush colour, then a one-pixel outline in the pen colour; each
 * setter schedules a repaint only when its colour changes.
 */
#include "viewer/windows/TShape.h"

#include "platform/qt/colour_value.h"

#include <QPainter>
#include <QPen>

TShape::TShape(QWidget* parent) : QWidget(parent) {
    // Every pixel is painted here.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TShape::setBrushColour(std::uint32_t colour) {
    if (colour == brush_) return;
    brush_ = colour;
    update();
}

void TShape::setPenColour(std::uint32_t colour) {
    if (colour == pen_) return;
    pen_ = colour;
    update();
}

void TShape::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), platform::ColourOfValue(brush_));
    // The outline lies on the shape's outermost pixels.
    QPen pen(platform::ColourOfValue(pen_));
    pen.setWidth(1);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A one-pixel drawRect covers width plus one columns, so shrinking by one keeps a 10-wide
    // outline on columns 0 to 9.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
