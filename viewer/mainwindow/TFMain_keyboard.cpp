// The main window's keyboard commands: the key handler and its four roads, the adjustments the
// arrows change, the window-size command, the check marks of the menus and the start-up check
// of the processing mode.
#include "viewer/mainwindow/TFMain.h"

#include "include/ov/app_messages.h"
#include "platform/qt/app_messages.h"
#include "platform/qt/main_thread_hold.h"
#include "platform/qt/virtual_keys.h"
#include "viewer/display/adjustment_steps.h"
#include "viewer/display/rotation.h"
#include "viewer/display/window_size.h"
#include "viewer/mainwindow/menu_checks.h"
#include "viewer/settings/OvSettings.h"
#include "viewer/settings/regional_format.h"
#include "viewer/windows/TZoneImage.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QScreen>
#include <QVariant>

#include <algorithm>

namespace {

using platform::kVkBack;
using platform::kVkDown;
using platform::kVkLeft;
using platform::kVkReturn;
using platform::kVkRight;
using platform::kVkSpace;
using platform::kVkUp;

// F6 to F8 are counted from F1's code, F6 being F1 plus five.
constexpr int kVkF6 = platform::kVkF1 + 5;
constexpr int kVkF7 = platform::kVkF1 + 6;
constexpr int kVkF8 = platform::kVkF1 + 7;
// Modifier keys pressed alone, as the window's key presses bring them.
constexpr int kVkShift = 16;
// keyPressEvent gives these codes to Qt's Shift, Control and Alt keys, so that a modifier pressed
// alone still reaches fFormKeyDown with a code of its own.
constexpr int kVkControl = 17;
constexpr int kVkMenu = 18;

// The letter codes run in one block from kVkA, so letter('Z') is kVkA + 25; only capital letters
// land inside that block.
constexpr int letter(char c) { return platform::kVkA + (c - 'A'); }

// The first processing mode of a plug-in.
constexpr std::int32_t kFirstPluginMode = 6;

// A number in fixed notation with the user's decimal separator.
QString fixedNumber(double value, int decimals) {
    // Fixed notation has no group separators, so the only '.' replaced is the decimal point: 1.25
    // with two decimals becomes "1,25" where the user's separator is a comma.
    QString text = QString::number(value, 'f', decimals);
    text.replace(QLatin1Char('.'), QString::fromStdString(OvUserDecimalSeparator()));
    return text;
}

// With one decimal a zoom of 2 reads "Zoom  2.0", with the user's separator in place of the point.
QString zoomText(float zoom) { return QStringLiteral("Zoom  ") + fixedNumber(static_cast<double>(zoom), 1); }

// Brightness is a whole number, so it needs no decimal separator.
QString brightnessText(std::int32_t lumiere) { return QStringLiteral("Lumière  ") + QString::number(lumiere); }

QString contrastText(float contraste) {
    return QStringLiteral("Contraste  ") + fixedNumber(static_cast<double>(contraste), 2);
}

}  // namespace

// ---------------------------------------------------------------- Roads to the key handler

void TFMain::keyPressEvent(QKeyEvent* event) {
    // The event is accepted whatever follows, so a key the handler does nothing with still does
    // not travel on to a parent widget.
    event->accept();
    // A processing short-cut that fires ends the key here: no feedback beep and no adjustment
    // follow.
    if (fRaccourciTraitement(*event)) return;
    const Qt::KeyboardModifiers held = event->modifiers();
    // The modifier keys replace whatever code the conversion gave them; every other key keeps it.
    int key = platform::VirtualKey(*event);
    switch (event->key()) {
        case Qt::Key_Shift: key = kVkShift; break;
        case Qt::Key_Control: key = kVkControl; break;
        case Qt::Key_Alt: key = kVkMenu; break;
        default: break;
    }
    // A key without a code of its own still reaches the handler (its feedback beep), as 0.
    fFormKeyDown(key, Modifiers{.shift = held.testFlag(Qt::ShiftModifier),
                                .alt = held.testFlag(Qt::AltModifier),
                                .ctrl = held.testFlag(Qt::ControlModifier)});
}

bool TFMain::fRaccourciTraitement(const QKeyEvent& event) {
    // Only the four modifiers that change a short-cut are compared; other flags, such as the
    // keypad's, are masked away.
    const Qt::KeyboardModifiers held =
        event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Shift alone is required: Shift with Control, Alt or Meta is left to the ordinary handler.
    if (held != Qt::ShiftModifier) return false;
    const int digit = platform::PhysicalDigit(event);
    if (digit < 0) return false;
    // The short-cut as the menu holds it, whatever the layout made the key type.
    const QKeySequence wanted(QKeyCombination(Qt::ShiftModifier, static_cast<Qt::Key>(Qt::Key_0 + digit)));
    // The first matching item that is both enabled and visible fires; disabled or hidden items are
    // passed over, and no match returns false.
    for (QAction* item : menus.mTraitement->actions()) {
        if (item->shortcut() == wanted && item->isEnabled() && item->isVisible()) {
            item->trigger();
            return true;
        }
    }
    return false;
}

