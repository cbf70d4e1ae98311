// The display: region of interest, quarter turns, the zoomed picture composed in the back
// buffer and painted into the client area, panning with the mouse, the window's geometry, and
// the messages of the on-screen label.
#include "viewer/mainwindow/TFMain.h"

#include "enhance/ovdll.h"
#include "include/ov/app_messages.h"
#include "platform/qt/app_messages.h"
#include "viewer/display/composition.h"
#include "viewer/display/fenetre.h"
#include "viewer/display/region_of_interest.h"
#include "viewer/display/rotation.h"
#include "viewer/settings/OvSettings.h"
#include "viewer/windows/TZoneImage.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

namespace {

constexpr int kDureeMessage = 4000;

// The caption as the text reads: the toolkit takes "[*]" in a window title for the place of its
// modified mark, and "[*][*]" for a literal "[*]".
QString legende(const QString& texte) {
    QString brut = QStringLiteral("Ovelio, ") + texte;
    return brut.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

const QString kTexteSource[4] = {
    QStringLiteral("undefined mode"),
    QStringLiteral("image mode"),
    QStringLiteral("camera mode"),
    QStringLiteral("network mode"),
};

ovdisplay::Image24 vue(const TBitmap24& b) {
    // The resize only reads its source; the view type serves both directions.
    return {const_cast<std::uint8_t*>(b.bits()), b.width(), b.height(), b.rowStep()};
}

}  // namespace

void TFMain::fPreparerAffichage() {
    fonctionResize = &OvResize;
    zoneImage = new TZoneImage(*this);
    setCentralWidget(zoneImage);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kDureeMessage);
    connect(Timer1, &QTimer::timeout, this, &TFMain::fTimer1Timer);
}

// ---------------------------------------------------------------- Painting

QSize TFMain::fTailleClient() const {
    // The picture is composed in the screen's own pixels, so that the toolkit draws it one to
    // one on a high-density screen too: every scaling is the resize's.
    const qreal ratio = zoneImage->devicePixelRatioF();
    return {qRound(zoneImage->width() * ratio), qRound(zoneImage->height() * ratio)};
}

bool TFMain::fAjusterTampons() {
    const QSize client = fTailleClient();
    const int cw = client.width();
    const int ch = client.height();
    if (cw <= 0 || ch <= 0) return false;
    // Sizes change only after a resize or a move to a screen of another density.
    if (frame.backBuffer.width() != cw || frame.backBuffer.height() != ch) {
        if (!frame.backBuffer.setSize(cw, ch)) return false;
        frame.backBuffer.fill(0);
    }
    QImage& ecran = zoneImage->ecran;
    if (ecran.width() != cw || ecran.height() != ch) {
        ecran = QImage(cw, ch, QImage::Format_RGB32);
        if (ecran.isNull()) return false;
        ecran.fill(Qt::black);
    }
    ecran.setDevicePixelRatio(zoneImage->devicePixelRatioF());
    return true;
}

void TFMain::fCalculerRoi(std::int32_t width, std::int32_t height) {
    const QSize client = fTailleClient();
    const int cw = client.width();
    const int ch = client.height();
    // The region takes the client area's aspect ratio: none without a client area.
    if (cw <= 0 || ch <= 0 || width <= 0 || height <= 0) return;
    // A zoom outside 1 to 8 (or not a number) is brought back here, before any path uses it.
    view.zoom = ovdisplay::zoomBorne(view.zoom);
    ovdisplay::Region r;
    r.centreX = view.roiCentreX;
    r.centreY = view.roiCentreY;
    ovdisplay::calculerRegion(r, view.zoom, cw, ch, width, height);
    view.roiCentreX = r.centreX;
    view.roiCentreY = r.centreY;
    view.roiHalfWidth = r.halfWidth;
    view.roiHalfHeight = r.halfHeight;
    view.roi = r.roi;
}

