// The main window's menu states: camera items by the capture object's capability flags, and
// the items that need a picture; and the menu commands.
#include "viewer/mainwindow/TFMain.h"

#include "enhance/ovdll.h"
#include "include/ov/app_messages.h"
#include "platform/qt/app_messages.h"
#include "platform/qt/message_box.h"
#include "viewer/app/startup_rules.h"
#include "viewer/dialogs/TFAPropos.h"
#include "viewer/dialogs/TFExpert.h"
#include "viewer/dialogs/TFOptionsAffichage.h"
#include "viewer/dialogs/TFOptionsCouleurs.h"
#include "viewer/dialogs/TFOptionsImages.h"
#include "viewer/dialogs/TFOptionsNavigateur.h"
#include "viewer/mainwindow/menu_checks.h"
#include "viewer/network/NetworkCameras.h"
#include "viewer/network/RoomFile.h"
#include "viewer/settings/OvSettings.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFont>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QStandardPaths>
#include <QUrl>

#include <cmath>
#include <string>
#include <string_view>
#include <utility>

namespace {

QString fromBytes(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The stored text-processor path that names the other system's editor: the desktop's own
// editor stands in for it.
constexpr std::string_view kDefaultTextEditor = "notepad.exe";

// File-name part of a stored path; both separators count, since the default and paths carried
// over from the other system use the backslash.
std::string_view fileNamePart(std::string_view path) {
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// The desktop's default graphical text editor: OVELIO_TEXT_EDITOR when it names a program,
// else the first of the usual desktops' editors found on PATH. Looked up directly, no shell.
QString defaultTextEditor() {
    const QString chosen = QProcessEnvironment::systemEnvironment().value(QStringLiteral("OVELIO_TEXT_EDITOR"));
    if (!chosen.isEmpty()) {
        const QString found = QStandardPaths::findExecutable(chosen);
        if (!found.isEmpty()) return found;
        if (QFileInfo(chosen).isExecutable() && QFileInfo(chosen).isFile()) return chosen;
    }
    static const char* const kEditors[] = {"gnome-text-editor", "gedit",   "kwrite", "kate", "mousepad", "pluma", "xed",
                                           "featherpad",        "leafpad", "xedit"};
    for (const char* editor : kEditors) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(editor));
        if (!found.isEmpty()) return found;
    }
    return {};
}

void postFrame(QObject* window) { platform::PostAppMessage(window, ov::kMsgFrame); }

// The text-processor chooser's view of the folders: the folders to walk through and the files
// that can be run. The file model's own permission filter cannot say this: asked for the
// executable entries alone, it hides every readable or writable one, so nothing is left.
class FoldersAndPrograms final : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (files == nullptr) return true;
        const QFileInfo entry = files->fileInfo(files->index(row, 0, parent));
        return entry.isDir() || (entry.isFile() && entry.isExecutable());
    }
};

}  // namespace

void TFMain::fMenusCamera() {
    int flags = 0;
    if (!fFlagsCapture(flags)) return;
    const CameraMenuVisibility visible = VisibiliteMenusCamera(flags);
    menus.smReglagesCamera->setVisible(visible.reglagesCamera);
    menus.smFormatVideo->setVisible(visible.formatVideo);
    menus.smCrossBar->setVisible(visible.crossBar);
}

void TFMain::fActiverMenus() {
    QAction* const items[] = {menus.smSauverSous,      menus.smCouleur,           menus.smInversion,
                              menus.smFaussesCouleurs, menus.smPrFaussesCouleurs, menus.smPrImages,
                              menus.smSupprimerImage,  menus.smPrAffichage,       menus.smPrNavigation,
                              menus.smPrNotes,         menus.smEnregistrerImage,  menus.smStabiliteImage};
    for (QAction* item : items) item->setEnabled(true);
    for (QAction* item : menus.mTraitement->actions()) item->setEnabled(true);
}

