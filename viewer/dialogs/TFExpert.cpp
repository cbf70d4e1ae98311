/*
 * Builds and runs the expert options dialog: three tabs of controls over a working copy of the
 * expert block, plus room files that list the network cameras. The constructor builds the tabs,
 * copies the block into working_ and shows it through SettingsToControls. OK checks the camera
 * texts, reads the controls back through ControlsToSettings, and only then copies working_ into
 * the block. The network tab shows only when ExpertRooms says networking is available, and its
 * rows are read from and written to room files through the RoomFile helpers.
 */
#include "viewer/dialogs/TFExpert.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <filesystem>
#include <system_error>
#include <utility>

#include "viewer/dialogs/TRadioGroup.h"
#include "viewer/network/RoomFile.h"

namespace {

// An empty hint leaves the box without a tooltip.
QCheckBox* CheckBox(const char* name, const QString& caption, const QString& hint, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    if (!hint.isEmpty()) box->setToolTip(hint);
    return box;
}

QPushButton* Button(const char* name, const QString& caption, const QString& hint, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    if (!hint.isEmpty()) button->setToolTip(hint);
    // Enter presses no button of its own accord.
    button->setAutoDefault(false);
    return button;
}

TRadioGroup* RadioGroup(const QString& name, const QString& caption, const QStringList& items, QWidget* parent) {
    auto* group = new TRadioGroup(caption, items, parent);
    group->setObjectName(name);
    return group;
}

// Bytes and Text convert between the dialog's strings and the UTF-8 bytes that the settings and
// room files hold.
std::string Bytes(const QString& text) { return text.toUtf8().toStdString(); }
QString Text(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace

// working_ holds a copy of the block so that edits stay local until OK; Cancel leaves the block
// untouched.
TFExpert::TFExpert(OvExpertBlock* block, ExpertRooms rooms, QWidget* parent)
    : FormDialog("FExpert", QStringLiteral("Expert options"), parent)
    , block_(block)
    , working_(*block)
    , rooms_(std::move(rooms)) {
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(BuildGeneralTab(), QStringLiteral("General parameters"));
    PageControl1->addTab(BuildProcessingTab(), QStringLiteral("Processing options"));
    // The page is kept so it can be hidden by identity and so Save can tell whether it is the
    // current page.
    networkTab_ = BuildNetworkTab();
    PageControl1->addTab(networkTab_, QStringLiteral("Network cameras"));

    btnOk = Button("btnOk", QStringLiteral("OK"), QStringLiteral("Validate choices"), this);
    btnAnnuler = Button("btnAnnuler", QStringLiteral("Cancel"), QStringLiteral("Factory preset"), this);
    btnSauve = Button("btnSauve", QStringLiteral("Save"), QStringLiteral("Parameter saving"), this);
    auto* body = new QVBoxLayout;
    body->addWidget(PageControl1);

    // These connects rely on the Build calls above having created btnDefaut, btnDefautTraitements
    // and btnOpenConfigFile; moved before them, they would get null pointers.
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnAnnuler, &QPushButton::clicked, this, [this] { btnAnnulerClick(); });
    connect(btnSauve, &QPushButton::clicked, this, [this] { btnSauveClick(); });
    connect(btnDefaut, &QPushButton::clicked, this, [this] { btnDefautClick(); });
    connect(btnDefautTraitements, &QPushButton::clicked, this, [this] { btnDefautTraitementsClick(); });
    connect(btnOpenConfigFile, &QPushButton::clicked, this, [this] { btnOpenConfigFileClick(); });
    // LayOut comes after every control exists, so its key filter reaches the controls inside the
    // tabs too, since findChildren searches recursively.
    LayOut(body, {btnOk, btnAnnuler, btnSauve});

    // setTabVisible takes an index, looked up from the stored page. A hidden tab still exists, and
    // its controls keep their defaults.
    PageControl1->setTabVisible(PageControl1->indexOf(networkTab_), rooms_.networkAvailable);
    // When a current room is named, its file fills the camera rows before the settings are shown;
    // an unreadable file leaves the defaults from BuildNetworkTab.
    if (rooms_.networkAvailable && !rooms_.currentRoom.empty()) {
        ReadConfigFile(RoomFilePath(rooms_.programFolder, rooms_.currentRoom));
    }
    // The camera rows are not part of the block, so they keep whatever the room file or the
    // defaults gave them.
    SettingsToControls();
}

QWidget* TFExpert::BuildGeneralTab() {
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("tabGeneral"));

