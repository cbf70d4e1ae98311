// The on-screen label: a borderless child window in the lower left corner of the main window's
// client area that shows a short message in large type.
#pragma once

#include "viewer/mainwindow/OnScreenLabel.h"

#include <QString>
#include <QWidget>

#include <cstdint>

class QLabel;

class TFAfficheur : public QWidget, public OnScreenLabel {
    Q_OBJECT

public:
    // client: the main window's client area, whose coordinates place the label; statusBar: the
    // main window's status bar, lying along the client area's bottom (may be null).
    TFAfficheur(QWidget* client, const QWidget* statusBar);

    // Shows the text with the face and colours in force and makes the window visible.
    void Afficher(const QString& text) override;
    // Left 10; bottom 10 pixels above the client area's bottom, or above the status bar when
    // it is shown.
    void Placer() override;
    // Face and colours (Windows colour values 0x00BBGGRR) for the next text.
    void Apparence(const QString& face, std::uint32_t fond, std::uint32_t texte) override;
    void dismiss() override { hide(); }

    QLabel* stAfficheur = nullptr;

    static constexpr int kLargeurInitiale = 200;
    static constexpr int kHauteur = 42;
    static constexpr int kHauteurCaracteres = 37;

private:
    const QWidget* statusBar_;
};
