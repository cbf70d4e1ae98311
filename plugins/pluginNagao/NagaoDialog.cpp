#include "plugins/pluginNagao/NagaoDialog.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "plugins/common/plugin_dialog.h"

namespace nagao {

QDialog* CreateDialog(QWidget* parent) {
    // A plain dialog: Escape and the close box end it like OK, there being nothing to keep or undo.
    auto* dialog = new QDialog(parent);
    dialog->setWindowTitle(QStringLiteral("Dialog"));
    ovplugin::PlaceInDialogUnits(dialog, 0, 0, 133, 98);

    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    ovplugin::PlaceInDialogUnits(ok, 42, 76, 50, 14);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);

    auto* about = new QLabel(QStringLiteral("Plugin Nagao v0.5.0\npour programme Ovelio"), dialog);
    ovplugin::PlaceInDialogUnits(about, 7, 7, 119, 18);
    auto* name = new QLabel(QStringLiteral("Filtre de Nagao"), dialog);
    ovplugin::PlaceInDialogUnits(name, 7, 37, 110, 24);
    return dialog;
}

std::int32_t RunDialog(void* parent) { return ovplugin::RunModalDialog(parent, &CreateDialog); }

}  // namespace nagao
