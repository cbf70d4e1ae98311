// Check marks of a menu kept in step with a value: each function walks the menu's direct items
// in order and compares their "Tag", the number an item stands for (a processing mode, a
// device index, a room). An item without a "Tag" matches no value.
#pragma once

#include <QString>

#include <optional>

class QAction;
class QMenu;

// Name of the item property that holds its number.
inline constexpr char kTagProperty[] = "Tag";

std::optional<int> tagOf(const QAction& item);

// Unchecks every item.
void fDecocherTout(QMenu& menu);
// Unchecks the items whose Tag is below value.
void fDecocherAvant(QMenu& menu, int value);
// Checks the items whose Tag equals value.
void fCocherTag(QMenu& menu, int value);
// Unchecks the items whose Tag equals value.
void fDecocherTag(QMenu& menu, int value);
// Caption of the checked item (the last one when several are), its first "&" removed; empty
// when none is checked.
QString fLibelleCoche(const QMenu& menu);