bool TFMain::fComposerImage(const TBitmap24& displayed) {
    // A minimised window has no client area: nothing to divide by, nothing to paint.
    if (displayed.empty() || !fAjusterTampons()) return false;
    const int cw = frame.backBuffer.width();
    const int ch = frame.backBuffer.height();
    QImage& ecran = zoneImage->ecran;

    fCalculerRoi(displayed.width(), displayed.height());
    const ovdisplay::Echelle echelle =
        ovdisplay::calculerEchelle(view.zoom, cw, ch, displayed.width(), displayed.height());
    ovdisplay::Image24 back = vue(frame.backBuffer);
    ovdisplay::composerTampon(vue(displayed), back, view.roi, echelle,
                              ovdisplay::codeInterpolation(settings.expert.interpolation), fonctionResize);
    ovdisplay::versEcran(back, reinterpret_cast<std::uint32_t*>(ecran.bits()), ecran.bytesPerLine() / 4);
    return true;
}

bool TFMain::fComposerImageCourante() {
    if (view.rotation == 0) return fComposerImage(frame.displayBitmap);
    const int w = frame.displayBitmap.width();
    const int h = frame.displayBitmap.height();
    if (frame.displayBitmap.empty()) return false;
    // Same size as the last time: no allocation.
    if (!frame.rotatedBitmap.setSize(ovdisplay::largeurTournee(view.rotation, w, h),
                                     ovdisplay::hauteurTournee(view.rotation, w, h)))
        return false;
    ovdisplay::tournerImage(frame.displayBitmap.bits(), frame.displayBitmap.rowStep(), w, h, frame.rotatedBitmap.bits(),
                            frame.rotatedBitmap.rowStep(), view.rotation);
    return fComposerImage(frame.rotatedBitmap);
}

void TFMain::fAfficherImage() {
    const bool mesure = statusBarShown();
    if (mesure) chrono.start();
    if (fComposerImage(frame.displayBitmap)) zoneImage->repaint();
    if (mesure) fPanneauxAffichage();
}

void TFMain::fAfficherImageTournee() {
    const bool mesure = statusBarShown();
    if (mesure) chrono.start();
    if (fComposerImageCourante()) zoneImage->repaint();
    if (mesure) fPanneauxAffichage();
}

void TFMain::fPanneauxAffichage() {
    statusPanels[0]->setText(QStringLiteral("temps d'affichage: ") + QString::number(chrono.elapsed()) +
                             QStringLiteral(" µs"));
    statusPanels[2]->setText(QString::number(static_cast<double>(frequencemetre.getRate()), 'f', 2) +
                             QStringLiteral("  im/s"));
    statusPanels[3]->setText(source.modeSource < 4 ? kTexteSource[source.modeSource] : QString());
}

void TFMain::fFormPaint() {
    QImage& ecran = zoneImage->ecran;
    QPainter painter(zoneImage);
    // After a resize the picture is composed again at the new size before it is shown.
    if (ecran.isNull() || ecran.size() != fTailleClient()) {
        painter.fillRect(zoneImage->rect(), Qt::black);
        return;
    }
    // One to one, in the screen's pixels: every scaling is the resize's.
    painter.drawImage(0, 0, ecran);
}

// ---------------------------------------------------------------- Window

void TFMain::fFormResize() {
    if (source.statusProg != 2) {
        const QSize client = fTailleClient();
        view.clientRect = ov::Rect{0, 0, client.width(), client.height()};
        fAjusterTampons();
        if (source.statusProg != 1) settings.window.maximised = isMaximized();
        collaborators_.label->Placer();
        fComposerImageCourante();
        zoneImage->update();
        fMajNavigateur();
    }
    fStockerGeometrie();
}

