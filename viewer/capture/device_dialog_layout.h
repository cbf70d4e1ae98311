// The layout the device dialogs share: their form above a row of OK and Cancel (and any other
// standard buttons asked for), OK accepting and Cancel rejecting the dialog.
#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

// Lays out `form` and the buttons in `dialog`; returns the button row for extra buttons.
inline QDialogButtonBox* LayOutDeviceDialog(QDialog* dialog, QFormLayout* form,
                                            QDialogButtonBox::StandardButtons extra = {}) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | extra);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(form);
    layout->addWidget(buttons);
    return buttons;
}
