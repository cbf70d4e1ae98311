// The check marks of a menu kept in step with a value through the items' Tags.
#include "tests/support/test_application.h"
#include "viewer/mainwindow/menu_checks.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <memory>
#include <vector>

namespace {

// Every test starts from the same six items in this order: Tags 0, 1 and 2 at positions 0 to 2,
// the separator of Tag -1 at 3, the untagged item at 4 and "Se&cond 2" at 5; each expected vector
// below follows that order.
class MenuChecks : public ::testing::Test {
protected:
    void SetUp() override {
        ovtest::TestApplication();
        menuOwner = std::make_unique<QMenu>();
        // Tags 0, 1, 2, a separator of Tag -1, an item without a Tag, and a second item of Tag 2.
        for (int tag : {0, 1, 2}) Add(QStringLiteral("&Item %1").arg(tag), tag);
        QAction* separator = menu().addSeparator();
        separator->setProperty(kTagProperty, -1);
        untagged = menu().addAction(QStringLiteral("untagged"));
        Add(QStringLiteral("Se&cond 2"), 2);
    }

    // Appends an item with the given caption and stores its Tag in kTagProperty, where tagOf reads
    // it back.
    QAction* Add(const QString& caption, int tag) {
        QAction* item = menu().addAction(caption);
        item->setProperty(kTagProperty, tag);
        return item;
    }

    // Reads the check state of every action in menu order, the separator and the untagged item
    // included, so a vector of six.
    std::vector<bool> Checks() const {
        std::vector<bool> checks;
        for (const QAction* item : menu().actions()) checks.push_back(item->isChecked());
        return checks;
    }

    // Makes each item checkable first, since QAction ignores setChecked on an item that is not
    // checkable; this gives each de-checking function a fully checked start.
    void CheckAll() {
        for (QAction* item : menu().actions()) {
            item->setCheckable(true);
            item->setChecked(true);
        }
    }

    std::unique_ptr<QMenu> menuOwner;
    QMenu& menu() { return *menuOwner; }
    const QMenu& menu() const { return *menuOwner; }
    QAction* untagged = nullptr;
};

TEST_F(MenuChecks, TagsAreReadFromTheItemsProperty) {
    const QList<QAction*> items = menu().actions();
    EXPECT_EQ(tagOf(*items[0]), 0);
    EXPECT_EQ(tagOf(*items[3]), -1);
    EXPECT_EQ(tagOf(*untagged), std::nullopt);
    untagged->setProperty(kTagProperty, QStringLiteral("seven"));
    EXPECT_EQ(tagOf(*untagged), std::nullopt) << "a Tag that is no number";
}

TEST_F(MenuChecks, EachFunctionChangesOnlyTheItemsOfItsTags) {
    using Checks_ = std::vector<bool>;
    // Both items of Tag 2, at positions 2 and 5, take the mark.
    fCocherTag(menu(), 2);
    EXPECT_EQ(Checks(), (Checks_{false, false, true, false, false, true}));
    fCocherTag(menu(), 7);
    EXPECT_EQ(Checks(), (Checks_{false, false, true, false, false, true})) << "no item of Tag 7";

    CheckAll();
    fDecocherTag(menu(), 2);
    EXPECT_EQ(Checks(), (Checks_{true, true, false, true, true, false}));

    CheckAll();
    // Only the untagged item and the two of Tag 2 keep their mark; an item with no Tag is not
    // taken as lower than 2.
    fDecocherAvant(menu(), 2);
    EXPECT_EQ(Checks(), (Checks_{false, false, true, false, true, true})) << "Tags 0, 1 and -1 are below 2";

    CheckAll();
    fDecocherTout(menu());
    EXPECT_EQ(Checks(), (Checks_(6, false)));
}

TEST_F(MenuChecks, TheCheckedCaptionIsTheLastCheckedItemsWithoutItsFirstAmpersand) {
    EXPECT_EQ(fLibelleCoche(menu()), QString()) << "none checked";
    fCocherTag(menu(), 1);
    EXPECT_EQ(fLibelleCoche(menu()), QStringLiteral("Item 1"));
    fCocherTag(menu(), 2);
    // Items 1, 2 and 5 are checked now; the caption comes from the last of them in menu order,
    // "Se&cond 2", which gives "Second 2".
    EXPECT_EQ(fLibelleCoche(menu()), QStringLiteral("Second 2")) << "the last one of several";
    Add(QStringLiteral("A&&B &x"), 9);
    fCocherTag(menu(), 9);
    EXPECT_EQ(fLibelleCoche(menu()), QStringLiteral("A&B &x")) << "only the first ampersand goes";
}

}  // namespace