void TFMain::fStockerGeometrie() {
    const QScreen* ecranSysteme = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    const QSize bureau = ecranSysteme != nullptr ? ecranSysteme->geometry().size() : QSize(0, 0);
    ovdisplay::EtatFenetre etat;
    etat.actuelle = {x(), y(), width(), height()};
    // The restored geometry is the client's; its frame is placed by the frame's current offset.
    const QRect normale = normalGeometry();
    const QPoint cadre = geometry().topLeft() - pos();
    if (normale.isValid())
        etat.normale = {normale.x() - cadre.x(), normale.y() - cadre.y(), normale.width(), normale.height()};
    // Nearness to the desktop's size is judged on the whole window, its frame included.
    etat.largeurCadre = frameGeometry().width();
    etat.hauteurCadre = frameGeometry().height();
    etat.largeurBureau = bureau.width();
    etat.hauteurBureau = bureau.height();
    etat.agrandie = isMaximized() || isFullScreen();
    etat.minimisee = isMinimized();
    etat.modeSource = source.modeSource;
    const std::optional<ovdisplay::Geometrie> stockee = ovdisplay::geometrieAStocker(etat);
    if (!stockee) return;
    OvWindowBlock& w = settings.window;
    w.top = stockee->top;
    w.left = stockee->left;
    w.height = stockee->height;
    w.width = stockee->width;
}

void TFMain::FormCloseQuery() {
    settings.window.maximised = isMaximized();
    fStockerGeometrie();
}

void TFMain::fFormShow() { setFocus(); }

void TFMain::fPleinEcran() { showMaximized(); }

// ---------------------------------------------------------------- Panning

void TFMain::fFormMouseDown(Qt::MouseButton button, int x, int y) {
    if (button != Qt::LeftButton) return;
    zoneImage->setCursor(Qt::PointingHandCursor);
    view.dragCentreX = view.roiCentreX;
    view.dragCentreY = view.roiCentreY;
    view.dragMouseX = x;
    view.dragMouseY = y;
    fMajNavigateur();
}

void TFMain::fFormMouseMove(Qt::MouseButtons buttons, int x, int y) {
    if (!(buttons & Qt::LeftButton)) return;
    const ovdisplay::Centre c = ovdisplay::centreGlisse({view.dragCentreX, view.dragCentreY}, view.dragMouseX,
                                                        view.dragMouseY, x, y, view.zoom);
    view.roiCentreX = c.x;
    view.roiCentreY = c.y;
    // Clamped at the next paint.
    platform::PostAppMessage(this, ov::kMsgRepaint);
    fMajNavigateur();
}

void TFMain::fFormMouseUp() { zoneImage->unsetCursor(); }

void TFMain::fMajNavigateur() {
    const bool turned = view.rotation % 2 != 0;
    collaborators_.navigator->follow(view, turned ? frame.frameHeight : frame.frameWidth,
                                     turned ? frame.frameWidth : frame.frameHeight);
}

// ---------------------------------------------------------------- Messages

void TFMain::fDisplayMessage(const QString& text, int kind) {
    QString texte = text;
    // Captions read back from menu items carry an access-key "&".
    const qsizetype esperluette = texte.indexOf(QLatin1Char('&'));
    if (esperluette >= 0) texte.remove(esperluette, 1);

    const OvDisplayBlock& affichage = settings.display;
    if (kind == 1) {
        if (affichage.showOnLabel) {
            OnScreenLabel& label = *collaborators_.label;
            const std::string_view face = affichage.fontName.View();
            label.Apparence(QString::fromUtf8(face.data(), static_cast<qsizetype>(face.size())), affichage.background,
                            affichage.textColour);
            label.Afficher(texte);
            if (isVisible()) setFocus();
        } else {
            setWindowTitle(legende(texte));
        }
        // The message stays four seconds after the last one.
        Timer1->stop();
        Timer1->start();
        return;
    }
    // A message shown in the caption holds it for its four seconds.
    if (Timer1->isActive() && !affichage.showOnLabel) return;
    setWindowTitle(legende(texte));
}

void TFMain::fTimer1Timer() {
    collaborators_.label->dismiss();
    Timer1->stop();
    // The picture under the label is painted again.
    platform::PostAppMessage(this, ov::kMsgRepaint);
}
