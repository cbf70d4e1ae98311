// A rectangle shape: a filled rectangle with a one-pixel outline, its colours Windows colour
// values (0x00BBGGRR) as the settings hold them.
#pragma once

#include <QWidget>

#include <cstdint>

class TShape : public QWidget {
    Q_OBJECT

public:
    explicit TShape(QWidget* parent);

    void setBrushColour(std::uint32_t colour);
    void setPenColour(std::uint32_t colour);
    std::uint32_t brushColour() const { return brush_; }
    std::uint32_t penColour() const { return pen_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::uint32_t brush_ = 0x00FFFFFF;  // white fill and black outline until set
    std::uint32_t pen_ = 0;
};
