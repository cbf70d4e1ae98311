/*
 * Builds the folder chooser over a path string that its caller owns. A combo lists the roots: the
 * file system's root, and the home folder when it differs. Below it, a read-only QFileSystemModel
 * feeds a tree that shows folders only. The constructor works out a start folder with StartFolder,
 * takes home as the root when that folder lies under it, and selects the folder in the tree.
 * Changing the combo re-roots the tree through ShowRoot. OK encodes the current folder back to
 * bytes, adds one '/', and writes path_ only when the result fits maxBytes_.
 */
#include "viewer/dialogs/TFRepertoire.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

QString RootOfFileSystem() { return QStringLiteral("/"); }

// The root "/" is a prefix of every absolute path, so it needs no separator check. Otherwise
// "/home/a" is under "/home/a" and under "/home/a/x", but not under "/home/ab".
bool IsUnder(const QString& folder, const QString& root) {
    if (root == RootOfFileSystem()) return folder.startsWith(root);
    return folder == root || folder.startsWith(root + QLatin1Char('/'));
}

bool Readable(const QString& folder) {
    const QFileInfo info(folder);
    // Listing a folder's children needs execute permission as well, so a folder that is readable
    // but not executable counts as unreadable.
    return info.isDir() && info.isReadable() && info.isExecutable();
}

// The folder the chooser opens on, absolute and clean, without a trailing '/' but for the root.
QString StartFolder(const std::string& path) {
    const QString given = QFile::decodeName(QByteArray::fromStdString(path));
    // An empty path also opens on the home folder.
    if (given.isEmpty() || !given.startsWith(QLatin1Char('/'))) return QDir::homePath();
    QString folder = QDir::cleanPath(given);
    // "/a/b" names the folder b only when it is one; else b is a file name in /a.
    if (!given.endsWith(QLatin1Char('/')) && !QFileInfo(folder).isDir()) folder = QFileInfo(folder).path();
    while (!Readable(folder) && folder != RootOfFileSystem()) folder = QFileInfo(folder).path();
    return folder;
}

}  // namespace

TFRepertoire::TFRepertoire(std::string& path, std::size_t maxBytes, QWidget* parent)
    : FormDialog("FRepertoire", QStringLiteral("Directory choice"), parent), path_(path), maxBytes_(maxBytes) {
    DriveComboBox1 = new QComboBox(this);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    DriveComboBox1->setToolTip(QStringLiteral("Reader"));
    DriveComboBox1->addItem(RootOfFileSystem());
    const QString home = QDir::cleanPath(QDir::homePath());
    // Home is added only when it differs from "/", so the combo never lists the same root twice.
    if (home != RootOfFileSystem()) DriveComboBox1->addItem(home);

    model_ = new QFileSystemModel(this);
    // Only folders are listed, without "." and ".."; hidden folders stay out unless SelectFolder
    // adds them.
    model_->setFilter(QDir::Dirs | QDir::NoDotAndDotDot);
    model_->setReadOnly(true);
    DirectoryListBox1 = new QTreeView(this);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DirectoryListBox1->setToolTip(QStringLiteral("Path and directory"));
    DirectoryListBox1->setModel(model_);
    DirectoryListBox1->setHeaderHidden(true);
    // Only the name column stays visible; the model's size, type and date columns are hidden.
    for (int column = 1; column < model_->columnCount(); ++column) DirectoryListBox1->hideColumn(column);
    DirectoryListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    DirectoryListBox1->setFixedSize(320, 280);

    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonCancel->setToolTip(QStringLiteral("Cancel and return"));
    ButtonCancel->setAutoDefault(false);
    ButtonOk = new QPushButton(QStringLiteral("OK"), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonOk->setToolTip(QStringLiteral("Validation and return"));
    ButtonOk->setAutoDefault(false);

    auto* body = new QVBoxLayout;
    body->addWidget(DriveComboBox1);
    body->addWidget(DirectoryListBox1);

    connect(DriveComboBox1, &QComboBox::activated, this, [this] { DriveComboBox1Change(); });
    connect(ButtonOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
    LayOut(body, {ButtonCancel, ButtonOk});

    const QString folder = StartFolder(path_);
    // Home becomes the root only when the start folder lies inside it; an unreadable root falls
    // back to "/".
    const QString root = home != RootOfFileSystem() && IsUnder(folder, home) ? home : RootOfFileSystem();
    if (!ShowRoot(root)) ShowRoot(RootOfFileSystem());
    {
        const QSignalBlocker quiet(DriveComboBox1);
        // Matches the combo to whichever root ShowRoot accepted, with its signals blocked.
        DriveComboBox1->setCurrentIndex(DriveComboBox1->findText(root_));
    }
    // A start folder outside the final root, as when home could not be shown, leaves no current
    // folder, so OK returns the root.
    if (IsUnder(folder, root_)) SelectFolder(folder);
}

bool TFRepertoire::ShowRoot(const QString& root) {
    if (!Readable(root)) return false;
    root_ = root;
    // The view's root index is set apart from the model's root path. Clearing the current index
    // makes CurrentFolder fall back to root_.
    model_->setRootPath(root_);
    DirectoryListBox1->setRootIndex(model_->index(root_));
    DirectoryListBox1->setCurrentIndex(QModelIndex());
    DirectoryListBox1->clearSelection();
    return true;
}

void TFRepertoire::SelectFolder(const QString& folder) {
    // The root has no row in the tree under it, so it stays unselected and CurrentFolder returns
    // root_.
    if (folder == root_) return;
    // Opened in a hidden folder, the tree shows hidden folders too.
    if (folder.contains(QLatin1String("/."))) model_->setFilter(model_->filter() | QDir::Hidden);
    const QModelIndex index = model_->index(folder);
    // A path the model does not know leaves the tree as it is.
    if (!index.isValid()) return;
    DirectoryListBox1->setCurrentIndex(index);
    DirectoryListBox1->scrollTo(index);
}

QString TFRepertoire::CurrentFolder() const {
    const QModelIndex current = DirectoryListBox1->currentIndex();
    return current.isValid() ? model_->filePath(current) : root_;
}

void TFRepertoire::DriveComboBox1Change() {
    if (ShowRoot(DriveComboBox1->currentText())) return;
    const QSignalBlocker quiet(DriveComboBox1);
    DriveComboBox1->setCurrentIndex(DriveComboBox1->findText(root_));
}

void TFRepertoire::BtnOkClick() {
    std::string chosen = QFile::encodeName(CurrentFolder()).toStdString();
    // Example: "/home/u/pics" becomes "/home/u/pics/", while the root "/" already ends with '/'
    // and stays "/".
    if (chosen.empty() || chosen.back() != '/') chosen += '/';
    // A path cut to the caller's field would name another folder.
    if (chosen.size() > maxBytes_) {
        fMessage(QStringLiteral("The path of this folder is longer than %1 bytes: choose a folder with a shorter path.")
                     .arg(maxBytes_));
        return;
    }
    path_ = chosen;
    // path_ is written only here, so a refused path, like Cancel, leaves the caller's string
    // unchanged.
    accept();
}

void TFRepertoire::BtnCancelClick() { reject(); }

void TFRepertoire::fMessage(const QString& text) { ShowMessageBox(text); }
