/*
 * Builds the green-board settings dialog from Qt widgets placed in dialog units. Each radio button
 * and check box writes straight into the shared mode, preInversion or compression value when
 * clicked, so a choice takes effect before the dialog closes and OK only closes it. The controls
 * read those values once, at creation, to show the current state. RunDialog hands CreateDialog to
 * the common modal runner.
 */
#include "plugins/pluginTableauVert/TableauVertDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "plugins/common/plugin_dialog.h"
#include "plugins/pluginTableauVert/TableauVert.h"

namespace tableauvert {

QDialog* CreateDialog(QWidget* parent) {
    auto* dialog = new QDialog(parent);
    dialog->setWindowTitle(QStringLiteral("Dialog"));
    ovplugin::PlaceInDialogUnits(dialog, 0, 0, 159, 150);

    auto* rendering = new QGroupBox(QStringLiteral("rendu"), dialog);
    ovplugin::PlaceInDialogUnits(rendering, 7, 32, 106, 65);
    auto* options = new QGroupBox(QStringLiteral("options"), dialog);
    ovplugin::PlaceInDialogUnits(options, 7, 101, 78, 42);

    struct Choice {
        int id;
        std::int32_t value;
        const char* text;
        int x, y, w, h;
    };
    // The id is the control's object name and its key in the button group; value is what a click
    // stores in mode. The ids skip 1006.
    static const Choice choices[] = {{1004, 0, "tableau vert", 16, 44, 53, 10},
                                     {1005, 1, "tableau noir", 16, 56, 53, 10},
                                     {1007, 2, "tableau vert seuillé", 16, 68, 75, 10},
                                     {1008, 3, "tableau noir seuillé", 16, 80, 74, 10}};
    auto* buttons = new QButtonGroup(dialog);
    for (const Choice& c : choices) {
        auto* radio = new QRadioButton(QString::fromUtf8(c.text), dialog);
        radio->setObjectName(QString::number(c.id));
        ovplugin::PlaceInDialogUnits(radio, c.x, c.y, c.w, c.h);
        buttons->addButton(radio, c.id);
        const std::int32_t value = c.value;
        // value is captured by copy because the lambda runs long after the loop variable is gone.
        QObject::connect(radio, &QRadioButton::clicked, dialog, [value] { mode = value; });
    }
    // Any mode other than 1, 2 or 3, such as 7 or -1, marks "tableau vert" without changing mode.
    // The stored value stays until a radio button is clicked.
    const int marked = mode == 1 ? 1005 : mode == 2 ? 1007 : mode == 3 ? 1008 : 1004;
    // marked is always one of the four ids added above, so button() finds a button here.
    buttons->button(marked)->setChecked(true);

    // Each box shows "on" exactly when its setting is 1, and a click stores what the box then
    // shows, 0 or 1: a stored 2 (off) is switched on by one click.
    auto addToggle = [dialog](int id, const char* text, int x, int y, int w, int h, std::int32_t* setting) {
        auto* box = new QCheckBox(QString::fromUtf8(text), dialog);
        box->setObjectName(QString::number(id));
        ovplugin::PlaceInDialogUnits(box, x, y, w, h);
        box->setChecked(*setting == 1);
        // The lambda keeps a pointer to the namespace-level setting, which outlives the dialog.
        QObject::connect(box, &QCheckBox::clicked, dialog, [setting](bool on) { *setting = on ? 1 : 0; });
    };
    addToggle(1009, "tableau clair", 19, 113, 54, 10, &preInversion);
    addToggle(1010, "compression", 19, 125, 55, 10, &compression);

    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    ovplugin::PlaceInDialogUnits(ok, 102, 129, 50, 14);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);

    auto* reset = new QPushButton(QStringLiteral("Reset"), dialog);
    reset->setObjectName(QStringLiteral("2"));
    ovplugin::PlaceInDialogUnits(reset, 102, 110, 50, 14);
    // Reset writes the three defaults and closes at once. The widgets are left as they were, since
    // the dialog is gone.
    QObject::connect(reset, &QPushButton::clicked, dialog, [dialog] {
        mode = kDefaultMode;
        preInversion = kDefaultPreInversion;
        compression = kDefaultCompression;
        dialog->accept();
    });

    auto* about = new QLabel(QStringLiteral("plugin  tableau vert v0.5.0\npour programme Ovelio"), dialog);
    ovplugin::PlaceInDialogUnits(about, 30, 7, 91, 18);
    return dialog;
}

std::int32_t RunDialog(void* parent) { return ovplugin::RunModalDialog(parent, &CreateDialog); }

}  // namespace tableauvert
