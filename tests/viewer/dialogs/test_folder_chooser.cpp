// The folder chooser TFRepertoire and the standard pickers on the offscreen platform: where the
// chooser opens, what OK, Cancel and Escape leave in the caller's path, the roots, and the real
// colour and font dialogs preset and answered.
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QFontDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeView>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/platform/profile/temp_folder.h"
#include "tests/support/test_application.h"
#include "tests/viewer/dialogs/option_test_support.h"
#include "viewer/dialogs/TFRepertoire.h"

namespace {

namespace fs = std::filesystem;

// Overrides fMessage so the text of every message the chooser raises is kept in messages, where
// the tests count refusals.
class Chooser : public TFRepertoire {
public:
    using TFRepertoire::TFRepertoire;
    std::vector<QString> messages;

protected:
    void fMessage(const QString& text) override { messages.push_back(text); }
};

// HOME for one test, restored afterwards.
class HomeFolder {
public:
    // Remembers the previous HOME only when one was set, so the destructor can tell an unset HOME
    // from an empty one and unset it again.
    explicit HomeFolder(const std::string& home) {
        if (const char* old = std::getenv("HOME")) old_ = old;
        ::setenv("HOME", home.c_str(), 1);
    }
    ~HomeFolder() {
        if (old_) {
            ::setenv("HOME", old_->c_str(), 1);
        } else {
            ::unsetenv("HOME");
        }
    }
    // Copying is deleted so that exactly one object puts HOME back; a copy would restore it a
    // second time.
    HomeFolder(const HomeFolder&) = delete;
    HomeFolder& operator=(const HomeFolder&) = delete;

private:
    // Empty when HOME was unset before the test.
    std::optional<std::string> old_;
};

class FolderChooserTest : public ::testing::Test {
protected:
    // The application must exist before any widget is built. Under the temporary folder it makes
    // home/pictures/2026 for the root tests and other/docs with one file, so a file path can be
    // given to the chooser.
    void SetUp() override {
        ovtest::TestApplication();
        fs::create_directories(folder.path + "home/pictures/2026");
        fs::create_directories(folder.path + "other/docs");
        WriteBytes(folder.path + "other/docs/page.txt", "x");
    }
    // CurrentFolder reports the folder without a trailing separator, which is why tests compare it
    // to paths with none.
    static QString Current(Chooser& c) { return c.CurrentFolder(); }
    // Makes `path` the tree's current folder, as a click in the list does.
    static void Click(Chooser& c, const std::string& path) {
        // Goes through the tree's QFileSystemModel: the path must map to a valid index. An ASSERT
        // inside this void helper returns from the helper only, so the calling test carries on
        // after a failure.
        auto& tree = Child<QTreeView>(c, "DirectoryListBox1");
        auto* model = qobject_cast<QFileSystemModel*>(tree.model());
        ASSERT_NE(model, nullptr);
        const QModelIndex index = model->index(QString::fromStdString(path));
        ASSERT_TRUE(index.isValid()) << path;
        tree.setCurrentIndex(index);
    }
    std::string Home() const { return folder.path + "home"; }

