/*
 * Builds the false-colour dialog: clicking one of its five radio buttons sets lutSetting and
 * reloads the table at once, so frames processed while the dialog is open already use the new
 * ramp. The dialog object snapshots the setting and a full copy of the tables when constructed.
 * Reject restores both from that copy without reading any file, while OK keeps the current state.
 * RunDialog hands CreateDialog to the shared modal runner.
 */
#include "plugins/pluginFaussesCouleurs/FaussesCouleursDialog.h"

#include <QButtonGroup>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "plugins/pluginFaussesCouleurs/FaussesCouleurs.h"
#include "plugins/common/plugin_dialog.h"

namespace faussescouleurs {
namespace {

class Dialog : public QDialog {
public:
    // Both snapshots are taken in CreateDialog before any radio click can change them.
    explicit Dialog(QWidget* parent) : QDialog(parent), savedSetting_(lutSetting), savedTables_(tables) {}

    // Cancel, Escape and the close box all come here: the choice made in the dialog is undone.
    void reject() override {
        lutSetting = savedSetting_;
        // Restoring from the copy brings back the earlier table even if its file has changed or
        // gone since.
        tables = savedTables_;
        QDialog::reject();
    }

private:
    std::int32_t savedSetting_;
    ColourTables savedTables_;
};

}  // namespace

QDialog* CreateDialog(QWidget* parent) {
    auto* dialog = new Dialog(parent);
    dialog->setWindowTitle(QStringLiteral("Dialog"));
    ovplugin::PlaceInDialogUnits(dialog, 0, 0, 197, 94);

    auto* group = new QGroupBox(QStringLiteral("LUT"), dialog);
    // The group box is only a frame: the radios are children of the dialog and sit inside it by
    // their coordinates.
    ovplugin::PlaceInDialogUnits(group, 7, 7, 76, 80);

    struct Choice {
        int id;
        const char* text;
        int x, y, w, h;
    };
    static const Choice choices[] = {{1004, "spectrum", 15, 17, 45, 10},
                                     {1005, "fire", 15, 30, 25, 10},
                                     {1006, "jet", 15, 43, 23, 10},
                                     {1007, "autumn", 15, 56, 39, 10},
                                     {1008, "copper", 15, 70, 38, 10}};
    auto* buttons = new QButtonGroup(dialog);
    for (const Choice& c : choices) {
        auto* radio = new QRadioButton(QString::fromUtf8(c.text), dialog);
        radio->setObjectName(QString::number(c.id));
        ovplugin::PlaceInDialogUnits(radio, c.x, c.y, c.w, c.h);
        // The group makes the five buttons exclusive and lets button(id) find one when the current
        // choice is marked.
        buttons->addButton(radio, c.id);
        // Ids 1004 to 1008 give values 0 to 4, in the order LutFileName names spectrum, fire, jet,
        // autumn and copper; jet at 1006 is value 2.
        const std::int32_t value = c.id - 1004;
        QObject::connect(radio, &QRadioButton::clicked, dialog, [value] {
            lutSetting = value;
            LoadLut(value);
        });
    }
    // A value outside 0 to 4 (from the settings file) marks no table.
    if (lutSetting >= 0 && lutSetting <= 4) buttons->button(1004 + lutSetting)->setChecked(true);

    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    ovplugin::PlaceInDialogUnits(ok, 140, 7, 50, 14);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);

    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("2"));
    ovplugin::PlaceInDialogUnits(cancel, 140, 24, 50, 14);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);

    auto* about = new QLabel(QStringLiteral("Fausses couleurs v0.5.0:\nlecture de LUT \nplugin Ovelio"), dialog);
    ovplugin::PlaceInDialogUnits(about, 114, 49, 76, 26);
    return dialog;
}

std::int32_t RunDialog(void* parent) { return ovplugin::RunModalDialog(parent, &CreateDialog); }

}  // namespace faussescouleurs
