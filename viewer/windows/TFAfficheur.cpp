#include "viewer/windows/TFAfficheur.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPalette>

#include "platform/qt/colour_value.h"

TFAfficheur::TFAfficheur(QWidget* client, const QWidget* statusBar)
    : QWidget(client), statusBar_(statusBar) {
    setWindowTitle(QStringLiteral("FAfficheur"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);

    stAfficheur = new QLabel(this);
    // Every message is shown as it reads: a text from the network that begins with a tag is no markup.
    stAfficheur->setTextFormat(Qt::PlainText);
    stAfficheur->setText(QStringLiteral("<"));
    stAfficheur->setAutoFillBackground(true);
    stAfficheur->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(kHauteurCaracteres);
    stAfficheur->setFont(f);
    Apparence(QStringLiteral("Arial"), 0x00008000, 0x0000FFFF);  // green and yellow until set

    resize(kLargeurInitiale, kHauteur);
    stAfficheur->setGeometry(0, 0, kLargeurInitiale, kHauteur);
    Placer();
    // The window exists from now on, hidden.
    show();
    hide();
}

void TFAfficheur::Apparence(const QString& face, std::uint32_t fond, std::uint32_t texte) {
    QFont f = stAfficheur->font();
    f.setFamily(face);
    f.setPixelSize(kHauteurCaracteres);
    stAfficheur->setFont(f);
    QPalette p = stAfficheur->palette();
    p.setColor(QPalette::Window, platform::ColourOfValue(fond));
    p.setColor(QPalette::WindowText, platform::ColourOfValue(texte));
    stAfficheur->setPalette(p);
}

void TFAfficheur::Placer() {
    int top = parentWidget()->height() - height() - 10;
    if (statusBar_ && !statusBar_->isHidden()) top -= statusBar_->height();
    move(10, top);
}

void TFAfficheur::Afficher(const QString& text) {
    stAfficheur->setText(text);
    // The label fills the window's height and its width follows the text; the window fits it.
    const int largeur = stAfficheur->sizeHint().width();
    stAfficheur->setGeometry(0, 0, largeur, height());
    resize(largeur, height());
    Placer();
    show();
    raise();
}
