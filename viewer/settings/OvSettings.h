// Settings object and the settings file "Ovelio.ini".
#pragma once

#include <functional>
#include <string>

#include "platform/paths/program_folder.h"
#include "viewer/settings/OvSettingsBlocks.h"

// Every persistent choice of the viewer and the fixed identity texts, one instance for the run,
// owned by the main window. Construction loads "Ovelio.ini" from the program's folder; the
// other parts of the program read and change the blocks directly and call Save. Destruction
// saves once more.
class TOvSettings {
public:
    // `programFolder` (with its trailing '/') is where "Ovelio.ini" lives; it defaults to the
    // running program's folder, never the current directory.
    explicit TOvSettings(std::string programFolder = platform::ProgramFolder());
    ~TOvSettings();
    TOvSettings(const TOvSettings&) = delete;
    TOvSettings& operator=(const TOvSettings&) = delete;

    // Reads the file into the blocks; a missing key or a value that does not convert or lies
    // outside its range leaves the field at its default. Called by the construction.
    void Load();
    // Writes the viewer's keys into the file as it is now, keeping every other section. Returns
    // false when the file could not be written (reported on stderr; the blocks are unchanged and
    // the file stays as it was) or a value was refused.
    bool Save();

    // Called by the expert options dialog's show operation once the dialog has closed, confirmed
    // or cancelled: asks the main window to apply the [Controle] choices, then saves.
    void ExpertDialogClosed();

    // The expert options: shows the dialog modally on the expert block through
    // showExpertDialog (the block changes only when the user confirms), then
    // ExpertDialogClosed, whatever button closed it.
    void ShowExpert();

    // Installed by the dialogs library, which knows the window toolkit: shows the expert options
    // dialog modally on the given block and returns once it has closed.
    std::function<void(OvExpertBlock&)> showExpertDialog;

    // The options dialogs and the About box: each shows its dialog modally through its hook (the
    // block changes only when the user confirms), then saves, whatever button closed it. A hook
    // not installed yet shows nothing; the file is written all the same.
    void ShowOptionsCouleurs();
    void ShowOptionsImages();
    void ShowOptionsAffichage();
    void ShowOptionsNavigateur();
    void ShowAPropos();

    // Installed by the dialogs library like showExpertDialog.
    std::function<void(OvFalseColourBlock&)> showColourOptionsDialog;
    std::function<void(OvImageBlock&)> showImageOptionsDialog;
    std::function<void(OvDisplayBlock&)> showDisplayOptionsDialog;
    std::function<void(OvNavigatorBlock&)> showNavigatorOptionsDialog;
    std::function<void(const OvIdentity&)> showAProposDialog;

    // Set by the main window: posts WM_APP+106 (apply the controls, restart the network camera)
    // to the application window.
    std::function<void()> postApplyControls;

    // Full path of the settings file.
    const std::string& FilePath() const { return filePath_; }

    OvIdentity identity;
    OvFalseColourBlock falseColours;
    OvDisplayBlock display;
    OvImageBlock images;
    OvNavigatorBlock navigator;
    OvExpertBlock expert;
    OvFilesBlock files;
    OvWindowBlock window;
    OvHeldAdjustments held;

private:
    std::string folder_;    // program folder, whole even when too long for its field
    std::string filePath_;  // empty when the program folder is unknown: no file is used
    std::string defaultFolder_;  // default of the three folder keys, chosen once
};
