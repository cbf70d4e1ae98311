/*
 * Builds the splash window: a borderless, always-on-top window whose full-size label shows a
 * picture painted in code, with a small version label over its lower-left corner. It centres
 * itself on the primary screen's free area and shows itself at the end of the constructor, so the
 * caller needs no further call to see it.
 */
#include "viewer/app/TFSplash.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 361;

// Paints a top-to-bottom gradient over the whole kWidth by kHeight pixmap, then the bold yellow
// title centred in the band from y 90 to 210.
QPixmap SplashPicture() {
    QPixmap picture(kWidth, kHeight);
    QPainter painter(&picture);
    QLinearGradient background(0, 0, 0, kHeight);
    background.setColorAt(0.0, QColor(0, 128, 128));
    background.setColorAt(1.0, QColor(0, 32, 48));
    painter.fillRect(picture.rect(), background);
    QFont title(QStringLiteral("Arial"));
    title.setPixelSize(72);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(QColor(255, 255, 0));
    painter.drawText(QRect(0, 90, kWidth, 120), Qt::AlignCenter, QStringLiteral("Ovelio"));
    return picture;
}

}  // namespace

TFSplash::TFSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("FSplash"));
    setFixedSize(kWidth, kHeight);

    Image1 = new QLabel(this);
    Image1->setGeometry(0, 0, kWidth, kHeight);
    Image1->setPixmap(SplashPicture());

    lblVersion = new QLabel(QStringLiteral("v 4.0"), this);
    // Lets the picture below show through around the label's text.
    lblVersion->setAttribute(Qt::WA_TranslucentBackground);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(16);
    lblVersion->setFont(font);
    QPalette palette = lblVersion->palette();
    palette.setColor(QPalette::WindowText, Qt::gray);
    lblVersion->setPalette(palette);
    lblVersion->move(24, 335);
    // Sizes the label to its text in the font just set; text set later needs another adjustSize to
    // fit.
    lblVersion->adjustSize();

    // With no primary screen the window keeps its default position. On a 1920 by 1080 free area at
    // 0,0 it goes to (1920-480)/2 = 720 and (1080-361)/2 = 359.
    if (const QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr) {
        const QRect area = screen->availableGeometry();
        move(area.x() + (area.width() - kWidth) / 2, area.y() + (area.height() - kHeight) / 2);
    }
    // Visible as soon as it is created.
    show();
}
