/*
 * Builds the About box. ProductLogo paints the logo in code into an image, and the constructor
 * places it and four labels at fixed positions in a fixed-size window. AProposDialogShower wraps
 * the box in a closure that builds, runs and destroys it on each call. The identity's text fields
 * arrive as UTF-8 bytes and pass through Text before display.
 */
#include "viewer/dialogs/TFAPropos.h"

#include <QFont>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace {

// The length comes from the view rather than from a terminating zero, so a view into a larger
// buffer converts exactly.
QString Text(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QLabel* Label(QWidget* parent, const char* name, int x, int y, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(x, y);
    // Sizing to the text after the move keeps the label's top-left corner at (x, y) while it grows
    // to fit.
    label->adjustSize();
    return label;
}

}  // namespace

QImage ProductLogo() {
    QImage logo(200, 60, QImage::Format_RGB888);
    // A teal background; the 24-bit format has no alpha channel, so the lens fill below only tints
    // it.
    logo.fill(QColor(0, 128, 128));
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    // A magnifying lens over the left end: a yellow ring and its handle.
    p.setPen(QPen(QColor(255, 255, 0), 5));
    p.setBrush(QColor(255, 255, 255, 60));
    // The ring is centred at (30, 26) with a radius of 17, spanning x 13 to 47; the handle starts
    // at its lower-right edge, (43, 39), and runs down to the right.
    p.drawEllipse(QPointF(30, 26), 17, 17);
    p.setPen(QPen(QColor(255, 255, 0), 7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(43, 39), QPointF(53, 51));
    // The product's name in large yellow letters.
    QFont font(QStringLiteral("Sans Serif"));
    font.setPixelSize(34);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(255, 255, 0));
    // The text box starts at x 62, past the handle's end at 53, and runs 136 pixels to x 198, just
    // inside the 200-pixel width.
    p.drawText(QRect(62, 0, 136, 60), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Ovelio"));
    p.end();
    return logo;
}

TFAPropos::TFAPropos(const OvIdentity& identity, QWidget* parent)
    : FormDialog("FAPropos", QStringLiteral("About"), parent) {
    // This box does not call LayOut; its size is fixed here and each child is placed by
    // coordinates.
    setFixedSize(214, 256);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(8, 16, 201, 65);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(QPixmap::fromImage(ProductLogo()));

    LblVersion = Label(this, "LblVersion", 64, 88, QStringLiteral("version ") + Text(identity.version.View()));
    QFont versionFont(QStringLiteral("Comic Sans MS"));
    versionFont.setPixelSize(16);
    LblVersion->setFont(versionFont);
    // Resized again because setting the font after Label's adjustSize changes how much room the
    // text takes.
    LblVersion->adjustSize();
    LblCopyright = Label(this, "LblCopyright", 56, 128, QStringLiteral("Copyright ") + Text(identity.years.View()));
    LblCompany = Label(this, "LblCompany", 88, 144, Text(identity.company.View()));
    LblCredits = Label(this, "LblCredits", 72, 160, Text(identity.credits.View()));

    BtnOK = new QPushButton(QStringLiteral("OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setGeometry(40, 216, 137, 33);
    BtnOK->setToolTip(QStringLiteral("Close the window"));
    // OK is the default button, so Enter closes the box as well.
    BtnOK->setDefault(true);
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
}

void TFAPropos::BtnOKClick() { accept(); }

// Each call builds a fresh box on the stack; exec blocks until it closes, and the box is destroyed
// on return.
std::function<void(const OvIdentity&)> AProposDialogShower(QWidget* parent) {
    return [parent](const OvIdentity& identity) {
        TFAPropos box(identity, parent);
        box.exec();
    };
}