    auto* control = new QGroupBox(QStringLiteral("Control"), tab);
    cbStats = CheckBox("cbStats", QStringLiteral("Statistics display"), QStringLiteral("Histogram and statistical data"), control);
    cbBarreEtat = CheckBox("cbBarreEtat", QStringLiteral("Status bar visible"), QStringLiteral("Status bar visible"), control);
    cbRetourSon = CheckBox("cbRetourSon", QStringLiteral("Audio feedback"), QStringLiteral("Audio feedback"), control);
    auto* controlLayout = new QVBoxLayout(control);
    controlLayout->addWidget(cbStats);
    controlLayout->addWidget(cbBarreEtat);
    controlLayout->addWidget(cbRetourSon);

    // The item indices 0 to 2 are the values of working_.interpolation; btnDefautClick picks 1,
    // "linear".
    rgInterpolation = RadioGroup(QStringLiteral("rgInterpolation"), QStringLiteral("Interpolation (visualisation)"),
                                 {QStringLiteral("neigbour"), QStringLiteral("linear"), QStringLiteral("cubic")}, tab);

    auto* launch = new QGroupBox(QStringLiteral("Launch"), tab);
    cbPreConfig = CheckBox("cbPreConfig", QStringLiteral("hold adjustments"), QString(), launch);
    auto* launchLayout = new QVBoxLayout(launch);
    launchLayout->addWidget(cbPreConfig);

    auto* capture = new QGroupBox(QStringLiteral("Capture"), tab);
    auto* frequencyLabel = new QLabel(QStringLiteral("Frame Frequency"), capture);
    edFrequence = new QLineEdit(capture);
    edFrequence->setObjectName(QStringLiteral("edFrequence"));
    frequencyLabel->setBuddy(edFrequence);
    cbResolutionMax = CheckBox("cbResolutionMax", QStringLiteral("Max resolution"), QString(), capture);
    cbModeEco = CheckBox("cbModeEco", QStringLiteral("Eco mode"), QString(), capture);
    auto* captureLayout = new QGridLayout(capture);
    captureLayout->addWidget(frequencyLabel, 0, 0);
    captureLayout->addWidget(edFrequence, 0, 1);
    captureLayout->addWidget(cbResolutionMax, 1, 0, 1, 2);
    captureLayout->addWidget(cbModeEco, 2, 0, 1, 2);

    btnDefaut = Button("btnDefaut", QStringLiteral("Initial values"), QString(), tab);

    auto* layout = new QGridLayout(tab);
    layout->addWidget(control, 0, 0);
    layout->addWidget(rgInterpolation, 0, 1);
    layout->addWidget(launch, 1, 0);
    layout->addWidget(capture, 1, 1);
    layout->addWidget(btnDefaut, 2, 1, Qt::AlignRight);
    return tab;
}

QWidget* TFExpert::BuildProcessingTab() {
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("tabProcessing"));
    const QStringList stretching = {QStringLiteral("histogram stretching"), QStringLiteral("RGB stretching"),
                                    QStringLiteral("histogram equalization"), QStringLiteral("RGB equalization")};
    const QStringList base = {QStringLiteral("base function")};
    // rgT positions 0 to 4 are the five processing kinds, and each group's item index is stored in
    // processingOptions at the same position.
    rgT[0] = RadioGroup(QStringLiteral("rgT1"), QStringLiteral("Automatic"), stretching, tab);
    rgT[1] = RadioGroup(QStringLiteral("rgT2"), QStringLiteral("Dark ambiance"), stretching, tab);
    rgT[2] = RadioGroup(QStringLiteral("rgT3"), QStringLiteral("Brightness contrast"),
                        {QStringLiteral("homomorphic filter"), QStringLiteral("another homomorphic filter"),
                         QStringLiteral("filtered CLAHE"), QStringLiteral("CLAHE")},
                        tab);
    // The last two groups have a single item each, so index 0 is their only choice.
    rgT[3] = RadioGroup(QStringLiteral("rgT4"), QStringLiteral("Printed text"), base, tab);
    rgT[4] = RadioGroup(QStringLiteral("rgT5"), QStringLiteral("Handwritten text"), base, tab);
    btnDefautTraitements = Button("btnDefautTraitements", QStringLiteral("Initial values"), QString(), tab);

    auto* layout = new QGridLayout(tab);
    layout->addWidget(rgT[0], 0, 0);
    layout->addWidget(rgT[1], 0, 1);
    layout->addWidget(rgT[2], 0, 2);
    layout->addWidget(rgT[3], 1, 0);
    layout->addWidget(rgT[4], 1, 1);
    layout->addWidget(btnDefautTraitements, 1, 2, Qt::AlignRight | Qt::AlignBottom);
    return tab;
}

