// The main window's keyboard commands.
#include "viewer/mainwindow/TFMain.h"

#include "include/ov/app_messages.h"
#include "platform/qt/app_messages.h"
#include "viewer/mainwindow/menu_checks.h"
#include "viewer/settings/OvSettings.h"

// So far the processing-mode keys; the hook already brings the arrows here, which do nothing yet.
void TFMain::fFormKeyDown(int key, bool, bool) {
    QString confirmation;
    switch (key) {
        case platform::kVkF6: {
            const std::int32_t previous = adjustments.iScenario - 1;
            fChoisirTraitementClavier(previous < 0 ? adjustments.lastScenario : previous);
            confirmation = fLibelleCoche(*menus.mTraitement);
            break;
        }
        case platform::kVkF7: {
            const std::int32_t next = adjustments.iScenario + 1;
            fChoisirTraitementClavier(next > adjustments.lastScenario ? 0 : next);
            confirmation = fLibelleCoche(*menus.mTraitement);
            break;
        }
        case platform::kVkF8:
            fDialogueTraitement();
            adjustments.modeParam = 0;
            platform::PostAppMessage(this, ov::kMsgFrame);
            confirmation = fLibelleCoche(*menus.mTraitement);
            break;
        default: break;
    }
    if (!confirmation.isEmpty()) fDisplayMessage(confirmation, 1);
    if (isVisible()) setFocus();
}

void TFMain::fChoisirTraitementClavier(std::int32_t scenario) {
    adjustments.iScenario = scenario;
    fDecocherTout(*menus.mTraitement);
    fCocherTag(*menus.mTraitement, adjustments.iScenario);
    adjustments.modeParam = 0;
    platform::PostAppMessage(this, ov::kMsgFrame);
}

void TFMain::fDialogueTraitement() {
    if (adjustments.iScenario < 6) {
        settings.ShowExpert();
        return;
    }
    const auto index = static_cast<std::size_t>(adjustments.iScenario - 6);
    if (index >= plugins.size() || plugins[index].dialog == nullptr) return;
    // The module handle the loader gave, and the window as the dialog's owner; the result says
    // only whether it could be shown.
    plugins[index].dialog(plugins[index].module, static_cast<void*>(static_cast<QWidget*>(this)));
}

// Adjustment items; their work comes with the keyboard commands.
void TFMain::smWindowSizeClick(QAction*) {}
void TFMain::smZoomClick(QAction*) {}
void TFMain::smLumiereClick(QAction*) {}
void TFMain::smContrasteClick(QAction*) {}
void TFMain::smReglageCourantClick(QAction*) {}
void TFMain::smTournerClick(QAction*) {}