    TempFolder folder;
};

TEST_F(FolderChooserTest, ControlsCaptionAndHints) {
    std::string path = folder.path;
    Chooser c(path);
    EXPECT_EQ(c.windowTitle(), "Directory choice");
    EXPECT_TRUE(c.isModal());
    EXPECT_TRUE(c.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(Child<QComboBox>(c, "DriveComboBox1").toolTip(), "Reader");
    EXPECT_EQ(Child<QTreeView>(c, "DirectoryListBox1").toolTip(), "Path and directory");
    EXPECT_EQ(Child<QPushButton>(c, "ButtonCancel").toolTip(), "Cancel and return");
    EXPECT_EQ(Child<QPushButton>(c, "ButtonOk").toolTip(), "Validation and return");
    EXPECT_EQ(Child<QPushButton>(c, "ButtonOk").text(), "OK");
    EXPECT_EQ(Child<QPushButton>(c, "ButtonCancel").text(), "Cancel");
}

// Each case builds a fresh chooser on the given path and shows it, so that isVisible being false
// after OK proves the dialog closed. For example, docs + "//" comes back as docs + "/", and "/"
// keeps its single separator.
TEST_F(FolderChooserTest, OkReturnsTheFolderWithOneTrailingSeparator) {
    const std::string docs = folder.path + "other/docs";
    struct Case {
        std::string given;
        std::string returned;
    };
    const Case cases[] = {
        {docs + "/", docs + "/"},
        {docs, docs + "/"},
        {docs + "//", docs + "/"},
        {docs + "/page.txt", docs + "/"},  // a file: its folder
        {"/", "/"},
        // Missing folders give way to the nearest one above that exists.
        {docs + "/gone/deeper/", docs + "/"},
        {folder.path + "nothing-here/", folder.path},
    };
    for (const Case& c : cases) {
        std::string path = c.given;
        Chooser chooser(path);
        chooser.show();
        chooser.BtnOkClick();
        EXPECT_FALSE(chooser.isVisible()) << c.given;
        EXPECT_EQ(path, c.returned) << c.given;
    }
}

// The chooser opens on other/, the tree is moved to other/docs, and the OK button's click() also
// covers its connection to BtnOkClick. The returned path gains the separator that CurrentFolder
// lacks.
TEST_F(FolderChooserTest, AFolderChosenInTheTreeIsReturned) {
    std::string path = folder.path + "other/";
    Chooser c(path);
    Click(c, folder.path + "other/docs");
    EXPECT_EQ(Current(c).toStdString(), folder.path + "other/docs");
    Child<QPushButton>(c, "ButtonOk").click();
    EXPECT_EQ(path, folder.path + "other/docs/");
}

// Runs once with the Cancel button and once with Escape on the tree; in both the tree has moved to
// docs, yet the caller's path stays other/ and the result is Rejected.
TEST_F(FolderChooserTest, CancelAndEscapeLeaveThePath) {
    for (const bool escape : {false, true}) {
        std::string path = folder.path + "other/";
        Chooser c(path);
        c.show();
        Click(c, folder.path + "other/docs");
        if (escape) {
            PressEscape(Child<QTreeView>(c, "DirectoryListBox1"));
        } else {
            Child<QPushButton>(c, "ButtonCancel").click();
        }
        EXPECT_FALSE(c.isVisible());
        EXPECT_EQ(c.result(), QDialog::Rejected);
        EXPECT_EQ(path, folder.path + "other/");
    }
}

// The second argument is the caller's field size in bytes. docs.size() - 1 is one byte short of
// docs with its separator, so OK keeps the dialog open, raises exactly one message and leaves path
// alone.
TEST_F(FolderChooserTest, AFolderTooLongForTheCallersFieldIsRefusedWithAMessage) {
    const std::string docs = folder.path + "other/docs/";
    std::string path = docs;
    Chooser c(path, docs.size() - 1);
    c.show();
    c.BtnOkClick();
    EXPECT_TRUE(c.isVisible());
    EXPECT_EQ(c.messages.size(), 1u);
    EXPECT_EQ(path, docs);
    // A shorter one is taken.
    Click(c, folder.path + "other");
    c.BtnOkClick();
    EXPECT_FALSE(c.isVisible());
    EXPECT_EQ(path, folder.path + "other/");

    // A limit equal to docs.size() is accepted without a message: the separator counts and a
    // folder that exactly fills the field fits.
    std::string exact = docs;
    Chooser fits(exact, docs.size());
    fits.BtnOkClick();
    EXPECT_EQ(fits.result(), QDialog::Accepted);
    EXPECT_TRUE(fits.messages.empty());
}

TEST_F(FolderChooserTest, TheRootsAreTheFileSystemAndTheHomeFolder) {
    // HOME is pointed at the temporary home folder so that it becomes the second root.
    const HomeFolder home(Home());
    std::string path = Home() + "/pictures/2026/";
    Chooser c(path);
    auto& roots = Child<QComboBox>(c, "DriveComboBox1");
    ASSERT_EQ(roots.count(), 2);
    EXPECT_EQ(roots.itemText(0), "/");
    EXPECT_EQ(roots.itemText(1).toStdString(), Home());
    // Opened under the home folder: that root is chosen.
    EXPECT_EQ(roots.currentIndex(), 1);
    EXPECT_EQ(Current(c).toStdString(), Home() + "/pictures/2026");

    // Only setting the combo's index is not relied on; each change is followed by
    // DriveComboBox1Change, which moves the tree to that root.
    roots.setCurrentIndex(0);
    c.DriveComboBox1Change();
    EXPECT_EQ(Current(c), "/");
    roots.setCurrentIndex(1);
    c.DriveComboBox1Change();
    EXPECT_EQ(Current(c).toStdString(), Home());
    // OK on the home root returns it with one separator added.
    c.BtnOkClick();
    EXPECT_EQ(path, Home() + "/");

    // Outside the home folder the file system's root is chosen.
    std::string other = folder.path + "other/";
    // other/ lies outside HOME, so index 0, the "/" root, is chosen.
    Chooser elsewhere(other);
    EXPECT_EQ(Child<QComboBox>(elsewhere, "DriveComboBox1").currentIndex(), 0);
}

// Deleting the home folder after construction makes root 1 unreadable. DriveComboBox1Change then
// puts the combo back on index 0, keeps the tree on other/docs and raises no message.
TEST_F(FolderChooserTest, ARootThatCannotBeReadLeavesTheListAsItWas) {
    const HomeFolder home(Home());
    std::string path = folder.path + "other/docs/";
    Chooser c(path);
    auto& roots = Child<QComboBox>(c, "DriveComboBox1");
    ASSERT_EQ(roots.currentIndex(), 0);
    fs::remove_all(Home());
    roots.setCurrentIndex(1);
    c.DriveComboBox1Change();
    EXPECT_EQ(roots.currentIndex(), 0);
    EXPECT_EQ(Current(c).toStdString(), folder.path + "other/docs");
    EXPECT_TRUE(c.messages.empty());
}

TEST_F(FolderChooserTest, ARelativeOrEmptyPathOpensOnTheHomeFolder) {
    const HomeFolder home(Home());
    // Although home/pictures exists, the relative "pictures/" is not resolved against HOME; like
    // the empty path it opens on HOME itself.
    for (const std::string given : {"", "pictures/"}) {
        std::string path = given;
        Chooser c(path);
        EXPECT_EQ(Current(c).toStdString(), Home()) << given;
    }
}

// ---------------------------------------------------------------- The standard pickers

TEST(StandardPickers, TheColourDialogOpensOnTheWorkingColourAndAnswersTheChoice) {
    // Uses the real Qt dialogs behind StandardPickers. The handler records the colour the dialog
    // opened on before answering, so both the preset and the answer are checked.
    ovtest::TestApplication();
    const OptionPickers pickers = StandardPickers();
    QColor offered;
    WhenShown<QColorDialog>([&](QColorDialog& d) {
        offered = d.currentColor();
        d.setCurrentColor(QColor(10, 20, 30));
        d.accept();
    });
    EXPECT_EQ(pickers.chooseColour(nullptr, QColor(0, 128, 128)), QColor(10, 20, 30));
    EXPECT_EQ(offered, QColor(0, 128, 128));

    // A colour set and then rejected is discarded: a rejected dialog answers nullopt, not its
    // current colour.
    WhenShown<QColorDialog>([](QColorDialog& d) {
        d.setCurrentColor(QColor(10, 20, 30));
        d.reject();
    });
    EXPECT_EQ(pickers.chooseColour(nullptr, QColor(0, 128, 128)), std::nullopt);
}

TEST(StandardPickers, TheFontDialogOpensOnTheWorkingFaceAndAnswersTheFaceOnly) {
    ovtest::TestApplication();
    const QStringList families = QFontDatabase::families();
    // Two distinct families are needed so that the answer can differ from the face offered.
    if (families.size() < 2) GTEST_SKIP() << "fewer than two font families installed";
    const OptionPickers pickers = StandardPickers();
    QString offered;
    WhenShown<QFontDialog>([&](QFontDialog& d) {
        offered = d.currentFont().family();
        // A point size of 60 is set so the test shows that chooseFace answers the family only and
        // drops the size.
        QFont chosen(families[1]);
        chosen.setPointSize(60);
        d.setCurrentFont(chosen);
        d.accept();
    });
    EXPECT_EQ(pickers.chooseFace(nullptr, families[0]), families[1]);
    EXPECT_EQ(offered, families[0]);

    WhenShown<QFontDialog>([](QFontDialog& d) { d.reject(); });
    EXPECT_EQ(pickers.chooseFace(nullptr, families[0]), std::nullopt);
}

TEST_F(FolderChooserTest, TheStandardFolderPickerIsTheChooser) {
    // Uses the fixture's folders. The real chooser opens on other/docs; OK makes chooseFolder
    // return true with one separator added, and Cancel makes it return false with the path left
    // untouched.
    const OptionPickers pickers = StandardPickers();
    WhenShown<TFRepertoire>([&](TFRepertoire& c) {
        EXPECT_EQ(c.CurrentFolder().toStdString(), folder.path + "other/docs");
        c.BtnOkClick();
    });
    std::string path = folder.path + "other/docs";
    EXPECT_TRUE(pickers.chooseFolder(nullptr, path, 127));
    EXPECT_EQ(path, folder.path + "other/docs/");

    WhenShown<TFRepertoire>([](TFRepertoire& c) { c.BtnCancelClick(); });
    path = folder.path + "other/docs";
    EXPECT_FALSE(pickers.chooseFolder(nullptr, path, 127));
    EXPECT_EQ(path, folder.path + "other/docs");
}

}  // namespace