QWidget* TFExpert::BuildNetworkTab() {
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("tabNetwork"));

    auto* parameters = new QGroupBox(QStringLiteral("Parameters"), tab);
    auto* roomLabel = new QLabel(QStringLiteral("room"), parameters);
    edFichier = new QLineEdit(QStringLiteral("room1"), parameters);
    edFichier->setObjectName(QStringLiteral("edFichier"));
    roomLabel->setBuddy(edFichier);
    btnOpenConfigFile = Button("btnOpenConfigFile", QStringLiteral("..."), QString(), parameters);
    auto* parametersLayout = new QHBoxLayout(parameters);
    parametersLayout->addWidget(roomLabel);
    parametersLayout->addWidget(edFichier);
    parametersLayout->addWidget(btnOpenConfigFile);

    auto* cameras = new QGridLayout;
    cameras->addWidget(new QLabel(QStringLiteral("address"), tab), 0, 0);
    cameras->addWidget(new QLabel(QStringLiteral("alias"), tab), 0, 1);
    cameras->addWidget(new QLabel(QStringLiteral("multicast"), tab), 0, 2);
    cameras->addWidget(new QLabel(QStringLiteral("visible"), tab), 0, 3);
    // Row 0 of the grid holds the headers, so camera i goes on grid row i + 1 and its controls are
    // named with i + 1; camera 0, for example, gets edAdrSvr1.
    for (std::size_t i = 0; i < kNetworkCameraCount; ++i) {
        const QString row = QString::number(i + 1);
        const int line = static_cast<int>(i) + 1;
        edAdrSvr[i] = new QLineEdit(tab);
        edAdrSvr[i]->setObjectName(QStringLiteral("edAdrSvr") + row);
        edAliasSource[i] = new QLineEdit(tab);
        edAliasSource[i]->setObjectName(QStringLiteral("edAliasSource") + row);
        cbMulticast[i] = new QCheckBox(tab);
        cbMulticast[i]->setObjectName(QStringLiteral("cbMulticast") + row);
        cbUse[i] = new QCheckBox(tab);
        cbUse[i]->setObjectName(QStringLiteral("cbUse") + row);
        // Every camera starts visible, with multicast off.
        cbUse[i]->setChecked(true);
        cameras->addWidget(edAdrSvr[i], line, 0);
        cameras->addWidget(edAliasSource[i], line, 1);
        cameras->addWidget(cbMulticast[i], line, 2, Qt::AlignCenter);
        cameras->addWidget(cbUse[i], line, 3, Qt::AlignCenter);
    }
    // Only the first camera gets a default address and alias; the others start empty.
    edAdrSvr[0]->setText(QStringLiteral("localhost"));
    edAliasSource[0]->setText(QStringLiteral("camera"));

    cbLogStat = CheckBox("cbLogStat", QStringLiteral("Log statistics"), QString(), tab);

    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(parameters);
    layout->addLayout(cameras);
    layout->addWidget(cbLogStat);
    return tab;
}