void TFMain::fConnecterMenus() {
    using Handler = void (TFMain::*)(QAction*);
    const std::pair<QAction*, Handler> table[] = {
        {menus.smEnregistrerImage, &TFMain::fEnregistrerImageClick},
        {menus.smSauverSous, &TFMain::fSmSauverSousClick},
        {menus.smOuvrirImage, &TFMain::fChargerImage},
        {menus.smSupprimerImage, &TFMain::fSmSupprimerImageClick},
        {menus.smOuvrirPDF, &TFMain::fSmOuvrirPDF},
        {menus.smNotes, &TFMain::fSmNotesClick},
        {menus.smQuitter, &TFMain::fSmQuitterClick},
        {menus.smCamera, &TFMain::fSmCameraClick},
        {menus.smSourceDurozi[0], &TFMain::fSmSourceDuroziClick},
        {menus.smSourceDurozi[1], &TFMain::fSmSourceDuroziClick},
        {menus.smSourceDurozi[2], &TFMain::fSmSourceDuroziClick},
        {menus.smSourceDurozi[3], &TFMain::fSmSourceDuroziClick},
        {menus.smCouleur, &TFMain::fSmCouleurClick},
        {menus.smInversion, &TFMain::fSmInversionClick},
        {menus.smFaussesCouleurs, &TFMain::fSmFaussesCouleursClick},
        {menus.smStabiliteImage, &TFMain::fSmStabiliteImageClick},
        {menus.smWindowSize, &TFMain::smWindowSizeClick},
        {menus.smNormal, &TFMain::fTraitement},
        {menus.smAuto, &TFMain::fTraitement},
        {menus.smSombre, &TFMain::fTraitement},
        {menus.smContrasteLumiere, &TFMain::fTraitement},
        {menus.smTexte, &TFMain::fTraitement},
        {menus.smManuscrit, &TFMain::fTraitement},
        {menus.smReinitialiser, &TFMain::fSmReinitialiserClick},
        {menus.smZoom, &TFMain::smZoomClick},
        {menus.smLumiere, &TFMain::smLumiereClick},
        {menus.smContraste, &TFMain::smContrasteClick},
        {menus.smReglageCourant, &TFMain::smReglageCourantClick},
        {menus.smTourner, &TFMain::smTournerClick},
        {menus.smReglagesCamera, &TFMain::fSmReglagesCameraClick},
        {menus.smFormatVideo, &TFMain::fSmFormatVideoClick},
        {menus.smCrossBar, &TFMain::smCrossBarClick},
        {menus.smDetecterCamera, &TFMain::fReInitSources},
        {menus.smPrFaussesCouleurs, &TFMain::fSmPrFaussesCouleursClick},
        {menus.smPrImages, &TFMain::fSmPrImagesClick},
        {menus.smPrAffichage, &TFMain::fSmPrAffichageClick},
        {menus.smPrNavigation, &TFMain::fSmPrNavigateurClick},
        {menus.smPrNotes, &TFMain::fSmPrNotesClick},
        {menus.smPrExpert, &TFMain::fSmPrExpertClick},
        {menus.smAide, &TFMain::fSmAideClick},
        {menus.smAideDurozi, &TFMain::fSmAideDuroziClick},
        {menus.smRaccourcis, &TFMain::fRaccourcisClick},
        {menus.smLicence, &TFMain::fSmLicenceClick},
        {menus.smDiagnostic, &TFMain::fSmDiagnosticClick},
        {menus.smInfoSysteme, &TFMain::fInfoSysteme},
        {menus.smAPropos, &TFMain::fSmAProposClick},
    };
    for (const auto& [item, handler] : table) {
        QAction* const clicked = item;
        const Handler h = handler;
        connect(clicked, &QAction::triggered, this, [this, clicked, h] { (this->*h)(clicked); });
    }
}

void TFMain::fInstallerDialogues() {
    settings.showExpertDialog = ExpertDialogShower(this, [this] {
        return ExpertRooms{source.networkAvailable == 1, fDossierProgramme(), rooms.currentRoom};
    });
    settings.showAProposDialog = AProposDialogShower(this);
    settings.showColourOptionsDialog = ColourOptionsDialogShower(this);
    settings.showImageOptionsDialog = ImageOptionsDialogShower(this, [this] { return pdfAvailable; });
    settings.showDisplayOptionsDialog = DisplayOptionsDialogShower(this);
    settings.showNavigatorOptionsDialog = NavigatorOptionsDialogShower(this);
}

