// Shift+digit short-cuts matched on the key's place: the digit a key event stands for, and the
// watcher that runs a menu's item from a key press no short-cut of the toolkit took.
#include "platform/qt/digit_shortcuts.h"
#include "tests/support/test_application.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>
#include <QWidget>

#include <memory>

namespace {

TEST(TopRowDigit, TheKeysPlaceDecidesWhereTheLayoutGivesNoDigit) {
    ovtest::TestApplication();
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        quint32 scanCode;
        bool xkb;
        int expected;
    } cases[] = {
        {Qt::Key_6, Qt::ShiftModifier, 0, false, 6},  // a layout that gives the digit
        {Qt::Key_0, Qt::ShiftModifier, 0, false, 0},
        {Qt::Key_AsciiCircum, Qt::ShiftModifier, 15, true, 6},              // Shift and the key marked 6: "^"
        {Qt::Key_ParenRight, Qt::ShiftModifier, 19, true, 0},               // Shift and the key marked 0: ")"
        {Qt::Key_Exclam, Qt::ShiftModifier, 10, true, 1},                   // the first key of the row
        {Qt::Key_AsciiCircum, Qt::ShiftModifier, 15, false, -1},            // scan codes of another kind
        {Qt::Key_6, Qt::ShiftModifier | Qt::KeypadModifier, 0, false, -1},  // the numeric keypad
        {Qt::Key_Minus, Qt::ShiftModifier, 20, true, -1},                   // the key after 0
        {Qt::Key_Escape, Qt::NoModifier, 9, true, -1},                      // the key before 1
        {Qt::Key_A, Qt::ShiftModifier, 38, true, -1},
    };
    for (const auto& c : cases) {
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, c.scanCode, 0, 0);
        EXPECT_EQ(platform::TopRowDigit(event, c.xkb), c.expected)
            << "key " << c.key << " scan code " << c.scanCode << " xkb " << c.xkb;
    }
}

class DigitShortcuts : public ::testing::Test {
protected:
    void SetUp() override {
        ovtest::TestApplication();
        window = std::make_unique<QWidget>();
        child = new QWidget(window.get());
        menu = new QMenu(window.get());
        six = Item(Qt::Key_6);
        seven = Item(Qt::Key_7);
    }

    QAction* Item(Qt::Key digit) {
        auto* item = new QAction(QStringLiteral("item"), menu);
        item->setShortcut(QKeySequence(QKeyCombination(Qt::ShiftModifier, digit)));
        QObject::connect(item, &QAction::triggered, item, [this, item] { triggered.push_back(item); });
        menu->addAction(item);
        return item;
    }

    // Sends a key press to the widget; true when something took it.
    bool Press(QWidget* to, int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        press.ignore();
        QCoreApplication::sendEvent(to, &press);
        return press.isAccepted();
    }

    std::unique_ptr<QWidget> window;
    QWidget* child = nullptr;
    QMenu* menu = nullptr;
    QAction* six = nullptr;
    QAction* seven = nullptr;
    std::vector<QAction*> triggered;
};

TEST_F(DigitShortcuts, ShiftAndADigitRunTheItemOfThatShortcutOnce) {
    platform::ShiftDigitShortcuts::watch(*window, *menu);
    platform::ShiftDigitShortcuts::watch(*window, *menu);  // one watcher per menu and window
    EXPECT_EQ(menu->findChildren<platform::ShiftDigitShortcuts*>().size(), 1);

    Press(window.get(), Qt::Key_6, Qt::ShiftModifier);
    ASSERT_EQ(triggered.size(), 1u);
    EXPECT_EQ(triggered[0], six);

    // A key the focused child leaves alone comes up to the window.
    Press(child, Qt::Key_7, Qt::ShiftModifier);
    ASSERT_EQ(triggered.size(), 2u);
    EXPECT_EQ(triggered[1], seven);

    // An item added afterwards counts.
    QAction* eight = Item(Qt::Key_8);
    Press(window.get(), Qt::Key_8, Qt::ShiftModifier);
    ASSERT_EQ(triggered.size(), 3u);
    EXPECT_EQ(triggered[2], eight);
}

TEST_F(DigitShortcuts, OtherModifiersDisabledOrHiddenItemsAndOtherDigitsRunNothing) {
    platform::ShiftDigitShortcuts::watch(*window, *menu);
    EXPECT_FALSE(Press(window.get(), Qt::Key_6, Qt::NoModifier));
    EXPECT_FALSE(Press(window.get(), Qt::Key_6, Qt::ShiftModifier | Qt::ControlModifier));
    EXPECT_FALSE(Press(window.get(), Qt::Key_6, Qt::ShiftModifier | Qt::AltModifier));
    EXPECT_FALSE(Press(window.get(), Qt::Key_6, Qt::ShiftModifier | Qt::KeypadModifier));
    EXPECT_FALSE(Press(window.get(), Qt::Key_9, Qt::ShiftModifier));
    six->setEnabled(false);
    EXPECT_FALSE(Press(window.get(), Qt::Key_6, Qt::ShiftModifier));
    seven->setVisible(false);
    EXPECT_FALSE(Press(window.get(), Qt::Key_7, Qt::ShiftModifier));
    EXPECT_TRUE(triggered.empty());
}

TEST_F(DigitShortcuts, AKeyTheToolkitsShortcutTookRunsTheItemOnlyOnce) {
    // The item is also a short-cut of the window itself, as it is once its menu is in the menu bar.
    window->addAction(six);
    platform::ShiftDigitShortcuts::watch(*window, *menu);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_6, Qt::ShiftModifier);
    EXPECT_EQ(triggered.size(), 1u);
}

TEST_F(DigitShortcuts, TheWatcherGoesWithItsMenuAndTheWindowStaysUsable) {
    platform::ShiftDigitShortcuts::watch(*window, *menu);
    delete menu;
    menu = nullptr;
    EXPECT_FALSE(Press(window.get(), Qt::Key_6, Qt::ShiftModifier));
    EXPECT_TRUE(triggered.empty());
}

}  // namespace