// Only Left, Up and Down are taken, always without modifiers; any other key, Right included,
// returns false for the caller to handle.
bool TFMain::fToucheDistante(int key) {
    if (key != kVkLeft && key != kVkUp && key != kVkDown) return false;
    fFormKeyDown(key, Modifiers{});
    return true;
}

// The menu items go through the key handler as the letter pressed alone, so they also beep, show
// their confirmation and give the focus back.
void TFMain::smZoomClick(QAction*) { fFormKeyDown(letter('Z'), Modifiers{}); }
void TFMain::smLumiereClick(QAction*) { fFormKeyDown(letter('L'), Modifiers{}); }
void TFMain::smContrasteClick(QAction*) { fFormKeyDown(letter('C'), Modifiers{}); }
void TFMain::smReglageCourantClick(QAction*) { fFormKeyDown(letter('R'), Modifiers{}); }
void TFMain::smTournerClick(QAction*) { fFormKeyDown(letter('T'), Modifiers{}); }

// ---------------------------------------------------------------- The key handler

void TFMain::fFormKeyDown(int key, Modifiers modifiers) {
    // Stage 0: the feedback beep.
    if (settings.expert.soundFeedback) fBip();

    // Stage 1: the key's own action.
    QString text;
    Adjustments& a = adjustments;
    // Stage 1 only chooses what the arrows adjust and fills the confirmation text; the arrows
    // themselves are handled in stage 2.
    switch (key) {
        case kVkBack: fPagePrecedente(); break;
        case kVkSpace: fPageSuivante(); break;
        // Return starts or stops the camera only while its menu item is enabled.
        case kVkReturn:
            if (menus.smCamera->isEnabled()) fSmCameraClick(menus.smCamera);
            break;
        case letter('C'):
            // Alt+C and Alt+L leave the current adjustment and the text unchanged.
            if (modifiers.alt) break;
            // The adjustment numbers shared with fAjustement: 1 navigation, 2 zoom, 3 brightness,
            // 4 contrast, 5 level, and 0 none.
            a.modeParam = 4;
            text = contrastText(a.contraste);
            break;
        case letter('L'):
            if (modifiers.alt) break;
            a.modeParam = 3;
            text = brightnessText(a.lumiere);
            break;
        case letter('N'):
            a.modeParam = 1;
            text = QStringLiteral("Navigation  ");
            break;
        case letter('R'):
            a.modeParam = 5;
            text = fTexteNiveau();
            break;
        case letter('T'):
            // The rotation cycles 0, 1, 2, 3, 0; any value outside that range restarts at 0, so -1
            // gives 0.
            view.rotation = view.rotation >= 0 && view.rotation < 3 ? view.rotation + 1 : 0;
            // The turned picture is processed and painted at once, before the navigator follows.
            platform::PostAppMessage(this, ov::kMsgFrame);
            platform::MainThreadHold::processEvents();
            fMajNavigateur();
            // The window follows the turned picture only when the effective window-size mode is 0.
            if (ovdisplay::effectiveWindowSizeMode(view.modeWin) == 0) smWindowSizeRefresh();
            text = QStringLiteral("rotation ") + QString::number(view.rotation);
            break;
        case letter('Z'):
            a.modeParam = 2;
            text = zoomText(view.zoom);
            break;
        case kVkF6:
            // F6 steps back and wraps from 0 to lastScenario; F7 steps forward and wraps from
            // lastScenario to 0, so with lastScenario 7, F7 at 7 gives 0.
            fChangerTraitement(a.iScenario - 1 < 0 ? a.lastScenario : a.iScenario - 1);
            text = fLibelleCoche(*menus.mTraitement);
            break;
        case kVkF7:
            fChangerTraitement(a.iScenario + 1 > a.lastScenario ? 0 : a.iScenario + 1);
            text = fLibelleCoche(*menus.mTraitement);
            break;
        case kVkF8:
            // From the first plug-in mode up, F8 opens the plug-in's dialog; below it, the expert
            // settings. Either way the arrows stop adjusting and the frame is processed again.
            if (a.iScenario >= kFirstPluginMode)
                fDialoguePlugin();
            else
                settings.ShowExpert();
            a.modeParam = 0;
            platform::PostAppMessage(this, ov::kMsgFrame);
            text = fLibelleCoche(*menus.mTraitement);
            break;
        default: break;
    }

    // Stage 2: the arrows on the current adjustment.
    fAjustement(key, modifiers, text);

    // Stage 3: the confirmation, and the keyboard back to the window.
    if (!text.isEmpty()) fDisplayMessage(text, 1);
    // The focus comes back to the window only while it is shown, so keys reach keyPressEvent again
    // after a menu or dialog.
    if (isVisible()) setFocus();
}

