// The main window's files: the image folder of the first launch, the image list of the reading
// folder and the image converter for PDF pages.
#include "viewer/mainwindow/TFMain.h"

#include "platform/paths/documents_folder.h"
#include "viewer/settings/OvSettings.h"

#include <filesystem>
#include <string>
#include <system_error>

void TFMain::fPreparerDocuments() {
    const std::string documents = platform::DocumentsFolder();
    if (documents.empty()) return;
    const std::string folder = documents + "/Ovelio/";
    std::error_code ec;
    std::filesystem::create_directory(folder, ec);
    if (!std::filesystem::is_directory(folder, ec)) return;
    // A folder path cut to its field would name another folder: a path that does not fit
    // leaves that setting as it was.
    settings.images.saveFolder.AssignWhole(folder);
    settings.files.readFolder.AssignWhole(folder);
    settings.files.writeFolder.AssignWhole(folder);
    fRemplirListeImages();
}

// Image browsing is not in the program yet: the list stays empty.
void TFMain::fRemplirListeImages() {}

// The image converter is not in the program yet: PDF pages are not offered.
bool TFMain::fSonderConvertisseur() { return false; }

// File commands; their work comes with the snapshot and document features.
void TFMain::fEnregistrerImageClick(QAction*) {}
void TFMain::fSmSauverSousClick(QAction*) {}
void TFMain::fChargerImage(QAction*) {}
void TFMain::fSmSupprimerImageClick(QAction*) {}
void TFMain::fSmOuvrirPDF(QAction*) {}
