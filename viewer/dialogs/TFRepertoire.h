// The folder chooser: a list of roots (the file system's root and the home folder) in place of
// drives, and the folder tree under the chosen root.
#pragma once

#include <QString>

#include <cstddef>
#include <string>

#include "viewer/dialogs/FormDialog.h"

class QComboBox;
class QFileSystemModel;
class QPushButton;
class QTreeView;

// Works on a path string that its caller owns: OK sets it to the current folder with
// one trailing '/', Cancel and Escape leave it as it was.
class TFRepertoire : public FormDialog {
    Q_OBJECT

public:
    // `path` is the file system's bytes. The chooser opens on its folder: the path itself when
    // it ends with '/' or names a folder, else its folder part; a folder that does not exist
    // gives way to the nearest one above it that does, and a relative path to the home folder.
    // OK refuses, with a message, a folder whose path with its '/' is longer than `maxBytes`.
    TFRepertoire(std::string& path, std::size_t maxBytes = std::string::npos, QWidget* parent = nullptr);

    // Another root chosen: the tree switches to it; a root that cannot be read is dropped and
    // the list stays as it was.
    void DriveComboBox1Change();
    void BtnOkClick();
    void BtnCancelClick();

    // The folder the tree shows as current (the root while none under it is chosen), without a
    // trailing '/' unless it is the root of the file system.
    QString CurrentFolder() const;

protected:
    // A message to the user: a modal message box over the chooser.
    virtual void fMessage(const QString& text);

private:
    // The tree under `root`; false, with nothing changed, when it cannot be read.
    bool ShowRoot(const QString& root);
    // Makes `folder`, under the current root, the tree's current folder.
    void SelectFolder(const QString& folder);

    std::string& path_;
    std::size_t maxBytes_;
    QString root_;

    QComboBox* DriveComboBox1 = nullptr;
    QTreeView* DirectoryListBox1 = nullptr;
    QFileSystemModel* model_ = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QPushButton* ButtonOk = nullptr;
};
