/*
 * Builds the Contours settings dialog and the colour chooser it opens. Its radio buttons and
 * colour button write straight into the plug-in's process-wide `mode` and `couleur` as the user
 * clicks, so processing sees each change at once. Cancel puts back the values saved when the
 * dialog was made, and OK keeps them. Colours are held as 0x00BBGGRR integers and turned into
 * QColor and back only around the chooser.
 */
#include "plugins/pluginContours/ContoursDialog.h"

#include <QButtonGroup>

#include <algorithm>
#include <QColorDialog>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "plugins/common/plugin_dialog.h"
#include "plugins/pluginContours/Contours.h"

namespace contours {

// The chooser's custom colours as 0x00BBGGRR, kept from one chooser to the next for the life of
// the process.
std::uint32_t customColours[16] = {};

namespace {

// The low byte is red, so 255 gives QColor(255, 0, 0); the top byte is ignored.
QColor FromColourRef(std::uint32_t value) {
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

// The inverse of FromColourRef, with the top byte always zero; QColor(0, 0, 255) gives 0xFF0000.
std::uint32_t ToColourRef(const QColor& colour) {
    return static_cast<std::uint32_t>(colour.red()) | (static_cast<std::uint32_t>(colour.green()) << 8) |
           (static_cast<std::uint32_t>(colour.blue()) << 16);
}

class Dialog : public QDialog {
public:
    // Snapshot of both settings taken when the dialog is made: the values reject restores.
    explicit Dialog(QWidget* parent) : QDialog(parent), savedMode_(mode), savedColour_(couleur) {}

    // Any reject (Cancel, Escape, closing the window) undoes the clicks made while the dialog was
    // open, since those already changed the settings.
    void reject() override {
        mode = savedMode_;
        couleur = savedColour_;
        QDialog::reject();
    }

private:
    std::int32_t savedMode_;
    std::int32_t savedColour_;
};

}  // namespace

void ChooseContourColour(QWidget* owner, std::int32_t& colour) {
    // The toolkit keeps one set of custom colours for the whole application: lend it ours for
    // the time of the chooser and give the host its own back.
    const int count = std::min(QColorDialog::customCount(), 16);
    // Only the first `count` slots are swapped; the rest of ours stay untouched.
    QColor hostColours[16];
    for (int i = 0; i < count; ++i) {
        hostColours[i] = QColorDialog::customColor(i);
        QColorDialog::setCustomColor(i, FromColourRef(customColours[i]));
    }
    QColorDialog chooser(FromColourRef(static_cast<std::uint32_t>(colour)), owner);
    chooser.setOption(QColorDialog::DontUseNativeDialog);
    const bool confirmed = chooser.exec() == QDialog::Accepted;
    for (int i = 0; i < count; ++i) {
        // The user's edits to the custom colours are kept for next time before the host's own come
        // back.
        customColours[i] = ToColourRef(QColorDialog::customColor(i));
        QColorDialog::setCustomColor(i, hostColours[i]);
    }
    // A cancelled chooser leaves `colour` as it was.
    if (confirmed) colour = static_cast<std::int32_t>(ToColourRef(chooser.selectedColor()));
}

QDialog* CreateDialog(QWidget* parent) {
    auto* dialog = new Dialog(parent);
    dialog->setWindowTitle(QStringLiteral("Dialog"));
    ovplugin::PlaceInDialogUnits(dialog, 0, 0, 159, 141);

    auto* filtering = new QGroupBox(QStringLiteral("filtrage image"), dialog);
    ovplugin::PlaceInDialogUnits(filtering, 7, 32, 79, 50);
    auto* colourBox = new QGroupBox(QStringLiteral("couleur contours"), dialog);
    ovplugin::PlaceInDialogUnits(colourBox, 7, 100, 78, 34);

    struct Choice {
        int id;
        std::int32_t value;
        const char* text;
        int x, y, w, h;
    };
    // id is both the object name and the button-group id; value is the mode the button selects;
    // positions and sizes are in dialog units.
    static const Choice choices[] = {{1004, 0, "3x3", 15, 55, 27, 10},
                                     {1005, 1, "7x7", 15, 66, 27, 10},
                                     {1007, 2, "aucun", 15, 44, 36, 10},
                                     {1008, 3, "contours seuls", 13, 87, 61, 10}};
    auto* buttons = new QButtonGroup(dialog);
    for (const Choice& c : choices) {
        auto* radio = new QRadioButton(QString::fromUtf8(c.text), dialog);
        radio->setObjectName(QString::number(c.id));
        ovplugin::PlaceInDialogUnits(radio, c.x, c.y, c.w, c.h);
        buttons->addButton(radio, c.id);
        const std::int32_t value = c.value;
        // The click changes the setting at once, not on OK.
        QObject::connect(radio, &QRadioButton::clicked, dialog, [value] { mode = value; });
    }
    // A mode outside 0 to 3 is processed as 0 and shown as "3x3".
    const int marked = mode == 1 ? 1005 : mode == 2 ? 1007 : mode == 3 ? 1008 : 1004;
    // Marks the button for the current mode, so the first shown state matches what processing
    // uses.
    buttons->button(marked)->setChecked(true);

    auto* choose = new QPushButton(QStringLiteral("choix"), dialog);
    choose->setObjectName(QStringLiteral("1006"));
    ovplugin::PlaceInDialogUnits(choose, 15, 114, 45, 13);
    // The chooser writes `couleur` only when confirmed, and Cancel of this dialog still restores
    // it.
    QObject::connect(choose, &QPushButton::clicked, dialog, [dialog] { ChooseContourColour(dialog, couleur); });

    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    ovplugin::PlaceInDialogUnits(ok, 102, 120, 50, 14);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);

    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("2"));
    ovplugin::PlaceInDialogUnits(cancel, 102, 102, 50, 14);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);

    auto* about = new QLabel(QStringLiteral("Plugin  Contours v0.5.0\npour programme Ovelio"), dialog);
    ovplugin::PlaceInDialogUnits(about, 30, 7, 91, 18);
    return dialog;
}

// Returns 0 once the dialog has ended and been deleted, or 1 when no dialog can be shown.
std::int32_t RunDialog(void* parent) { return ovplugin::RunModalDialog(parent, &CreateDialog); }

}  // namespace contours
