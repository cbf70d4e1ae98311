#include "viewer/mainwindow/menu_checks.h"

#include <QAction>
#include <QMenu>
#include <QVariant>

std::optional<int> tagOf(const QAction& item) {
    const QVariant tag = item.property(kTagProperty);
    bool ok = false;
    const int value = tag.toInt(&ok);
    if (!tag.isValid() || !ok) return std::nullopt;
    return value;
}

namespace {

// An item given a check mark here that was not checkable of its own.
constexpr const char* kCheckMarkOnly = "checkMarkOnly";

// Any item but a separator can carry the mark, as on the platform whose menus these follow; an
// item that shows a box only while it carries the mark loses the box again with the mark.
void setCheck(QAction& item, bool checked) {
    if (checked) {
        if (item.isSeparator()) return;
        if (!item.isCheckable()) {
            item.setCheckable(true);
            item.setProperty(kCheckMarkOnly, true);
        }
        item.setChecked(true);
        return;
    }
    item.setChecked(false);
    if (item.property(kCheckMarkOnly).toBool()) {
        item.setCheckable(false);
        item.setProperty(kCheckMarkOnly, QVariant());
    }
}

}  // namespace

void fDecocherTout(QMenu& menu) {
    for (QAction* item : menu.actions()) setCheck(*item, false);
}

void fDecocherAvant(QMenu& menu, int value) {
    for (QAction* item : menu.actions())
        if (const auto tag = tagOf(*item); tag && *tag < value) setCheck(*item, false);
}

void fCocherTag(QMenu& menu, int value) {
    for (QAction* item : menu.actions())
        if (tagOf(*item) == value) setCheck(*item, true);
}

void fDecocherTag(QMenu& menu, int value) {
    for (QAction* item : menu.actions())
        if (tagOf(*item) == value) setCheck(*item, false);
}

QString fLibelleCoche(const QMenu& menu) {
    QString caption;
    for (const QAction* item : menu.actions())
        if (item->isChecked()) caption = item->text();
    const qsizetype ampersand = caption.indexOf(QLatin1Char('&'));
    if (ampersand >= 0) caption.remove(ampersand, 1);
    return caption;
}
