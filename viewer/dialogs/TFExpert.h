// The expert options dialog: the expert block of the settings (control, interpolation,
// start-up, capture, the processing options of modes 1 to 5, log statistics) and the network
// cameras of one room, saved as a room file.
#pragma once

#include <QString>

#include <array>
#include <functional>
#include <string>

#include "viewer/dialogs/FormDialog.h"
#include "viewer/network/NetworkCameras.h"
#include "viewer/settings/OvSettingsBlocks.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class TRadioGroup;

// What the dialog needs of the program besides its block, taken when it opens.
struct ExpertRooms {
    bool networkAvailable = false;  // the network tab is shown only then
    std::string programFolder;      // with its trailing '/'; the room folder is in it
    std::string currentRoom;        // read into the network tab when the dialog opens
};

// The controls edit a working copy of the block; only OK copies it back. Escape closes the
// dialog as Cancel does.
class TFExpert : public FormDialog {
    Q_OBJECT

public:
    // `block` is the settings' expert block, written only by OK.
    TFExpert(OvExpertBlock* block, ExpertRooms rooms, QWidget* parent = nullptr);

    // Handlers of the buttons.
    void btnOkClick();
    void btnAnnulerClick();
    void btnSauveClick();
    void btnDefautClick();
    void btnDefautTraitementsClick();
    void btnOpenConfigFileClick();
    // Writes the network tab to its room file; false when the room name or a camera text was
    // refused (with a message) and Save must stop.
    bool btnSaveConfigFileClick();

    // Working copy to controls, and back; false after the conversion message of a frame
    // frequency that is no integer (the working copy is then partly read, never the settings).
    void SettingsToControls();
    bool ControlsToSettings();

    // 0 when the room file was read into the network tab, 1 when it cannot be opened.
    int ReadConfigFile(const std::string& path);
    // Writes the network tab's rows whose alias and address are both filled; always 0, a file
    // that cannot be written is left alone.
    int WriteConfigFile(const std::string& path);

protected:
    // A message to the user: a modal message box over the dialog.
    virtual void fMessage(const QString& text);
    // The open dialog of "...": the chosen file's path, or empty.
    virtual QString fChoisirFichierSalle(const QString& folder);

private:
    QWidget* BuildGeneralTab();
    QWidget* BuildProcessingTab();
    QWidget* BuildNetworkTab();
    // The network tab's rows as written to a room file.
    NetworkCameraTable CameraRows() const;
    // Every alias and address fits one word of a room file; else a message naming the row.
    bool CheckCameraTexts();

    OvExpertBlock* block_;
    OvExpertBlock working_;
    ExpertRooms rooms_;

    QTabWidget* PageControl1 = nullptr;
    QWidget* networkTab_ = nullptr;
    QCheckBox* cbStats = nullptr;
    QCheckBox* cbBarreEtat = nullptr;
    QCheckBox* cbRetourSon = nullptr;
    TRadioGroup* rgInterpolation = nullptr;
    QCheckBox* cbPreConfig = nullptr;
    QLineEdit* edFrequence = nullptr;
    QCheckBox* cbResolutionMax = nullptr;
    QCheckBox* cbModeEco = nullptr;
    QPushButton* btnDefaut = nullptr;
    std::array<TRadioGroup*, 5> rgT{};  // rgT1 .. rgT5
    QPushButton* btnDefautTraitements = nullptr;
    QLineEdit* edFichier = nullptr;
    QPushButton* btnOpenConfigFile = nullptr;
    std::array<QLineEdit*, kNetworkCameraCount> edAdrSvr{};
    std::array<QLineEdit*, kNetworkCameraCount> edAliasSource{};
    std::array<QCheckBox*, kNetworkCameraCount> cbMulticast{};
    std::array<QCheckBox*, kNetworkCameraCount> cbUse{};
    QCheckBox* cbLogStat = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnAnnuler = nullptr;
    QPushButton* btnSauve = nullptr;
};

// The show operation that TOvSettings::showExpertDialog takes: TFExpert on the block, centred on
// `parent`, shown modally, deleted when it closes. `rooms` is asked at every showing.
std::function<void(OvExpertBlock&)> ExpertDialogShower(QWidget* parent, std::function<ExpertRooms()> rooms);
