#include "plugins/common/plugin_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace ovplugin {

void PlaceInDialogUnits(QWidget* widget, int x, int y, int width, int height) {
    const QWidget* dialog = widget->window();
    const QFontMetrics metrics(dialog->font());
    // The average width of the alphabet, as dialog units have always been measured.
    const double unitX = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52.0 / 4.0;
    const double unitY = metrics.height() / 8.0;
    auto px = [](double units) { return static_cast<int>(units + 0.5); };
    if (widget == dialog) {
        widget->setFixedSize(px(width * unitX), px(height * unitY));
    } else {
        // Never below what the control needs to show its text whole in this style and font.
        const QSize needed = widget->sizeHint();
        widget->setGeometry(px(x * unitX), px(y * unitY), std::max(px(width * unitX), needed.width()),
                            std::max(px(height * unitY), needed.height()));
    }
}

std::int32_t RunModalDialog(void* parent, const std::function<QDialog*(QWidget* parent)>& make) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    const char* reason = nullptr;
    if (app == nullptr) {
        reason = "the host runs no Qt widget application";
    } else if (QThread::currentThread() != app->thread()) {
        reason = "called outside the host's window thread";
    }
    if (reason != nullptr) {
        std::fprintf(stderr, "erreur : %d\nplug-in dialog not shown: %s\n", 0, reason);
        return 1;
    }
    // Guarded: should the host's window go while the dialog runs, it takes the dialog with it.
    const QPointer<QDialog> dialog(make(static_cast<QWidget*>(parent)));
    dialog->exec();
    delete dialog.data();
    return 0;
}

}  // namespace ovplugin
