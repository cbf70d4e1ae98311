// The user's Documents folder, as the desktop's own setting names it (XDG user directories).
#pragma once

#include <string>

namespace platform {

// Folder named by XDG_DOCUMENTS_DIR in user-dirs.dirs ($XDG_CONFIG_HOME, else ~/.config),
// without a trailing '/'. Like xdg-user-dir, the home folder when the setting is missing;
// empty when not even the home folder is known.
std::string DocumentsFolder();

// The user's home folder: $HOME, else (unset or not absolute) the account's home folder, as the
// shell's "~" does; empty when neither is known.
std::string HomeFolder();

// The value of XDG_DOCUMENTS_DIR in the text of a user-dirs.dirs file, "$HOME" replaced by
// home; empty when the file does not set it to an absolute or $HOME-relative path.
std::string ParseDocumentsDir(const std::string& userDirsText, const std::string& home);

}  // namespace platform