// Fills the general and processing controls and the log box from working_.
void TFExpert::SettingsToControls() {
    cbStats->setChecked(working_.statisticsShown);
    cbBarreEtat->setChecked(working_.statusBarShown);
    cbRetourSon->setChecked(working_.soundFeedback);
    rgInterpolation->SetItemIndex(working_.interpolation);
    cbPreConfig->setChecked(working_.holdAdjustments);
    edFrequence->setText(QString::number(working_.frameFrequency));
    cbResolutionMax->setChecked(working_.maximumResolution);
    cbModeEco->setChecked(working_.ecoMode);
    // rgT.size() bounds the loop, so processingOptions needs at least that many entries.
    for (std::size_t i = 0; i < rgT.size(); ++i) rgT[i]->SetItemIndex(working_.processingOptions[i]);
    cbLogStat->setChecked(working_.logStatistics);
}

// Reads the controls into working_ in screen order and returns false, after a message, when the
// frequency is not an integer.
bool TFExpert::ControlsToSettings() {
    working_.statisticsShown = cbStats->isChecked();
    working_.statusBarShown = cbBarreEtat->isChecked();
    working_.soundFeedback = cbRetourSon->isChecked();
    working_.interpolation = rgInterpolation->ItemIndex();
    working_.holdAdjustments = cbPreConfig->isChecked();
    const QString frequency = edFrequence->text();
    bool isInteger = false;
    // Surrounding spaces are allowed and only base 10 is read: " 25 " gives 25, while "25fps" or
    // an empty field fails.
    const int value = frequency.trimmed().toInt(&isInteger, 10);
    // On failure, the fields read before the frequency are already in working_ and those after it
    // are not; the block itself changes only when OK copies it.
    if (!isInteger) {
        // The message quotes the text untrimmed, exactly as typed.
        fMessage(QString::fromUtf8("'%1' n'est pas une valeur enti\xC3\xA8re correcte").arg(frequency));
        return false;
    }
    working_.frameFrequency = value;
    working_.maximumResolution = cbResolutionMax->isChecked();
    working_.ecoMode = cbModeEco->isChecked();
    for (std::size_t i = 0; i < rgT.size(); ++i) working_.processingOptions[i] = rgT[i]->ItemIndex();
    working_.logStatistics = cbLogStat->isChecked();
    return true;
}

void TFExpert::btnOkClick() {
    // The camera texts are checked even when the network tab is hidden; a failure keeps the dialog
    // open and copies nothing.
    if (!CheckCameraTexts()) return;
    if (!ControlsToSettings()) return;
    *block_ = working_;
    accept();
}

void TFExpert::btnAnnulerClick() { reject(); }

// On the network page the room file is written first, and a refused name or camera text stops
// there. ControlsToSettings then updates working_ only, leaving the block for OK.
void TFExpert::btnSauveClick() {
    if (PageControl1->currentWidget() == networkTab_ && !btnSaveConfigFileClick()) return;
    ControlsToSettings();
}

void TFExpert::btnDefautClick() {
    // Resets the general tab's controls only, not working_; the values count once OK or Save reads
    // them. The log box and the processing groups are left alone.
    rgInterpolation->SetItemIndex(1);
    edFrequence->setText(QStringLiteral("20"));
    cbResolutionMax->setChecked(true);
    cbModeEco->setChecked(false);
    cbStats->setChecked(false);
    cbBarreEtat->setChecked(false);
    cbRetourSon->setChecked(false);
    cbPreConfig->setChecked(true);
}

void TFExpert::btnDefautTraitementsClick() {
    // Puts every processing group back on its first item.
    for (TRadioGroup* group : rgT) group->SetItemIndex(0);
}

void TFExpert::btnOpenConfigFileClick() {
    // The room folder arrives as file-system bytes, so decodeName turns it into a path string and
    // encodeName turns the choice back. A cancelled chooser gives an empty path, and nothing is
    // read.
    const QString folder = QFile::decodeName(QByteArray::fromStdString(RoomFolder(rooms_.programFolder)));
    const QString path = fChoisirFichierSalle(folder);
    if (!path.isEmpty()) ReadConfigFile(QFile::encodeName(path).toStdString());
}

