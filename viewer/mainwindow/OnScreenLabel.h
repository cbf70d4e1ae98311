// What the main window asks of the on-screen label: a short message in large type in the lower
// left corner of the client area.
#pragma once

#include <QString>

#include <cstdint>

class OnScreenLabel {
public:
    virtual ~OnScreenLabel() = default;

    // Face and colours (Windows colour values 0x00BBGGRR) for the next text.
    virtual void Apparence(const QString& face, std::uint32_t fond, std::uint32_t texte) = 0;
    // Shows the text and makes the label visible.
    virtual void Afficher(const QString& text) = 0;
    // Places the label again after the client area changed.
    virtual void Placer() = 0;
    virtual void dismiss() = 0;
};
