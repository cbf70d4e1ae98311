/*
 * Fills the picker table with closures over the toolkit's colour and font dialogs, the
 * TFRepertoire folder chooser and a message box. Each closure builds its dialog on the stack, runs
 * it modally and returns only once it has closed.
 */
#include "viewer/dialogs/OptionPickers.h"

#include <QApplication>
#include <QColorDialog>
#include <QFont>
#include <QFontDialog>
#include <QMessageBox>

#include "viewer/dialogs/TFRepertoire.h"

OptionPickers StandardPickers() {
    OptionPickers pickers;
    pickers.chooseColour = [](QWidget* parent, const QColor& initial) -> std::optional<QColor> {
        QColorDialog dialog(initial, parent);
        // Cancel yields nullopt; an accepted dialog returns its selection, which ChangeColour
        // still checks for validity before using it.
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.selectedColor();
    };
    pickers.chooseFace = [](QWidget* parent, const QString& face) -> std::optional<QString> {
        QFontDialog dialog(QFont(face), parent);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        // Only the family is kept, so the size, weight and style chosen in the dialog are dropped.
        return dialog.selectedFont().family();
    };
    pickers.chooseFolder = [](QWidget* parent, std::string& path, std::size_t maxBytes) {
        TFRepertoire chooser(path, maxBytes, parent);
        // The chooser gets `path` by reference; the return value only tells whether OK closed it.
        return chooser.exec() == QDialog::Accepted;
    };
    pickers.message = [](QWidget* parent, const QString& text) {
        // Owned by the dialog, so that it shows above a dialog that stays on top.
        QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text, QMessageBox::Ok, parent);
        box.exec();
    };
    return pickers;
}
