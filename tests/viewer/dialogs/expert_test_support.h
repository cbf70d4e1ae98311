// The expert dialog with its message box and open dialog replaced, and its controls by name.
#pragma once

#include <QString>

#include <vector>

#include "tests/support/test_application.h"
#include "tests/viewer/dialogs/dialog_test_support.h"
#include "viewer/dialogs/TFExpert.h"

class Expert : public TFExpert {
public:
    using TFExpert::TFExpert;

    std::vector<QString> messages;
    QString chosenFile;     // what "..." answers
    QString offeredFolder;  // where "..." opened

protected:
    void fMessage(const QString& text) override { messages.push_back(text); }
    QString fChoisirFichierSalle(const QString& folder) override {
        offeredFolder = folder;
        return chosenFile;
    }
};