bool TFExpert::btnSaveConfigFileClick() {
    const std::string room = Bytes(edFichier->text());
    // The room name must satisfy RoomNameAllowed; the message states its rule: not empty, no '/',
    // no leading '.'.
    if (!RoomNameAllowed(room)) {
        fMessage(QStringLiteral("The room name must not be empty, contain \"/\" or begin with \".\"."));
        return false;
    }
    if (!CheckCameraTexts()) return false;
    const std::string folder = RoomFolder(rooms_.programFolder);
    // With no room folder there is nowhere to write, yet the save counts as done, so Save goes on
    // to read the controls.
    if (folder.empty()) return true;
    // Failures here end the saving silently: the folder exists already, or it cannot be made
    // and the file cannot be opened.
    std::error_code ignored;
    // The error_code overload keeps create_directory from throwing; it makes only the last level
    // of the path.
    std::filesystem::create_directory(folder, ignored);
    // The file is named after the room in the field, which need not be the room that was loaded.
    WriteConfigFile(RoomFilePath(rooms_.programFolder, room));
    return true;
}

// Returns 1 when the file cannot be read, leaving every control as it was, and 0 after loading it.
int TFExpert::ReadConfigFile(const std::string& path) {
    const auto bytes = ReadRoomFileBytes(path);
    if (!bytes) return 1;
    // The room field takes the name derived from the path, so a later Save writes back to the same
    // room.
    edFichier->setText(Text(RoomNameOfPath(path)));
    const NetworkCameraTable rows = ReadRoomRowsForDialog(*bytes);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        edAdrSvr[i]->setText(Text(rows[i].address.View()));
        edAliasSource[i]->setText(Text(rows[i].alias.View()));
        // Only a stored 1 checks multicast or visible; any other value clears the box.
        cbMulticast[i]->setChecked(rows[i].multicast == 1);
        cbUse[i]->setChecked(rows[i].visible == 1);
    }
    return 0;
}

// Formats the camera rows on screen, not any loaded file, as room-file bytes and writes them to
// `path`.
int TFExpert::WriteConfigFile(const std::string& path) {
    WriteRoomFileBytes(path, FormatRoomFile(CameraRows()));
    return 0;
}

// Starts from a value-initialised table; each row takes its camera's texts as UTF-8 bytes and its
// boxes as 1 or 0, the encoding ReadConfigFile reads back.
NetworkCameraTable TFExpert::CameraRows() const {
    NetworkCameraTable rows{};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].address.Assign(Bytes(edAdrSvr[i]->text()));
        rows[i].alias.Assign(Bytes(edAliasSource[i]->text()));
        rows[i].multicast = cbMulticast[i]->isChecked() ? 1 : 0;
        rows[i].visible = cbUse[i]->isChecked() ? 1 : 0;
    }
    return rows;
}

bool TFExpert::CheckCameraTexts() {
    for (std::size_t i = 0; i < kNetworkCameraCount; ++i) {
        // Both the alias and the address must pass RoomTextAllowed; the first camera that fails is
        // reported by its 1-based number, and the check stops there.
        if (RoomTextAllowed(Bytes(edAliasSource[i]->text())) && RoomTextAllowed(Bytes(edAdrSvr[i]->text()))) continue;
        fMessage(QStringLiteral("Network camera %1: the alias and the address must be single words of at most %2 "
                                "characters, without spaces.")
                     .arg(i + 1)
                     .arg(kNetworkTextUsable));
        return false;
    }
    return true;
}

void TFExpert::fMessage(const QString& text) { ShowMessageBox(text); }

// The user must pick an existing file; the chooser opens in the room folder and lists .txt files.
QString TFExpert::fChoisirFichierSalle(const QString& folder) {
    QFileDialog dialog(this);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDirectory(folder);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    // Matched without regard to letter case.
    dialog.setNameFilter(QStringLiteral("Fichiers configuration salles (*.txt)"));
    // Cancel, or acceptance with no file, gives an empty string, which btnOpenConfigFileClick
    // treats as no choice.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

// Each call asks `rooms` afresh, so network availability and the current room are those of the
// moment the dialog opens; with no function set, a default ExpertRooms is used.
std::function<void(OvExpertBlock&)> ExpertDialogShower(QWidget* parent, std::function<ExpertRooms()> rooms) {
    return [parent, rooms = std::move(rooms)](OvExpertBlock& block) {
        TFExpert dialog(&block, rooms ? rooms() : ExpertRooms{}, parent);
        dialog.exec();
    };
}
