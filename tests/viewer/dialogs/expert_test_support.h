// The expert dialog with its message box and open dialog replaced, and its controls by name.
#pragma once

#include <QApplication>
#include <QObject>
#include <QString>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/test_application.h"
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

// The control of that object name; a test fails on a missing control.
template <class T>
T& Control(QObject& dialog, const QString& name) {
    T* found = dialog.findChild<T*>(name);
    if (found == nullptr) throw std::runtime_error("no control " + name.toStdString());
    return *found;
}