std::string TFMain::fDossierProgramme() const {
    if (programFolder.isEmpty()) return {};
    std::string folder = QFile::encodeName(programFolder).toStdString();
    if (folder.back() != '/') folder += '/';
    return folder;
}

// ---------------------------------------------------------------- Quit and help pages

// Ends the message loop; the ordered shutdown follows in the program entry.
void TFMain::fSmQuitterClick(QAction*) { QCoreApplication::quit(); }

bool TFMain::fOuvrirAvecLeBureau(const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

void TFMain::fOuvrirPage(const QString& subFolder, const QString& page) {
    setCursor(Qt::WaitCursor);
    // A missing page is not reported; the desktop is not even asked.
    const QString path = programFolder + subFolder + page;
    const bool shown = programFolder.isEmpty() || !QFileInfo(path).isFile() || fOuvrirAvecLeBureau(path);
    unsetCursor();
    // Without a browser the desktop only writes a line on the error output: the user is told
    // which page it was and where it lies, to open it some other way.
    if (!shown)
        fMontrerMessage(QStringLiteral("The help page \"%1\" could not be opened: no program to show it was found.\n"
                                       "The page is the file %2")
                            .arg(page, QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
}

void TFMain::fSmAideClick(QAction*) { fOuvrirPage(QStringLiteral("manuel/"), QStringLiteral("manuel.html")); }
void TFMain::fSmAideDuroziClick(QAction*) {
    fOuvrirPage(QStringLiteral("docDurozi/"), QStringLiteral("InstallationDurozi.html"));
}
void TFMain::fRaccourcisClick(QAction*) { fOuvrirPage(QStringLiteral("manuel/"), QStringLiteral("raccourcis.html")); }
void TFMain::fSmLicenceClick(QAction*) { fOuvrirPage(QStringLiteral("manuel/"), QStringLiteral("licence.html")); }

// ---------------------------------------------------------------- Rendering

// The captions name the rendering each item switches to.
void TFMain::fSmInversionClick(QAction*) {
    fDisplayMessage(menus.smInversion->text(), 1);
    if (adjustments.inversion != 0) {
        menus.smInversion->setText(QStringLiteral("Negative"));
        adjustments.inversion = 0;
    } else {
        menus.smInversion->setText(QStringLiteral("Positive"));
        adjustments.inversion = 1;
    }
    fConstruireTable();
    postFrame(this);
}

void TFMain::fSmCouleurClick(QAction*) {
    fDisplayMessage(menus.smCouleur->text(), 1);
    if (adjustments.couleur == 1) {
        menus.smCouleur->setText(QStringLiteral("Colour"));
        adjustments.couleur = 0;
    } else {
        menus.smCouleur->setText(QStringLiteral("Black and White"));
        adjustments.couleur = 1;
        menus.smFaussesCouleurs->setText(QStringLiteral("False Colours"));
        adjustments.faussesCouleurs = 0;
    }
    postFrame(this);
}

void TFMain::fSmFaussesCouleursClick(QAction*) {
    fDisplayMessage(menus.smFaussesCouleurs->text(), 1);
    if (adjustments.faussesCouleurs == 1) {
        menus.smFaussesCouleurs->setText(QStringLiteral("False Colours"));
        adjustments.faussesCouleurs = 0;
        adjustments.couleur = 1;
        menus.smCouleur->setText(QStringLiteral("Black and White"));
    } else {
        menus.smFaussesCouleurs->setText(QStringLiteral("Natural"));
        adjustments.faussesCouleurs = 1;
        adjustments.couleur = 0;
        menus.smCouleur->setText(QStringLiteral("Colour"));
    }
    postFrame(this);
}

// Acts on the next camera frame: nothing is re-processed now. The state follows filtreTemporel,
// which the check mark mirrors (the toolkit has already toggled the mark of a clicked item).
void TFMain::fSmStabiliteImageClick(QAction*) {
    if (adjustments.filtreTemporel > 0) {
        adjustments.filtreTemporel = 0;
        menus.smStabiliteImage->setChecked(false);
    } else {
        adjustments.filtreTemporel = 1;
        menus.smStabiliteImage->setChecked(true);
    }
}

// Every entry of the Processings menu, plug-in entries included: the entry's Tag is the mode.
void TFMain::fTraitement(QAction* item) {
    if (item == nullptr) return;
    fDecocherTout(*menus.mTraitement);
    adjustments.iScenario = menuItemTag(item);
    fCocherTag(*menus.mTraitement, adjustments.iScenario);
    fDisplayMessage(fLibelleCoche(*menus.mTraitement), 1);
    postFrame(this);
}

void TFMain::fSmReinitialiserClick(QAction*) {
    adjustments.modeParam = 0;
    adjustments.lumiere = 0;
    adjustments.lumiereStep = 10;
    adjustments.contraste = 1.0f;
    adjustments.contrasteFactor = 1.1f;
    adjustments.param = 50;
    adjustments.paramStep = 5;
    view.zoom = 1.0f;
    view.rotation = 0;
    view.modeWin = 0;
    smWindowSizeRefresh();
    collaborators_.navigator->hide();
    view.panStep = 100;

    adjustments.filtreTemporel = 0;
    menus.smStabiliteImage->setChecked(false);

    adjustments.faussesCouleurs = 0;
    menus.smFaussesCouleurs->setText(QStringLiteral("False Colours"));
    adjustments.couleur = 1;
    menus.smCouleur->setText(QStringLiteral("Black and White"));
    adjustments.inversion = 0;
    menus.smInversion->setText(QStringLiteral("Negative"));
    fConstruireTable();

    adjustments.iScenario = 0;
    fDecocherTout(*menus.mTraitement);
    fCocherTag(*menus.mTraitement, 0);

    fDisplayMessage(QStringLiteral("réinitialisation"), 1);
    postFrame(this);
}

// ---------------------------------------------------------------- Preferences

void TFMain::fSmPrFaussesCouleursClick(QAction*) {
    settings.ShowOptionsCouleurs();
    // The new palette shows at once.
    postFrame(this);
}

void TFMain::fSmPrImagesClick(QAction*) { settings.ShowOptionsImages(); }
void TFMain::fSmPrAffichageClick(QAction*) { settings.ShowOptionsAffichage(); }
void TFMain::fSmPrNavigateurClick(QAction*) { settings.ShowOptionsNavigateur(); }

// The network camera pauses while the dialog is open; the room's rows saved in the dialog take
// effect at the restart. The dialog's closing posts WM_APP+106, which starts it once more.
void TFMain::fSmPrExpertClick(QAction*) {
    NetworkClient& client = *collaborators_.network;
    const bool network = client.IsAvailable();
    if (network) client.Stop();
    settings.ShowExpert();
    fLireSalle(RoomFilePath(fDossierProgramme(), rooms.currentRoom));
    fMajCamerasDurozi();
    if (network) client.Start();
    postFrame(this);
}

// ---------------------------------------------------------------- Notes

void TFMain::fSmNotesClick(QAction*) {
    setCursor(Qt::WaitCursor);
    OvFixedText<128>& stored = settings.files.textEditor;
    if (fileNamePart(stored.View()).empty()) stored.Assign(kDefaultTextEditor);

    const std::string_view name = fileNamePart(stored.View());
    QString program;
    if (EqualsIgnoringCase(name, kDefaultTextEditor))
        program = defaultTextEditor();
    else
        program = QFile::decodeName(QByteArray(stored.View().data(), static_cast<qsizetype>(stored.View().size())));
    // A child of its own, no arguments, no shell; a program that cannot be started is not
    // reported. A start-up id of time 0 asks the window manager not to give the editor's window
    // the focus, so that it opens beside the picture.
    if (!program.isEmpty()) {
        QProcess editor;
        editor.setProgram(program);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QStringLiteral("ovelio-notes_TIME0"));
        editor.setProcessEnvironment(environment);
        editor.startDetached();
    }
    unsetCursor();
}

QString TFMain::fChoisirProgramme() {
    QFileDialog dialog(this, QStringLiteral("Choisir le programme"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Programs are the executable files: this system gives them no extension.
    dialog.setNameFilter(QStringLiteral("programme (*)"));
    dialog.setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
    dialog.setProxyModel(new FoldersAndPrograms(&dialog));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

void TFMain::fSmPrNotesClick(QAction*) {
    const QString chosen = fChoisirProgramme();
    if (chosen.isEmpty()) return;
    const QByteArray path = QFile::encodeName(chosen);
    const std::string_view bytes(path.constData(), static_cast<std::size_t>(path.size()));
    // A path too long for the stored field keeps the old one: a cut path would name another file.
    if (!fileNamePart(bytes).empty()) settings.files.textEditor.AssignWhole(bytes);
    settings.Save();
}

// ---------------------------------------------------------------- System information, About

void TFMain::fMontrerMessage(const QString& text) { platform::ShowMessage(text); }

void TFMain::fInfoSysteme(QAction*) {
    QString text;
    std::string device;
    if (collaborators_.capture->deviceName(device) && !device.empty())
        text += fromBytes(device);
    else
        text += windowTitle();
    text += QLatin1Char('\n');

    text += QStringLiteral("Image size %1 x %2\n").arg(frame.frameWidth).arg(frame.frameHeight);
    const QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    const QSize screenSize = screen != nullptr ? screen->geometry().size() : QSize();
    text += QStringLiteral("Screen size %1 x %2\n").arg(screenSize.width()).arg(screenSize.height());
    text += QStringLiteral("Bits per pixel screen %1\n").arg(screen != nullptr ? screen->depth() : 0);
    const QFont menuFont = QApplication::font("QMenu");
    text += QStringLiteral("Menu font %1 %2\n").arg(menuFont.family()).arg(menuFont.pointSize());
    const int screenDpi = screen != nullptr ? static_cast<int>(std::lround(screen->logicalDotsPerInch())) : 0;
    text += QStringLiteral("Pixels per inch screen %1\n").arg(screenDpi);
    text += QStringLiteral("Pixels per inch program %1\n").arg(logicalDpiX());
    // Measured over about a second.
    const double clock = GetProcessorSpeed();
    const long long megahertz = std::isfinite(clock) && clock > 0.0 && clock < 1e12 ? static_cast<long long>(clock) : 0;
    text += QStringLiteral("Processor clock %1 MHz\n").arg(megahertz);
    const PrimitiveVersion* version = OvGetVersion();
    text += QStringLiteral("Library %1\n")
                .arg(version != nullptr && version->name != nullptr ? QString::fromUtf8(version->name) : QString());
    fMontrerMessage(text);
}

void TFMain::fSmAProposClick(QAction*) { settings.ShowAPropos(); }

// ---------------------------------------------------------------- Rooms

void TFMain::fListerSalles() {
    const std::string folder = fDossierProgramme();
    RoomStartup start =
        StartRooms(folder, settings.expert.lastRoom.View(), settings.expert.lastAlias.View(), NetworkCameras());
    rooms = std::move(start.state);
    for (const RoomEntry& e : RoomEntries(rooms)) {
        QAction* entry = menus.mSource->addAction(fromBytes(e.caption));
        setMenuItemTag(entry, e.tag);
        setMenuItemOwner(entry, MenuItemOwner::Rooms);
        entry->setCheckable(true);
        entry->setChecked(e.checked);
        connect(entry, &QAction::triggered, this, [this, entry] { fSalleClick(entry); });
    }
    if (!start.tableRead) return;
    fMajCamerasDurozi();
    for (QAction* item : menus.mSource->actions()) {
        if (item->isSeparator() || !CaptionEquals(item->text().toStdString(), rooms.currentAlias)) continue;
        item->setCheckable(true);
        item->setChecked(true);
        break;
    }
}

void TFMain::fSalleClick(QAction* entry) {
    if (entry == nullptr) return;
    for (QAction* item : menus.mSource->actions())
        if (menuItemOwner(item) == MenuItemOwner::Rooms) item->setChecked(false);
    SelectRoom(rooms, menuItemTag(entry), fDossierProgramme(), NetworkCameras());
    entry->setChecked(true);
    fMajCamerasDurozi();
}

int TFMain::fLireSalle(const std::string& path) { return ReadRoomIntoTable(path, NetworkCameras()); }

void TFMain::fMajCamerasDurozi() {
    const auto entries = NetworkCameraEntries(NetworkCameras());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        menus.smSourceDurozi[i]->setText(fromBytes(entries[i].caption));
        menus.smSourceDurozi[i]->setVisible(entries[i].visible);
    }
}