// Only the menu item tagged with the scenario stays checked. The F6 and F7 callers keep the
// scenario within 0..lastScenario.
void TFMain::fChangerTraitement(std::int32_t scenario) {
    adjustments.iScenario = scenario;
    fDecocherTout(*menus.mTraitement);
    fCocherTag(*menus.mTraitement, scenario);
    adjustments.modeParam = 0;
    platform::PostAppMessage(this, ov::kMsgFrame);
}

QString TFMain::fTexteNiveau() const {
    const std::int32_t scenario = adjustments.iScenario;
    // Below the first plug-in mode the level is labelled "réglage"; from it up, scenario 8 reads
    // plugins[2]'s label.
    if (scenario < kFirstPluginMode) return QStringLiteral("réglage  ") + QString::number(adjustments.param);
    const auto index = static_cast<std::size_t>(scenario - kFirstPluginMode);
    // A scenario past the plug-in list, or a plug-in without a label, gives empty text, so no
    // message is shown.
    if (index >= plugins.size()) return {};
    const char* label = plugins[index].description.parameterLabel;
    if (label == nullptr || *label == '\0') return {};
    return QString::fromUtf8(label) + QLatin1Char(' ') + QString::number(adjustments.param);
}

void TFMain::fAjustement(int key, Modifiers modifiers, QString& text) {
    Adjustments& a = adjustments;
    const bool up = key == kVkUp;
    const bool down = key == kVkDown;
    const bool left = key == kVkLeft;
    const bool right = key == kVkRight;
    // Right is left out on purpose: it moves only the navigation view. Elsewhere Up and Down step,
    // and Left resets to the minimum or the default.
    const bool changes = up || down || left;

    switch (a.modeParam) {
        case 1: {
            // The displayed frame: turned by the rotation.
            const bool turned = view.rotation % 2 != 0;
            const std::int32_t wd = turned ? frame.frameHeight : frame.frameWidth;
            const std::int32_t hd = turned ? frame.frameWidth : frame.frameHeight;
            const std::int32_t hw = view.roiHalfWidth;
            const std::int32_t hh = view.roiHalfHeight;
            const std::int32_t m = ovdisplay::stepMultiplier(modifiers.shift, modifiers.alt, modifiers.ctrl);
            const std::int32_t step = view.panStep;
            // The centre is kept between the half-size and the frame size less the half-size, the
            // range handed to panCentre.
            if (up) view.roiCentreY = ovdisplay::panCentre(view.roiCentreY, +1, m, step, view.zoom, hh, hd - hh);
            if (down) view.roiCentreY = ovdisplay::panCentre(view.roiCentreY, -1, m, step, view.zoom, hh, hd - hh);
            if (left) view.roiCentreX = ovdisplay::panCentre(view.roiCentreX, -1, m, step, view.zoom, hw, wd - hw);
            if (right) view.roiCentreX = ovdisplay::panCentre(view.roiCentreX, +1, m, step, view.zoom, hw, wd - hw);
            // Panning leaves the frame untouched, so only a repaint is posted, and it is painted
            // at once, before the navigator follows.
            if (changes || right) {
                platform::PostAppMessage(this, ov::kMsgRepaint);
                platform::MainThreadHold::processEvents();
            }
            fMajNavigateur();
            break;
        }
        case 2:
            if (up) view.zoom = ovdisplay::zoomUp(view.zoom);
            if (down) view.zoom = ovdisplay::zoomDown(view.zoom);
            if (left) view.zoom = ovdisplay::kZoomMin;
            // The navigator hides once the zoom reaches its minimum through Down or Left.
            if ((down || left) && view.zoom == ovdisplay::kZoomMin) collaborators_.navigator->hide();
            if (changes) {
                text = zoomText(view.zoom);
                platform::PostAppMessage(this, ov::kMsgRepaint);
                platform::MainThreadHold::processEvents();
            }
            fMajNavigateur();
            break;
        case 3:
            if (!changes) break;
            if (up) a.lumiere = ovdisplay::brightnessUp(a.lumiere, a.lumiereStep);
            if (down) a.lumiere = ovdisplay::brightnessDown(a.lumiere, a.lumiereStep);
            // Left resets brightness to 0, contrast to 1.0 and the level to its default.
            if (left) a.lumiere = 0;
            // The table is rebuilt after each brightness or contrast change; a level change posts
            // the frame without rebuilding it.
            fConstruireTable();
            text = brightnessText(a.lumiere);
            platform::PostAppMessage(this, ov::kMsgFrame);
            break;
        case 4:
            if (!changes) break;
            if (up) a.contraste = ovdisplay::contrastUp(a.contraste, a.contrasteFactor);
            if (down) a.contraste = ovdisplay::contrastDown(a.contraste, a.contrasteFactor);
            if (left) a.contraste = 1.0f;
            fConstruireTable();
            text = contrastText(a.contraste);
            platform::PostAppMessage(this, ov::kMsgFrame);
            break;
        case 5:
            if (!changes) break;
            if (up) a.param = ovdisplay::levelUp(a.param, a.paramStep);
            if (down) a.param = ovdisplay::levelDown(a.param, a.paramStep);
            if (left) a.param = ovdisplay::kLevelDefault;
            text = fTexteNiveau();
            platform::PostAppMessage(this, ov::kMsgFrame);
            break;
        default: break;
    }
}

