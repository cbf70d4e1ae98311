// The About box: the product's logo, version, years, company and credits from the identity
// record of the settings.
#pragma once

#include <QImage>

#include <functional>

#include "viewer/dialogs/FormDialog.h"
#include "viewer/settings/OvSettingsBlocks.h"

class QLabel;
class QPushButton;

// OK and Escape close it.
class TFAPropos : public FormDialog {
    Q_OBJECT

public:
    TFAPropos(const OvIdentity& identity, QWidget* parent = nullptr);

    void BtnOKClick();

    QLabel* Image1 = nullptr;
    QLabel* LblVersion = nullptr;
    QLabel* LblCopyright = nullptr;
    QLabel* LblCompany = nullptr;
    QLabel* LblCredits = nullptr;
    QPushButton* BtnOK = nullptr;
};

// The product's logo, 200 x 60 pixels at 24 bits a pixel, drawn in code.
QImage ProductLogo();

// The show operation that TOvSettings::showAProposDialog takes: the box centred on `parent`,
// shown modally, deleted when it closes.
std::function<void(const OvIdentity&)> AProposDialogShower(QWidget* parent);
