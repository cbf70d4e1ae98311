// The main window's files: the image folder of the first launch, the image list of the reading
// folder, the image loader and the document pages of the image converter, snapshots, and the
// file commands of the File menu.
#include "viewer/mainwindow/TFMain.h"

#include "include/ov/app_messages.h"
#include "platform/paths/documents_folder.h"
#include "platform/qt/app_messages.h"
#include "platform/qt/main_thread_hold.h"
#include "viewer/display/rotation.h"
#include "viewer/files/converter.h"
#include "viewer/files/file_names.h"
#include "viewer/files/image_list.h"
#include "viewer/files/pictures.h"
#include "viewer/pipeline/frame_copy.h"
#include "viewer/settings/OvSettings.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace {

const QString kCaptionPrefix = QStringLiteral("Ovelio, ");
const QString kOpenFailed = QStringLiteral("Impossible to load or modify the bitmap");
const QString kBrowseFailed = QStringLiteral("Impossible to load the image");
const QString kNotSaved = QStringLiteral("Image not saved");

// The hourglass for the time of a file command; nested commands stack.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// File names are the file system's bytes; the window shows them decoded.
QString shown(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
std::string onDisk(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The settings hold folders with their trailing separator; names are appended to them.
std::string folderOf(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// The developer's half of a failure; the user's, when there is one, is a message box.
void logDetail(const char* what, const std::string& detail) {
    if (!detail.empty()) std::fprintf(stderr, "Files: %s: %s\n", what, detail.c_str());
}

bool nameTaken(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

bool isUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::NonClientAreaMouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease: return true;
        default: return false;
    }
}

// The main thread's wait for a picture, the page count or the converter. Between its checks
// every pending event runs: the toolkit holds a window manager's close request back with the
// user's input, so nothing narrower would hear it. Nothing that changes the program's state
// runs inside the wait, as if the thread were busy: what the user types or clicks meanwhile is
// dropped, the application messages but the repaint (frames above all) and the work handed to
// the main thread (remote commands, the network poll) are held until the command ends. The
// wait ends early when the main window closes or the program is asked to end; the runner then
// kills the converter's group.
class WaitWatch final : public QObject {
public:
    WaitWatch(const QWidget& window, const std::function<bool()>& endRequested)
        : window_(window), endRequested_(endRequested) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~WaitWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    WaitWatch(const WaitWatch&) = delete;
    WaitWatch& operator=(const WaitWatch&) = delete;

    // The stop check handed to the picture's read, the runner and the page count.
    std::function<bool()> stopWaiting() {
        return [this] {
            if (ended()) return true;
            QCoreApplication::processEvents();
            return ended();
        };
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const int type = static_cast<int>(event->type());
        if (watched == &window_ && event->type() == QEvent::Close) closed_ = true;
        if (platform::IsAppMessage(type) && type != ov::kMsgRepaint) {
            hold(watched, type);
            return true;
        }
        return isUserInput(event->type());
    }

private:
    bool ended() const { return closed_ || (endRequested_ && endRequested_()); }

    // The message goes again to its receiver once the command ends; once is enough for each.
    void hold(QObject* receiver, int message) {
        const std::pair<QObject*, int> key{receiver, message};
        if (std::find(held_.begin(), held_.end(), key) != held_.end()) return;
        held_.push_back(key);
        platform::MainThreadHold::runWhenReleased(receiver,
                                                  [receiver, message] { platform::PostAppMessage(receiver, message); });
    }

    const QWidget& window_;
    const std::function<bool()>& endRequested_;
    const platform::MainThreadHold busy_;
    std::vector<std::pair<QObject*, int>> held_;
    bool closed_ = false;
};

}  // namespace

// ---------------------------------------------------------------- Construction

void TFMain::fPreparerDocuments() {
    // The Documents folder a desktop names may not exist yet on a new account: it is made with
    // the image folder. Where even that cannot be, the image folder goes to the home folder.
    std::string folder;
    for (const std::string& parent : {platform::DocumentsFolder(), platform::HomeFolder()}) {
        if (parent.empty()) continue;
        folder = parent + "/Ovelio/";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (std::filesystem::is_directory(folder, ec)) break;
        folder.clear();
    }
    if (folder.empty()) return;
    // A folder path cut to its field would name another folder: a path that does not fit
    // leaves that setting as it was.
    settings.images.saveFolder.AssignWhole(folder);
    settings.files.readFolder.AssignWhole(folder);
    settings.files.writeFolder.AssignWhole(folder);
    fRemplirListeImages();
}

void TFMain::fRemplirListeImages() {
    fListeFichiers(folderOf(settings.files.readFolder.Str()), files.imageList);
    files.imageIndex = -1;
}

bool TFMain::fSonderConvertisseur() {
    // The run folders of our viewers that were killed during a converter run.
    ovfiles::RemoveStaleRunFolders();
    files.converter = ovfiles::FindConverter();
    return ovfiles::ProbeConverter(files.converter);
}

void TFMain::fListeFichiers(const std::string& folder, std::vector<std::string>& list) {
    const WaitCursor wait;
    ovfiles::fListeFichiers(folder, list);
}

// ---------------------------------------------------------------- Showing a still picture

void TFMain::fArreterSourceCourante() {
    if (source.modeSource != 2 && source.modeSource != 3) return;
    source.statusSource = 1;
    // A running source stops through its own stop, whose caption, label and "Camera" entry say
    // that it stopped.
    if (fEtatSource(source.modeSource) == 2) {
        fMarcheArretSource(source.modeSource, 1);
        return;
    }
    // Stopping a source that does not run does nothing: the stop is asked whatever the request
    // last given, since a restart of the network camera does not go through one.
    if (source.modeSource == 2)
        collaborators_.capture->stop();
    else
        collaborators_.network->Stop();
}

bool TFMain::sourceBitmapFree() {
    if (source.sourceBitmapBusy == 0) return true;
    fDisplayMessage(kOpenFailed, 1);
    return false;
}

bool TFMain::fMontrerImageFixe(TBitmap24& picture, const QString& caption) {
    // The network client fills the source bitmap under the busy flag, letting messages run
    // meanwhile: a picture arriving then would pull the bitmap from under it.
    if (source.sourceBitmapBusy != 0) return false;
    source.sourceBitmapBusy = 1;
    // The picture becomes the source bitmap without a copy, and the old source goes before the
    // display bitmap is made: a large picture is held no more often than the pipeline needs.
    frame.sourceBitmap.swap(picture);
    TBitmap24().swap(picture);
    const bool copied = frame.displayBitmap.assign(frame.sourceBitmap);
    source.sourceBitmapBusy = 0;
    if (!copied) {
        fImageParDefaut();
        return false;
    }
    if (!fChangerTaille(frame.sourceBitmap.width(), frame.sourceBitmap.height())) return false;
    setWindowTitle(caption);
    savedCaption = caption;
    fActiverMenus();
    source.modeSource = 1;
    smWindowSizeRefresh();
    // Processed and painted at once.
    platform::PostAppMessage(this, ov::kMsgFrame);
    platform::MainThreadHold::processEvents();
    return true;
}

bool TFMain::fChargerFichier(const std::string& path) {
    // Commands and polls that arrive while the picture is read run once it is shown.
    const platform::MainThreadHold busy;
    collaborators_.navigator->hide();
    fArreterSourceCourante();
    const WaitCursor wait;
    view.zoom = 1.0f;
    view.rotation = 0;
    const ovfiles::FileKind kind = ovfiles::KindOfFile(path);
    if (kind == ovfiles::FileKind::Document) return fOuvrirDocument(path);

    // Read within the time a document may take: a file that looks endless must not hold the window.
    TBitmap24 picture;
    platform::ImageStatus read;
    {
        WaitWatch watch(*this, endRequested);
        read = ovfiles::LoadPictureFile(path, kind, picture, files.converter.timeLimit, watch.stopWaiting());
    }
    if (!read) {
        logDetail("cannot read the picture", read.detail);
        return false;
    }
    if (!fMontrerImageFixe(picture, kCaptionPrefix + shown(ovfiles::FileNamePart(path)))) return false;
    files.imagePath = path;
    return true;
}

// ---------------------------------------------------------------- Document pages

bool TFMain::fOuvrirDocument(const std::string& path) {
    // Commands and polls that arrive meanwhile run once the document is shown.
    const platform::MainThreadHold busy;
    files.pdfPath = path;
    files.pdfPaging = true;
    files.pdfPage = 0;
    const WaitCursor wait;
    // The page count and the first page within one time limit: a huge file of garbage must not
    // hold the window longer.
    TBitmap24 page;
    ovfiles::DocumentOpening opening;
    {
        WaitWatch watch(*this, endRequested);
        opening = ovfiles::OpenDocument(files.converter, path, page, watch.stopWaiting());
    }
    files.pdfPageCount = opening.pageCount;
    const std::string label = ovfiles::PageLabel(0, files.pdfPageCount);
    if (!label.empty()) fDisplayMessage(QString::fromStdString(label), 1);
    if (!opening.first.loaded) logDetail("cannot show the document's page", opening.first.detail);
    return fMontrerPage(page, opening.first.loaded);
}

bool TFMain::fAfficherPage() {
    // Commands and polls that arrive meanwhile run once the page is shown.
    const platform::MainThreadHold busy;
    fArreterSourceCourante();
    const WaitCursor wait;
    platform::MainThreadHold::processEvents();
    TBitmap24 page;
    ovfiles::PageRender render;
    {
        WaitWatch watch(*this, endRequested);
        render = ovfiles::RenderDocumentPage(files.converter, files.pdfPath, files.pdfPage, page,
                                             files.converter.timeLimit, watch.stopWaiting());
    }
    const std::string label = ovfiles::PageLabel(files.pdfPage, files.pdfPageCount);
    if (!label.empty()) fDisplayMessage(QString::fromStdString(label), 1);
    if (!render.loaded) logDetail("cannot show the document's page", render.detail);
    return fMontrerPage(page, render.loaded);
}

bool TFMain::fMontrerPage(TBitmap24& page, bool loaded) {
    collaborators_.navigator->hide();
    fArreterSourceCourante();
    view.zoom = 1.0f;
    // A page that was not rendered shows nothing; the source that ran stays stopped.
    if (!loaded) return false;
    if (!fMontrerImageFixe(page, kCaptionPrefix + shown(ovfiles::PageCaptionName(files.pdfPath)))) return false;
    // A page is no picture file: "Delete image" must not remove the one shown before it.
    files.imagePath.clear();
    return true;
}

void TFMain::fSmOuvrirPDF(QAction*) {
    if (!sourceBitmapFree()) return;
    fArreterSourceCourante();
    platform::MainThreadHold::processEvents();
    const QString chosen = fDemanderFichierOuvert(shown(settings.files.readFolder.Str()), QString());
    if (chosen.isEmpty()) return;
    fOuvrirDocument(onDisk(chosen));
}

void TFMain::fPagePrecedente() {
    if (!sourceBitmapFree()) return;
    if (!files.pdfPaging) {
        fImagePrecedenteClick();
        return;
    }
    --files.pdfPage;
    if (files.pdfPage >= 0)
        fAfficherPage();
    else
        files.pdfPage = 0;
}

void TFMain::fPageSuivante() {
    if (!sourceBitmapFree()) return;
    if (!files.pdfPaging) {
        fImageSuivanteClick();
        return;
    }
    ++files.pdfPage;
    if (files.pdfPage < files.pdfPageCount)
        fAfficherPage();
    else
        files.pdfPage = std::max(files.pdfPageCount - 1, 0);
}

// ---------------------------------------------------------------- Browsing

void TFMain::fChargerImageIndex() {
    const int count = static_cast<int>(files.imageList.size());
    if (files.imageIndex < 0 || files.imageIndex >= count) return;
    const std::string path =
        folderOf(settings.files.readFolder.Str()) + files.imageList[static_cast<std::size_t>(files.imageIndex)];
    if (!fChargerFichier(path)) fAfficherErreur(kBrowseFailed);
}

void TFMain::fImagePrecedenteClick() {
    files.imageIndex = ovfiles::PreviousImageIndex(files.imageIndex, static_cast<int>(files.imageList.size()));
    fChargerImageIndex();
}

void TFMain::fImageSuivanteClick() {
    files.imageIndex = ovfiles::NextImageIndex(files.imageIndex, static_cast<int>(files.imageList.size()));
    fChargerImageIndex();
}

void TFMain::fChargerImage(QAction*) {
    if (!sourceBitmapFree()) return;
    fArreterSourceCourante();
    platform::MainThreadHold::processEvents();
    const QString chosen = fDemanderFichierOuvert(shown(settings.files.readFolder.Str()),
                                                  QStringLiteral("Fichier image (*.jpg *.jpeg *.bmp *.dib)"));
    const std::string path = onDisk(chosen);
    const std::string name = ovfiles::FileNamePart(path);
    if (name.empty()) return;
    // The hourglass once the dialog is gone: the toolkit would show it over the dialog too.
    const WaitCursor wait;
    // A folder too long for its settings field is not stored: the list stays that of the
    // read folder, where the picture is not listed.
    const std::string folder = ovfiles::FolderPart(path);
    const bool stored = settings.files.readFolder.AssignWhole(folder);
    fListeFichiers(folderOf(settings.files.readFolder.Str()), files.imageList);
    files.imageIndex = stored ? ovfiles::IndexOfName(files.imageList, name) : -1;
    files.pdfPaging = false;
    if (!fChargerFichier(path)) fAfficherErreur(kOpenFailed);
}

void TFMain::fSmSupprimerImageClick(QAction*) {
    // Only the picture on screen: not a page, a camera or a network frame.
    if (source.modeSource != 1 || !ovfiles::ImageFileExists(files.imagePath)) return;
    if (!sourceBitmapFree()) return;
    if (!fConfirmer(QStringLiteral("Voulez-vous effacer l'image \n") + shown(files.imagePath) + QStringLiteral(" ?")))
        return;
    const ovfiles::DeleteOutcome outcome = ovfiles::DeleteImage(folderOf(settings.files.readFolder.Str()),
                                                                files.imagePath, files.imageList, files.imageIndex);
    if (!outcome.deleted) {
        logDetail("cannot delete the picture", outcome.detail);
        fAfficherErreur(QStringLiteral("Impossible d'effacer l'image \n") + shown(files.imagePath));
        return;
    }
    if (outcome.nextPath.empty()) {
        fImageParDefaut();
        files.imagePath.clear();
        setWindowTitle(QStringLiteral("Ovelio "));
        fPeindre();
        return;
    }
    fChargerFichier(outcome.nextPath);
}

// ---------------------------------------------------------------- Snapshots

std::string TFMain::fSauverImage(const std::string& base, ovfiles::AtomicFile::Existing existing) {
    const WaitCursor wait;
    TBitmap24 picture;
    bool taken = false;
    if (settings.images.saveRawImage) {
        if (source.modeSource == 2) {
            const auto hold = frame.cameraBuffer.acquire();
            const int width = frame.cameraBuffer.width();
            const int height = frame.cameraBuffer.height();
            if (frame.cameraBuffer.data() != nullptr && width > 0 && height > 0)
                taken = copierBufferCamera(picture, frame.cameraBuffer.data(), width, height);
        }
        // While the network client fills the source bitmap no raw picture is taken.
        if (!taken && source.sourceBitmapBusy == 0) {
            source.sourceBitmapBusy = 1;
            taken = picture.assign(frame.sourceBitmap);
            source.sourceBitmapBusy = 0;
        }
    } else if (view.rotation != 0 && !frame.displayBitmap.empty()) {
        // The processed frame as the screen turns it, not zoomed.
        const TBitmap24& shownFrame = frame.displayBitmap;
        const int w = shownFrame.width();
        const int h = shownFrame.height();
        taken = picture.setSize(ovdisplay::largeurTournee(view.rotation, w, h),
                                ovdisplay::hauteurTournee(view.rotation, w, h));
        if (taken)
            ovdisplay::tournerImage(shownFrame.bits(), shownFrame.rowStep(), w, h, picture.bits(), picture.rowStep(),
                                    view.rotation);
    } else {
        taken = picture.assign(frame.displayBitmap);
    }
    if (!taken) return {};

    // A save folder that is gone, or was never made, is made rather than the picture lost.
    if (const std::string folder = ovfiles::FolderPart(base); !folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
    }
    const ovfiles::SavedFormat format =
        settings.images.jpegFormat ? ovfiles::SavedFormat::Jpeg : ovfiles::SavedFormat::Bitmap;
    const ovfiles::SaveResult saved = ovfiles::SaveImageFile(picture, base, format, existing);
    if (!saved.ok) {
        logDetail("cannot save the picture", saved.detail);
        return {};
    }
    fBip();
    if (settings.images.pdfCopy) {
        std::string detail;
        WaitWatch watch(*this, endRequested);
        if (!ovfiles::MakePdfCopy(files.converter, saved.path, format, detail, watch.stopWaiting()))
            logDetail("no PDF copy", detail);
    }
    return saved.path;
}

void TFMain::fEnregistrerImageClick(QAction*) { fEnregistrerImage(); }

bool TFMain::fEnregistrerImage() {
    const std::string saved = fPrendreCliche();
    // The user is told where he looks, not only by the missing beep.
    if (saved.empty()) fDisplayMessage(kNotSaved, 1);
    return !saved.empty();
}

std::string TFMain::fPrendreCliche() {
    const std::string saveFolder = folderOf(settings.images.saveFolder.Str());
    // Without a save folder the snapshot would land wherever the program was started from.
    if (saveFolder.empty()) return {};
    const std::optional<std::string> base =
        ovfiles::SnapshotBase(saveFolder, settings.images.namePrefix.Str(), ovfiles::SnapshotStampNow());
    if (!base) return {};
    const std::string saved = fSauverImage(*base, ovfiles::AtomicFile::Existing::Keep);
    const std::string readFolder = folderOf(settings.files.readFolder.Str());
    if (!saved.empty() && saveFolder == readFolder) {
        // The next-image step shows the new snapshot.
        fListeFichiers(saveFolder, files.imageList);
        const int p = ovfiles::IndexOfName(files.imageList, ovfiles::FileNamePart(saved));
        if (p >= 0) files.imageIndex = p - 1;
    }
    fListeFichiers(readFolder, files.imageList);
    return saved;
}

void TFMain::fSmSauverSousClick(QAction*) {
    const ovfiles::SavedFormat format =
        settings.images.jpegFormat ? ovfiles::SavedFormat::Jpeg : ovfiles::SavedFormat::Bitmap;
    const QString filter = format == ovfiles::SavedFormat::Jpeg ? QStringLiteral("Image Jpeg (*.jpg)")
                                                                : QStringLiteral("Image Bitmap (*.bmp)");
    fArreterSourceCourante();
    const std::string path = onDisk(fDemanderFichierSauve(shown(settings.files.writeFolder.Str()), filter));
    const std::string name = ovfiles::FileNamePart(path);
    if (name.empty()) return;
    const std::string folder = ovfiles::FolderPart(path);
    // A folder too long for its settings field is not stored; the picture still goes there.
    settings.files.writeFolder.AssignWhole(folder);
    const std::string base = folder + name;
    // The extension typed gives way to the format's: the file that may be replaced is known only now.
    const std::string target = ovfiles::StripImageExtension(base) + ovfiles::SavedExtension(format);
    if (nameTaken(target) &&
        !fConfirmer(QStringLiteral("Voulez-vous remplacer l'image \n") + shown(target) + QStringLiteral(" ?")))
        return;
    if (fSauverImage(base, ovfiles::AtomicFile::Existing::Replace).empty()) fDisplayMessage(kNotSaved, 1);
    fListeFichiers(folderOf(settings.files.readFolder.Str()), files.imageList);
}

// ---------------------------------------------------------------- Dialogs

QString TFMain::fDemanderFichierOuvert(const QString& folder, const QString& filter) {
    return QFileDialog::getOpenFileName(this, QString(), folder, filter);
}

QString TFMain::fDemanderFichierSauve(const QString& folder, const QString& filter) {
    // Whether an existing file may be replaced is asked once the format's extension is known.
    return QFileDialog::getSaveFileName(this, QString(), folder, filter, nullptr, QFileDialog::DontConfirmOverwrite);
}

bool TFMain::fConfirmer(const QString& question) {
    return QMessageBox::question(this, QStringLiteral("Confirm"), question, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void TFMain::fBip() { QApplication::beep(); }