// ---------------------------------------------------------------- Window size

void TFMain::smWindowSizeClick(QAction*) {
    view.modeWin = ovdisplay::nextWindowSizeMode(view.modeWin);
    smWindowSizeRefresh();
}

void TFMain::smWindowSizeRefresh() {
    // Before the window is placed it may have no screen of its own, so the primary screen is used;
    // with none at all, nothing is resized.
    const QScreen* desktop = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    if (desktop == nullptr) return;
    const QRect area = desktop->geometry();

    // The displayed frame, turned by the rotation, in window units: shown one to one on a
    // screen of any density.
    const int w = frame.displayBitmap.width();
    const int h = frame.displayBitmap.height();
    // A rotation outside 0..3 is sized as 0.
    const int rotation = view.rotation >= 0 && view.rotation <= 3 ? view.rotation : 0;
    // A ratio below 1 counts as 1. At ratio 2, a 1920×1080 picture at rotation 0 takes 960×540
    // window units.
    const double ratio = std::max(devicePixelRatioF(), 1.0);
    const int pictureWidth = static_cast<int>(ovdisplay::largeurTournee(rotation, w, h) / ratio);
    const int pictureHeight = static_cast<int>(ovdisplay::hauteurTournee(rotation, w, h) / ratio);

    // Everything around the picture: the frame of the window manager, the menu bar and the
    // status bar.
    const QRect outer = frameGeometry();
    // The border is all the window holds beyond the image zone: the window manager's frame and the
    // menu and status bars.
    const int borderWidth = outer.width() - zoneImage->width();
    const int borderHeight = outer.height() - zoneImage->height();
    const ovdisplay::WindowBounds b = ovdisplay::windowSizeBounds(
        view.modeWin, pictureWidth, pictureHeight, area.width(), area.height(), borderWidth, borderHeight);

    // A maximised window would keep the desktop's size whatever the bounds.
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
    // The bounds include the window manager's frame; resize takes the size inside it.
    const int frameWidthOfWm = outer.width() - width();
    const int frameHeightOfWm = outer.height() - height();
    // The bounds are offsets within the screen's area, so the screen's origin is added to them.
    move(area.x() + b.left, area.y() + b.top);
    // A frame larger than the bounds clamps the inner size to zero rather than going negative.
    resize(std::max(b.width - frameWidthOfWm, 0), std::max(b.height - frameHeightOfWm, 0));
}

void TFMain::fVerifierTraitement() {
    fDecocherTout(*menus.mTraitement);
    // A stored mode within 0..lastScenario is checked as it is. Any other is replaced by 0, both
    // in use and in the held settings.
    if (adjustments.iScenario >= 0 && adjustments.iScenario <= adjustments.lastScenario) {
        fCocherTag(*menus.mTraitement, adjustments.iScenario);
        return;
    }
    adjustments.iScenario = 0;
    settings.held.processingMode = 0;
    fCocherTag(*menus.mTraitement, 0);
}

void TFMain::fDialoguePlugin() {
    const auto index = static_cast<std::size_t>(adjustments.iScenario - kFirstPluginMode);
    // The index is read only once the first test has shown that the scenario is a plug-in mode.
    if (adjustments.iScenario < kFirstPluginMode || index >= plugins.size() || plugins[index].dialog == nullptr) return;
    // The module handle the loader gave, and the window as the dialog's owner; the result says
    // only whether it could be shown.
    plugins[index].dialog(plugins[index].module, static_cast<void*>(static_cast<QWidget*>(this)));
}
