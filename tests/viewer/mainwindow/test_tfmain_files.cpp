// The main window's file commands on the offscreen platform: snapshots, "Save Image under...",
// opening pictures and documents, paging, browsing and deleting. The dialogs answer from the
// test; the image converter is ImageMagick's, or a stand-in named by OV_CONVERTER.
#include "tests/support/file_fixtures.h"
#include "tests/support/idle_capture.h"
#include "tests/support/test_application.h"
#include "tests/viewer/measure/fake_counter.h"

#include "include/ov/app_messages.h"
#include "platform/image/bmp_file.h"
#include "platform/image/image_file.h"
#include "platform/image/jpeg_file.h"
#include "platform/pdf/pdf_page_count.h"
#include "platform/qt/app_messages.h"
#include "platform/qt/termination_signals.h"
#include "viewer/files/file_names.h"
#include "viewer/files/image_list.h"
#include "viewer/files/pictures.h"
#include "viewer/mainwindow/TFMain.h"
#include "viewer/remote/MainThreadCall.h"
#include "viewer/settings/OvSettings.h"
#include "viewer/windows/TZoneImage.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace std::chrono_literals;
using Names = std::vector<std::string>;

// Readable failures: the texts as they are.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

const QString kOpenFailed = QStringLiteral("Impossible to load or modify the bitmap");
const QString kBrowseFailed = QStringLiteral("Impossible to load the image");

// Sets an environment variable for one test, or removes it.
struct EnvScope {
    std::string name;
    std::string old;
    bool had;
    EnvScope(const char* n, const char* value) : name(n) {
        const char* v = std::getenv(n);
        had = v != nullptr;
        if (had) old = v;
        if (value != nullptr)
            setenv(n, value, 1);
        else
            unsetenv(n);
    }
    ~EnvScope() {
        if (had)
            setenv(name.c_str(), old.c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

// The texts the on-screen label was given.
class RecordingLabel final : public OnScreenLabel {
public:
    explicit RecordingLabel(std::shared_ptr<QStringList> texts) : texts_(std::move(texts)) {}
    void Apparence(const QString&, std::uint32_t, std::uint32_t) override {}
    void Afficher(const QString& text) override { texts_->append(text); }
    void Placer() override {}
    void dismiss() override {}

private:
    std::shared_ptr<QStringList> texts_;
};

// Who asked the live sources to stop, and whether they run.
struct Stops {
    int network = 0;
    int capture = 0;
    bool networkPlaying = false;
    bool cameraRunning = false;
};

class WatchedNetwork final : public NetworkClient {
public:
    void SetCamera(int) override {}
    bool Playing() const override { return stops_->networkPlaying; }
    void SetSourceBitmap(TBitmap24&, std::uint8_t&) override {}
    explicit WatchedNetwork(std::shared_ptr<Stops> stops) : stops_(std::move(stops)) {}
    bool IsAvailable() const override { return false; }
    void Start() override {}
    void Stop() override {
        ++stops_->network;
        stops_->networkPlaying = false;
    }
    void CountProcessedFrame() override {}

private:
    std::shared_ptr<Stops> stops_;
};

class WatchedCapture final : public ovtest::IdleCapture {
public:
    explicit WatchedCapture(std::shared_ptr<Stops> stops) : stops_(std::move(stops)) {}
    std::int32_t stop() override {
        ++stops_->capture;
        stops_->cameraRunning = false;
        return 0;
    }
    bool isRunning() override { return stops_->cameraRunning; }

private:
    std::shared_ptr<Stops> stops_;
};

// The main window with its dialogs answered by the test.
class FilesWindow : public TFMain {
public:
    using TFMain::TFMain;

    QStringList errors;
    std::deque<QString> answers;  // paths the next file dialogs give; empty: cancelled
    QStringList dialogFolders, dialogFilters;
    QStringList questions;
    bool yes = true;
    std::function<void()> beforeAnswer;  // runs while the question is shown
    int beeps = 0;

protected:
    void fAfficherErreur(const QString& text) override { errors << text; }
    QString fDemanderFichierOuvert(const QString& folder, const QString& filter) override {
        return answer(folder, filter);
    }
    QString fDemanderFichierSauve(const QString& folder, const QString& filter) override {
        return answer(folder, filter);
    }
    bool fConfirmer(const QString& question) override {
        questions << question;
        if (beforeAnswer) beforeAnswer();
        return yes;
    }
    void fBip() override { ++beeps; }

private:
    QString answer(const QString& folder, const QString& filter) {
        dialogFolders << folder;
        dialogFilters << filter;
        if (answers.empty()) return {};
        QString path = answers.front();
        answers.pop_front();
        return path;
    }
};

QString q(const std::string& s) { return QString::fromStdString(s); }

// A smooth picture of the given size, written as a JPEG or bitmap file.
std::string WritePicture(const std::string& path, int width, int height, int shift = 0) {
    TBitmap24 picture;
    if (!picture.setSize(width, height)) return {};
    testfiles::FillRamps(picture);
    for (int y = 0; y < height; ++y)
        for (int i = 0; i < width * 3; ++i) picture.row(y)[i] = static_cast<std::uint8_t>(picture.row(y)[i] + shift);
    // The content by the extension in any letter case, whatever the loader makes of the name.
    std::string ext = ovfiles::ExtensionOf(path);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    const ovfiles::SavedFormat format =
        ext == ".bmp" || ext == ".dib" ? ovfiles::SavedFormat::Bitmap : ovfiles::SavedFormat::Jpeg;
    // SaveImageFile gives the file the format's extension; the test wants the name as asked.
    const std::string tmp = path + ".part";
    const auto saved = ovfiles::SaveImageFile(picture, tmp, format, ovfiles::AtomicFile::Existing::Replace);
    if (!saved.ok || std::rename(saved.path.c_str(), path.c_str()) != 0) return {};
    return path;
}

bool SameBytes(const TBitmap24& a, const TBitmap24& b) { return testfiles::MaxDifference(a, b) == 0; }

// The lower half of a page (the first rows in memory) has its colour, the upper half is white.
void ExpectPage(const TBitmap24& b, std::array<int, 3> bgr, const char* what) {
    ASSERT_EQ(b.width(), 400) << what;
    ASSERT_EQ(b.height(), 200) << what;
    const std::uint8_t* lower = b.row(b.height() / 4) + 3 * (b.width() / 2);
    const std::uint8_t* upper = b.row(b.height() * 3 / 4) + 3 * (b.width() / 2);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(lower[i], bgr[static_cast<std::size_t>(i)], 12) << what << ", byte " << i;
        EXPECT_NEAR(upper[i], 255, 12) << what << ", byte " << i;
    }
}

const std::vector<std::array<double, 3>> kRgbPages = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
constexpr std::array<int, 3> kRed = {0, 0, 255}, kGreen = {0, 255, 0}, kBlue = {255, 0, 0};

class MainFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ovtest::TestApplication();
        settings.files.firstLaunch = false;
        settings.display.showOnLabel = true;
        settings.images.namePrefix.Assign("im");
        Folders(dir.path);
    }

    void Folders(const std::string& folder) {
        settings.images.saveFolder.Assign(folder);
        settings.files.readFolder.Assign(folder);
        settings.files.writeFolder.Assign(folder);
    }

    FilesWindow& Make() {
        MainWindowCollaborators parts;
        parts.network = std::make_unique<WatchedNetwork>(stops);
        parts.capture = std::make_unique<WatchedCapture>(stops);
        window = std::make_unique<FilesWindow>(settings, clock, std::move(parts));
        window->setLabel(std::make_unique<RecordingLabel>(labels));
        // The start-up sequence runs, then each test starts idle with no source.
        QCoreApplication::processEvents();
        window->source.statusProg = 0;
        window->source.modeSource = 0;
        return *window;
    }

    // Shows a picture file as the still image.
    void Show(const std::string& path) {
        ASSERT_TRUE(window->fChargerFichier(path)) << path;
        ASSERT_EQ(window->source.modeSource, 1);
    }

    // The frame message as a command posts it: the still image is processed and painted again.
    void Reprocess() {
        platform::PostAppMessage(window.get(), ov::kMsgFrame);
        QCoreApplication::processEvents();
    }

    Names Listed() const {
        Names names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path))
            if (e.path().filename().string()[0] != '.') names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    testfiles::TempDir dir;
    TOvSettings settings{std::string()};
    FakeCounter clock;
    std::shared_ptr<QStringList> labels = std::make_shared<QStringList>();
    std::shared_ptr<Stops> stops = std::make_shared<Stops>();
    std::unique_ptr<FilesWindow> window;
};

}  // namespace

// ---------------------------------------------------------------- Snapshots

TEST_F(MainFiles, SnapshotIsNamedByPrefixAndTimeAndShownNextWhenSavedIntoTheReadFolder) {
    WritePicture(dir / "a.bmp", 64, 48);
    WritePicture(dir / "z.bmp", 64, 48);
    FilesWindow& w = Make();
    Show(dir / "a.bmp");

    for (const bool jpeg : {true, false}) {
        settings.images.jpegFormat = jpeg;
        // At the last picture: without the index put before the snapshot, the next step would
        // wrap to the first.
        w.files.imageIndex = 1;
        const std::string before = ovfiles::SnapshotStampNow();
        const int beeps = w.beeps;
        w.fEnregistrerImageClick(w.menus.smEnregistrerImage);
        const std::string after = ovfiles::SnapshotStampNow();
        EXPECT_EQ(w.beeps, beeps + 1);

        // One new file: "im" + yymmddhhnnss + the format's extension.
        std::string name;
        for (const auto& n : Listed())
            if (n.rfind("im", 0) == 0 && ovfiles::ExtensionOf(n) == (jpeg ? ".jpg" : ".bmp")) name = n;
        ASSERT_EQ(name.size(), 2u + 12u + 4u) << name;
        const std::string stamp = name.substr(2, 12);
        EXPECT_TRUE(stamp == before || stamp == after) << stamp;

        TBitmap24 back;
        if (jpeg) {
            ASSERT_TRUE(platform::ReadJpegFile(dir / name, back).ok);
            const int d = testfiles::MaxDifference(back, w.frame.sourceBitmap);
            EXPECT_GE(d, 0);
            EXPECT_LE(d, 8);
        } else {
            ASSERT_TRUE(platform::ReadBmpFile(dir / name, back).ok);
            EXPECT_TRUE(SameBytes(back, w.frame.sourceBitmap));
        }

        // Listed in the read folder, and the next-image step shows it.
        const auto it = std::find(w.files.imageList.begin(), w.files.imageList.end(), name);
        ASSERT_NE(it, w.files.imageList.end());
        w.fImageSuivanteClick();
        EXPECT_EQ(w.windowTitle(), q("Ovelio, " + name));
        EXPECT_EQ(w.files.imagePath, dir / name);
        std::remove((dir / name).c_str());
        w.fListeFichiers(dir.path, w.files.imageList);
    }
    EXPECT_TRUE(w.errors.isEmpty());
}

TEST_F(MainFiles, SnapshotsInOneSecondNeverReplaceEachOther) {
    WritePicture(dir / "a.bmp", 32, 24);
    FilesWindow& w = Make();
    Show(dir / "a.bmp");
    settings.images.jpegFormat = false;
    for (int i = 0; i < 3; ++i) w.fEnregistrerImageClick(nullptr);
    EXPECT_EQ(w.beeps, 3);
    Names snapshots;
    for (const auto& n : Listed())
        if (n.rfind("im", 0) == 0) snapshots.push_back(n);
    ASSERT_EQ(snapshots.size(), 3u);
    // Within one second the later ones take "_1", "_2" after the stamp.
    for (const auto& n : snapshots) {
        EXPECT_TRUE(n.size() == 18u || (n.size() == 20u && n[14] == '_')) << n;
    }
}

TEST_F(MainFiles, NamePrefixesAndFoldersThatCannotNameASnapshot) {
    WritePicture(dir / "a.bmp", 16, 16);
    testfiles::TempDir other;
    FilesWindow& w = Make();
    Show(dir / "a.bmp");
    settings.images.jpegFormat = false;

    // A dot in the prefix keeps the time stamp.
    settings.images.namePrefix.Assign("a.b");
    w.fEnregistrerImageClick(nullptr);
    bool found = false;
    for (const auto& n : Listed()) found = found || (n.rfind("a.b", 0) == 0 && n.size() == 3u + 12u + 4u);
    EXPECT_TRUE(found);

    // A prefix naming another folder, and no save folder at all: nothing is written anywhere.
    const Names before = Listed();
    const int beeps = w.beeps;
    settings.images.namePrefix.Assign("../x");
    w.fEnregistrerImageClick(nullptr);
    settings.images.namePrefix.Assign("im");
    settings.images.saveFolder.Assign("");
    w.fEnregistrerImageClick(nullptr);
    EXPECT_EQ(Listed(), before);
    EXPECT_EQ(w.beeps, beeps);
    EXPECT_TRUE(other.Names().empty());
    EXPECT_TRUE(w.errors.isEmpty());
    // Neither passes for saved: each says so on the label.
    EXPECT_EQ(labels->count(QStringLiteral("Image not saved")), 2);
}

TEST_F(MainFiles, RawPictureAgainstProcessedPictureAndTheRotation) {
    WritePicture(dir / "a.bmp", 40, 30);
    FilesWindow& w = Make();
    Show(dir / "a.bmp");
    settings.images.jpegFormat = false;
    const auto Snap = [&](const char* base, TBitmap24& back) {
        w.fSauverImage(dir / base, ovfiles::AtomicFile::Existing::Replace);
        ASSERT_TRUE(platform::ReadBmpFile(dir / (std::string(base) + ".bmp"), back).ok) << base;
    };

    // The negative, turned a quarter: the screen shows the processed frame turned.
    w.adjustments.inversion = 1;
    w.fConstruireTable();
    w.view.rotation = 1;
    Reprocess();
    ASSERT_EQ(w.frame.rotatedBitmap.width(), 30);
    ASSERT_EQ(w.frame.rotatedBitmap.height(), 40);

    settings.images.saveRawImage = false;
    TBitmap24 processed, raw, flat;
    Snap("processed", processed);
    EXPECT_TRUE(SameBytes(processed, w.frame.rotatedBitmap));

    // The raw picture as it came, unturned.
    settings.images.saveRawImage = true;
    Snap("raw", raw);
    EXPECT_TRUE(SameBytes(raw, w.frame.sourceBitmap));

    // Unturned, the processed picture is the display bitmap, the negative of the source.
    w.view.rotation = 0;
    Reprocess();
    settings.images.saveRawImage = false;
    Snap("flat", flat);
    ASSERT_EQ(flat.width(), 40);
    ASSERT_EQ(flat.height(), 30);
    for (int y = 0; y < 30; ++y)
        for (int i = 0; i < 120; ++i) ASSERT_EQ(flat.row(y)[i], 255 - w.frame.sourceBitmap.row(y)[i]) << y << " " << i;
    EXPECT_EQ(w.beeps, 3);
}

TEST_F(MainFiles, RawSnapshotOfTheCameraAndNoneWhileTheSourceBitmapIsBusy) {
    FilesWindow& w = Make();
    settings.images.jpegFormat = false;
    settings.images.saveRawImage = true;

    // A camera frame, position-encoded, bottom row first.
    TBitmap24 camera;
    ASSERT_TRUE(camera.setSize(21, 13));
    testfiles::FillPositions(camera);
    ASSERT_TRUE(w.frame.cameraBuffer.reserve(21, 13));
    ASSERT_TRUE(w.frame.cameraBuffer.tryWrite(camera.bits(), camera.byteCount(), 21, 13));
    w.source.modeSource = 2;
    const std::string saved = w.fSauverImage(dir / "cam", ovfiles::AtomicFile::Existing::Keep);
    EXPECT_EQ(saved, dir / "cam.bmp");
    TBitmap24 back;
    ASSERT_TRUE(platform::ReadBmpFile(dir / "cam.bmp", back).ok);
    EXPECT_TRUE(SameBytes(back, camera));

    // The network client is filling the source bitmap: no raw picture, no file, no beep.
    w.source.modeSource = 3;
    w.source.sourceBitmapBusy = 1;
    EXPECT_EQ(w.fSauverImage(dir / "busy", ovfiles::AtomicFile::Existing::Keep), "");
    EXPECT_FALSE(testfiles::Exists(dir / "busy.bmp"));
    EXPECT_EQ(w.beeps, 1);
    w.source.sourceBitmapBusy = 0;
}

TEST_F(MainFiles, PdfCopyFollowsEachSavedPicture) {
    WritePicture(dir / "a.bmp", 48, 32);
    FilesWindow& w = Make();
    ASSERT_TRUE(w.pdfAvailable) << "ImageMagick's convert must be installed (scripts/install.sh)";
    Show(dir / "a.bmp");
    settings.images.pdfCopy = true;
    for (const bool jpeg : {true, false}) {
        settings.images.jpegFormat = jpeg;
        const std::string base = jpeg ? "copy-jpeg" : "copy \"bmp\" -density";
        const std::string saved = w.fSauverImage(dir / base, ovfiles::AtomicFile::Existing::Keep);
        ASSERT_FALSE(saved.empty());
        EXPECT_EQ(platform::PdfPageCount(dir / (base + ".pdf")), 1) << base;
    }
    settings.images.pdfCopy = false;
    w.fSauverImage(dir / "nocopy", ovfiles::AtomicFile::Existing::Keep);
    EXPECT_TRUE(testfiles::Exists(dir / "nocopy.bmp"));
    EXPECT_FALSE(testfiles::Exists(dir / "nocopy.pdf"));
}

TEST_F(MainFiles, SaveUnderTakesTheFormatsExtensionAndAsksBeforeReplacing) {
    testfiles::TempDir chosen;
    WritePicture(dir / "a.bmp", 24, 16);
    FilesWindow& w = Make();
    Show(dir / "a.bmp");
    settings.images.jpegFormat = true;

    w.answers = {q(chosen / "note.png")};
    w.fSmSauverSousClick(w.menus.smSauverSous);
    EXPECT_EQ(w.dialogFilters.back(), QStringLiteral("Image Jpeg (*.jpg)"));
    EXPECT_EQ(w.dialogFolders.back(), q(dir.path));
    EXPECT_EQ(chosen.Names(), Names{"note.jpg"});
    EXPECT_EQ(settings.files.writeFolder.Str(), chosen.path);
    EXPECT_TRUE(w.questions.isEmpty());
    EXPECT_EQ(w.beeps, 1);
    const std::string first = testfiles::ReadBytes(chosen / "note.jpg");

    // Over the existing file: No leaves it, Yes replaces it.
    Show(WritePicture(dir / "b.bmp", 24, 16, 60));
    for (const bool yes : {false, true}) {
        w.yes = yes;
        w.answers = {q(chosen / "note.jpg")};
        w.fSmSauverSousClick(nullptr);
        ASSERT_EQ(w.questions.size(), yes ? 2 : 1);
        EXPECT_EQ(w.questions.back(), q("Voulez-vous remplacer l'image \n" + (chosen / "note.jpg") + " ?"));
        EXPECT_EQ(testfiles::ReadBytes(chosen / "note.jpg") == first, !yes);
    }
    EXPECT_EQ(w.beeps, 2);
    EXPECT_EQ(chosen.Names(), Names{"note.jpg"});
    EXPECT_TRUE(labels->isEmpty());

    // A name whose folder cannot be made: nothing written, and the label says so.
    w.answers = {q(dir / "a.bmp/note.jpg")};
    w.fSmSauverSousClick(nullptr);
    EXPECT_TRUE(testfiles::Exists(dir / "a.bmp"));
    EXPECT_EQ(w.beeps, 2);
    EXPECT_EQ(*labels, QStringList{QStringLiteral("Image not saved")});

    // Bitmap format, a cancelled dialog.
    settings.images.jpegFormat = false;
    w.answers = {QString()};
    w.fSmSauverSousClick(nullptr);
    EXPECT_EQ(w.dialogFilters.back(), QStringLiteral("Image Bitmap (*.bmp)"));
    EXPECT_EQ(chosen.Names(), Names{"note.jpg"});
    EXPECT_EQ(w.beeps, 2);
}

// ---------------------------------------------------------------- The still-image source

TEST_F(MainFiles, AStillImageIsProcessedAgainAfterEveryChange) {
    WritePicture(dir / "a.bmp", 50, 20);
    FilesWindow& w = Make();
    w.source.modeSource = 3;
    Show(dir / "a.bmp");
    EXPECT_EQ(stops->network, 1);  // the network source was stopped for it
    EXPECT_EQ(w.source.statusSource, 1);
    EXPECT_EQ(w.frame.frameWidth, 50);
    EXPECT_EQ(w.frame.frameHeight, 20);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Ovelio, a.bmp"));
    EXPECT_EQ(w.savedCaption, w.windowTitle());
    EXPECT_TRUE(w.menus.smEnregistrerImage->isEnabled());
    // Processed at once: raw mode with the identity table shows the picture as it is.
    EXPECT_TRUE(SameBytes(w.frame.displayBitmap, w.frame.sourceBitmap));

    TBitmap24 original;
    ASSERT_TRUE(original.assign(w.frame.sourceBitmap));
    w.adjustments.inversion = 1;
    w.fConstruireTable();
    Reprocess();
    EXPECT_EQ(w.frame.displayBitmap.row(3)[7], 255 - original.row(3)[7]);
    w.adjustments.iScenario = 4;
    Reprocess();
    w.adjustments.iScenario = 0;
    w.adjustments.inversion = 0;
    w.fConstruireTable();
    Reprocess();
    // Every frame starts again from the picture as loaded.
    EXPECT_TRUE(SameBytes(w.frame.displayBitmap, original));
    EXPECT_TRUE(SameBytes(w.frame.sourceBitmap, original));

    // The camera is stopped too before a picture takes its place; rotation and zoom start anew.
    w.source.modeSource = 2;
    w.source.statusSource = 2;
    w.view.rotation = 3;
    w.view.zoom = 4.0f;
    Show(dir / "a.bmp");
    EXPECT_EQ(stops->capture, 1);
    EXPECT_EQ(w.view.rotation, 0);
    EXPECT_EQ(w.view.zoom, 1.0f);
}

TEST_F(MainFiles, APictureOrAPageTakesTheWindowSizeOfTheCurrentMode) {
    WritePicture(dir / "a.bmp", 400, 300);
    WritePicture(dir / "b.bmp", 320, 260);
    FilesWindow& w = Make();
    w.view.modeWin = 0;  // the window fits the picture
    w.resize(700, 500);
    Show(dir / "a.bmp");
    EXPECT_EQ(w.zoneImage->size(), QSize(400, 300));
    Show(dir / "b.bmp");
    EXPECT_EQ(w.zoneImage->size(), QSize(320, 260));
}

// ---------------------------------------------------------------- Browsing

TEST_F(MainFiles, BrowsingFollowsTheSortedListAndWrapsAround) {
    WritePicture(dir / "b.jpg", 20, 10);
    WritePicture(dir / "A.bmp", 21, 10);
    WritePicture(dir / "c.JPG", 22, 10);
    testfiles::WriteBytes(dir / "notes.txt", "x");
    std::filesystem::create_directory(dir / "d.jpg");
    FilesWindow& w = Make();
    EXPECT_EQ(w.files.imageList, (Names{"A.bmp", "b.jpg", "c.JPG"}));
    EXPECT_EQ(w.files.imageIndex, -1);

    // From the start the previous step shows the last picture, the next one the first.
    w.fImagePrecedenteClick();
    EXPECT_EQ(w.files.imageIndex, 2);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Ovelio, c.JPG"));
    EXPECT_EQ(w.frame.frameWidth, 22);
    const struct {
        void (TFMain::*step)();
        int index;
        int width;
    } steps[] = {
        {&TFMain::fImageSuivanteClick, 0, 21}, {&TFMain::fImageSuivanteClick, 1, 20},
        {&TFMain::fPageSuivante, 2, 22},       {&TFMain::fPageSuivante, 0, 21},
        {&TFMain::fPagePrecedente, 2, 22},     {&TFMain::fImagePrecedenteClick, 1, 20},
    };
    for (const auto& s : steps) {
        (w.*s.step)();
        EXPECT_EQ(w.files.imageIndex, s.index);
        EXPECT_EQ(w.frame.frameWidth, s.width) << s.index;
        EXPECT_EQ(w.files.imagePath, dir / w.files.imageList[static_cast<std::size_t>(s.index)]);
    }
    EXPECT_TRUE(w.errors.isEmpty());

    // A listed picture gone from the disk: the step says so and the picture stays.
    std::remove((dir / "c.JPG").c_str());
    w.fImageSuivanteClick();
    EXPECT_EQ(w.errors, QStringList{kBrowseFailed});
    EXPECT_EQ(w.frame.frameWidth, 20);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Ovelio, b.jpg"));

    // An empty folder: nothing to show, nothing to report.
    testfiles::TempDir empty;
    settings.files.readFolder.Assign(empty.path);
    w.fListeFichiers(empty.path, w.files.imageList);
    w.errors.clear();
    w.fImageSuivanteClick();
    w.fImagePrecedenteClick();
    EXPECT_TRUE(w.errors.isEmpty());
    EXPECT_EQ(w.frame.frameWidth, 20);
}

TEST_F(MainFiles, ListedPicturesInAnyLetterCaseAreBrowsedAsPictures) {
    WritePicture(dir / "a.jpg", 20, 10);
    WritePicture(dir / "Photo.Jpg", 21, 10);
    WritePicture(dir / "scan.BMP", 22, 10);
    FilesWindow& w = Make();
    ASSERT_EQ(w.files.imageList, (Names{"a.jpg", "Photo.Jpg", "scan.BMP"}));
    // Space steps through all of them and wraps around; none turns to page mode.
    const struct {
        int index;
        int width;
        const char* caption;
    } steps[] = {{0, 20, "Ovelio, a.jpg"},
                 {1, 21, "Ovelio, Photo.Jpg"},
                 {2, 22, "Ovelio, scan.BMP"},
                 {0, 20, "Ovelio, a.jpg"},
                 {1, 21, "Ovelio, Photo.Jpg"}};
    for (const auto& s : steps) {
        w.fPageSuivante();
        EXPECT_FALSE(w.files.pdfPaging) << s.caption;
        EXPECT_EQ(w.files.imageIndex, s.index);
        EXPECT_EQ(w.frame.frameWidth, s.width) << s.caption;
        EXPECT_EQ(w.windowTitle(), QString::fromUtf8(s.caption));
        EXPECT_EQ(w.files.imagePath, dir / w.files.imageList[static_cast<std::size_t>(s.index)]);
    }
    EXPECT_TRUE(w.errors.isEmpty());
}

TEST_F(MainFiles, OpeningAPictureMakesItsFolderTheReadFolder) {
    testfiles::TempDir other;
    WritePicture(other / "x.bmp", 30, 12);
    WritePicture(other / "y.jpg", 31, 12);
    FilesWindow& w = Make();
    w.files.pdfPaging = true;
    w.answers = {q(other / "y.jpg")};
    w.fChargerImage(w.menus.smOuvrirImage);
    EXPECT_EQ(w.dialogFolders.back(), q(dir.path));
    EXPECT_EQ(w.dialogFilters.back(), QStringLiteral("Fichier image (*.jpg *.jpeg *.bmp *.dib)"));
    EXPECT_EQ(settings.files.readFolder.Str(), other.path);
    EXPECT_EQ(w.files.imageList, (Names{"x.bmp", "y.jpg"}));
    EXPECT_EQ(w.files.imageIndex, 1);
    EXPECT_FALSE(w.files.pdfPaging);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Ovelio, y.jpg"));
    EXPECT_EQ(w.frame.frameWidth, 31);
    w.fImageSuivanteClick();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Ovelio, x.bmp"));

    // Cancelled: nothing changes, nothing is reported.
    w.answers = {QString()};
    w.fChargerImage(nullptr);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Ovelio, x.bmp"));
    EXPECT_TRUE(w.errors.isEmpty());
}

TEST_F(MainFiles, CorruptAndHostileFilesAreRefusedWithTheMessage) {
    const std::string goodJpeg = testfiles::ReadBytes(WritePicture(dir / "good.jpg", 32, 32));
    std::string huge = testfiles::BmpHeaders(100000, 100, 24, 0, 40, 0);
    huge += std::string(300, '\x7f');
    std::string negative = testfiles::BmpHeaders(-40, 20, 24, 0, 40, 0);
    negative += std::string(40 * 20 * 3, '\x7f');
    std::string tall = testfiles::BmpHeaders(10, -100000, 24, 0, 40, 0);
    tall += std::string(300, '\x7f');
    std::string shortBmp = testfiles::BmpHeaders(64, 64, 24, 0, 40, 0);
    shortBmp += std::string(100, '\x7f');
    const struct {
        std::string name;
        std::string bytes;
    } refused[] = {
        {"truncated.jpg", goodJpeg.substr(0, goodJpeg.size() / 2)},
        {"corrupt.jpg", goodJpeg.substr(0, 20) + std::string(goodJpeg.size() - 20, '\x55')},
        {"empty.jpg", ""},
        {"bitmap-as.jpg", shortBmp},
        {"huge.bmp", huge},
        {"negative.bmp", negative},
        {"tall.bmp", tall},
        {"short.bmp", shortBmp},
        {"text", "not a picture nor a document"},
        {"-density", "%PDF-1.4\nno document here\n"},
    };
    FilesWindow& w = Make();
    Show(dir / "good.jpg");
    TBitmap24 shownBefore;
    ASSERT_TRUE(shownBefore.assign(w.frame.sourceBitmap));
    for (const auto& r : refused) {
        testfiles::WriteBytes(dir / r.name, r.bytes);
        w.errors.clear();
        w.answers = {q(dir / r.name)};
        w.fChargerImage(nullptr);
        EXPECT_EQ(w.errors, QStringList{kOpenFailed}) << r.name;
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Ovelio, good.jpg")) << r.name;
        EXPECT_TRUE(SameBytes(w.frame.sourceBitmap, shownBefore)) << r.name;
        EXPECT_EQ(w.frame.frameWidth, 32) << r.name;
    }

    // Names that would mean something to a shell or to the converter are only names.
    testfiles::WriteBytes(dir / "it's \"q\" -x.jpg", goodJpeg);
    testfiles::WriteBytes(dir / "-density", testfiles::MakePdf({{0, 1, 0}}));
    const struct {
        std::string name;
        QString caption;
    } accepted[] = {
        {"it's \"q\" -x.jpg", QStringLiteral("Ovelio, it's \"q\" -x.jpg")},
        {"-density", QStringLiteral("Ovelio, -density.bmp")},
    };
    for (const auto& a : accepted) {
        w.errors.clear();
        w.answers = {q(dir / a.name)};
        w.fChargerImage(nullptr);
        EXPECT_TRUE(w.errors.isEmpty()) << a.name << ": " << w.errors.join(' ').toStdString();
        EXPECT_EQ(w.windowTitle(), a.caption);
    }
    ExpectPage(w.frame.sourceBitmap, kGreen, "-density");
}

// ---------------------------------------------------------------- Documents

TEST_F(MainFiles, AThreePageDocumentIsPagedToBothEnds) {
    testfiles::WriteBytes(dir / "My report.pdf", testfiles::MakePdf(kRgbPages));
    FilesWindow& w = Make();
    ASSERT_TRUE(w.pdfAvailable);
    ASSERT_TRUE(w.menus.smOuvrirPDF->isEnabled());
    w.source.modeSource = 3;
    w.answers = {q(dir / "My report.pdf")};
    w.fSmOuvrirPDF(w.menus.smOuvrirPDF);
    EXPECT_EQ(w.dialogFilters.back(), QString());
    EXPECT_GE(stops->network, 1);
    EXPECT_TRUE(w.files.pdfPaging);
    EXPECT_EQ(w.files.pdfPageCount, 3);
    EXPECT_EQ(w.files.pdfPage, 0);
    EXPECT_EQ(*labels, QStringList{QStringLiteral("page 1/3")});
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Ovelio, My_report.pdf.bmp"));
    EXPECT_EQ(w.savedCaption, w.windowTitle());
    EXPECT_EQ(w.source.modeSource, 1);
    ExpectPage(w.frame.sourceBitmap, kRed, "page 1");
    // Processed and shown at once.
    EXPECT_TRUE(SameBytes(w.frame.displayBitmap, w.frame.sourceBitmap));

    const struct {
        void (TFMain::*turn)();
        int page;
        std::array<int, 3> colour;
        const char* label;  // nullptr: nothing new is shown
    } turns[] = {
        {&TFMain::fPageSuivante, 1, kGreen, "page 2/3"},   {&TFMain::fPageSuivante, 2, kBlue, "page 3/3"},
        {&TFMain::fPageSuivante, 2, kBlue, nullptr},  // past the end
        {&TFMain::fPagePrecedente, 1, kGreen, "page 2/3"}, {&TFMain::fPagePrecedente, 0, kRed, "page 1/3"},
        {&TFMain::fPagePrecedente, 0, kRed, nullptr},  // before the first
    };
    for (const auto& t : turns) {
        const qsizetype shownLabels = labels->size();
        (w.*t.turn)();
        EXPECT_EQ(w.files.pdfPage, t.page);
        if (t.label != nullptr) {
            ASSERT_EQ(labels->size(), shownLabels + 1);
            EXPECT_EQ(labels->back(), QString::fromUtf8(t.label));
        } else {
            EXPECT_EQ(labels->size(), shownLabels);
        }
        ExpectPage(w.frame.sourceBitmap, t.colour, t.label != nullptr ? t.label : "unchanged");
    }
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Ovelio, My_report.pdf.bmp"));

    // A page on screen is no picture to delete.
    w.fSmSupprimerImageClick(w.menus.smSupprimerImage);
    EXPECT_TRUE(w.questions.isEmpty());
    EXPECT_TRUE(testfiles::Exists(dir / "My report.pdf"));

    // Opening a picture through the dialog ends the paging: the keys browse pictures again.
    WritePicture(dir / "p.bmp", 10, 10);
    w.answers = {q(dir / "p.bmp")};
    w.fChargerImage(nullptr);
    EXPECT_FALSE(w.files.pdfPaging);
    w.fPageSuivante();
    EXPECT_EQ(w.files.pdfPage, 0);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Ovelio, p.bmp"));  // the list's only picture
    EXPECT_TRUE(w.errors.isEmpty());
}

TEST_F(MainFiles, AnUnreadableDocumentShowsNothingAndTheWindowGoesOn) {
    testfiles::WriteBytes(dir / "broken.pdf", "%PDF-1.4\nthis is not a document at all\n");
    WritePicture(dir / "a.bmp", 12, 12);
    FilesWindow& w = Make();
    Show(dir / "a.bmp");
    w.answers = {q(dir / "broken.pdf")};
    w.fSmOuvrirPDF(nullptr);
    EXPECT_EQ(w.files.pdfPageCount, 0);
    EXPECT_TRUE(labels->isEmpty());  // no page count, no page number
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Ovelio, a.bmp"));
    EXPECT_EQ(w.frame.frameWidth, 12);
    // Space and Backspace run no converter and show nothing.
    w.fPageSuivante();
    w.fPagePrecedente();
    EXPECT_EQ(w.files.pdfPage, 0);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Ovelio, a.bmp"));
    EXPECT_TRUE(w.errors.isEmpty());

    // Cancelling the dialog shows nothing new either.
    w.answers = {QString()};
    w.fSmOuvrirPDF(nullptr);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Ovelio, a.bmp"));

    // The window still works.
    Show(WritePicture(dir / "b.bmp", 14, 14));
    EXPECT_EQ(w.frame.frameWidth, 14);
}

TEST_F(MainFiles, AConverterThatHangsIsCutShortAndTheWindowGoesOn) {
    testfiles::TempDir tools;
    testfiles::WriteScript(tools / "hang", "exec sleep 30\n");
    const std::string program = tools / "hang";
    EnvScope named("OV_CONVERTER", program.c_str());
    EnvScope limit("OV_CONVERTER_TIME_LIMIT_MS", "300");
    testfiles::WriteBytes(dir / "doc.pdf", testfiles::MakePdf(kRgbPages));
    WritePicture(dir / "a.bmp", 12, 12);
    FilesWindow& w = Make();
    EXPECT_EQ(w.files.converter.program, program);
    Show(dir / "a.bmp");

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(w.fOuvrirDocument(dir / "doc.pdf"));
    w.fPageSuivante();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    // The page count comes from the document itself; the pages never came.
    EXPECT_EQ(*labels, (QStringList{QStringLiteral("page 1/3"), QStringLiteral("page 2/3")}));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Ovelio, a.bmp"));
    EXPECT_EQ(w.frame.frameWidth, 12);

    // Frames are processed and pictures shown as before.
    w.adjustments.inversion = 1;
    w.fConstruireTable();
    Reprocess();
    EXPECT_EQ(w.frame.displayBitmap.row(0)[0], 255 - w.frame.sourceBitmap.row(0)[0]);
    Show(WritePicture(dir / "b.bmp", 14, 14));
    EXPECT_EQ(w.frame.frameWidth, 14);
}

TEST_F(MainFiles, ADocumentRefusedFromItsFirstBytesIsNotCounted) {
    // The page count would read a document behind a line of junk; the converter is not given it.
    testfiles::WriteBytes(dir / "junk.pdf", "junk\n" + testfiles::MakePdf(kRgbPages));
    ASSERT_EQ(platform::PdfPageCount(dir / "junk.pdf"), 3);
    FilesWindow& w = Make();
    EXPECT_FALSE(w.fOuvrirDocument(dir / "junk.pdf"));
    EXPECT_EQ(w.files.pdfPageCount, 0);
    EXPECT_TRUE(labels->isEmpty());
}

TEST_F(MainFiles, AWaitForADocumentEndsWhenTheWindowClosesOrTheProgramIsAskedToEnd) {
    testfiles::TempDir tools;
    // Answers the probe; on any other run marks that it started, leaves a helper that would
    // write a second later, and hangs.
    testfiles::WriteScript(tools / "hang", "[ \"$1\" = -version ] && exit 0\n"
                                           ": > \"$OV_TEST_STARTED\"\n"
                                           "( sleep 1; : > \"$OV_TEST_LATE\" ) &\n"
                                           "exec sleep 60\n");
    const std::string program = tools / "hang";
    EnvScope named("OV_CONVERTER", program.c_str());
    EnvScope limit("OV_CONVERTER_TIME_LIMIT_MS", nullptr);  // the full twenty seconds
    const std::string startedMarker = tools / "started", lateMarker = tools / "late";
    EnvScope started("OV_TEST_STARTED", startedMarker.c_str());
    EnvScope late("OV_TEST_LATE", lateMarker.c_str());
    testfiles::WriteBytes(dir / "doc.pdf", testfiles::MakePdf(kRgbPages));
    // A terabyte that begins like a document (sparse): its count lasts the whole limit.
    testfiles::WriteBytes(dir / "endless.pdf", "%PDF-1.4\n");
    std::filesystem::resize_file(dir / "endless.pdf", std::uintmax_t{1} << 40);
    WritePicture(dir / "a.bmp", 12, 12);
    FilesWindow& w = Make();
    ASSERT_EQ(w.files.converter.timeLimit, 20000ms);
    w.show();
    Show(dir / "a.bmp");
    platform::TerminationSignals termination;
    ASSERT_TRUE(termination.installed());
    w.endRequested = [&termination] { return termination.requested(); };

    enum class Ask { Close, Signal };
    const struct {
        const char* document;
        bool paging;  // the next page of the open document rather than its opening
        Ask ask;
    } cases[] = {
        {"endless.pdf", false, Ask::Close},  {"doc.pdf", false, Ask::Close}, {"doc.pdf", true, Ask::Close},
        {"endless.pdf", false, Ask::Signal}, {"doc.pdf", true, Ask::Signal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.document) + (c.paging ? ", next page" : "") +
                     (c.ask == Ask::Close ? ", window closed" : ", SIGTERM"));
        std::remove(startedMarker.c_str());
        std::remove(lateMarker.c_str());
        w.files.pdfPath = dir / c.document;
        w.files.pdfPaging = true;
        w.files.pdfPageCount = 3;
        w.files.pdfPage = 0;
        // What the user types meanwhile starts nothing: a second page would wait again.
        QTimer::singleShot(100, &w, [&w] {
            QCoreApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier));
        });
        std::thread signaller;
        if (c.ask == Ask::Close)
            QTimer::singleShot(400, &w, [&w] { w.close(); });
        else
            signaller = std::thread([] {
                std::this_thread::sleep_for(400ms);
                ::kill(::getpid(), SIGTERM);
            });
        const auto start = std::chrono::steady_clock::now();
        if (c.paging)
            w.fPageSuivante();
        else
            w.fOuvrirDocument(dir / c.document);
        const auto took = std::chrono::steady_clock::now() - start;
        if (signaller.joinable()) signaller.join();
        EXPECT_LT(took, 10s) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
        EXPECT_EQ(w.files.pdfPage, c.paging ? 1 : 0);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Ovelio, a.bmp"));
        if (std::string(c.document) == "endless.pdf") {
            EXPECT_FALSE(testfiles::Exists(startedMarker)) << "a converter ran after the end was asked";
        }
        std::this_thread::sleep_for(1500ms);
        EXPECT_FALSE(testfiles::Exists(lateMarker)) << "the converter's helper outlived the wait";
        w.show();
        QCoreApplication::processEvents();
    }
}

TEST_F(MainFiles, APictureOrPageStopsTheRunningSourceThroughItsOwnStop) {
    testfiles::WriteBytes(dir / "broken.jpg", std::string("\xFF\xD8\xFF\xE0", 4) + "no picture here");
    testfiles::WriteBytes(dir / "broken.pdf", "%PDF-1.4\nno document here\n");
    FilesWindow& w = Make();
    const std::function<void()> paths[] = {
        [&w, this] { w.remoteDisplay(q(dir / "broken.jpg")); },  // the loader, as the remote "display" calls it
        [&w, this] {                                             // the open-picture dialog
            w.answers = {q(dir / "broken.jpg")};
            w.fChargerImage(nullptr);
        },
        [&w, this] {  // the document dialog
            w.answers = {q(dir / "broken.pdf")};
            w.fSmOuvrirPDF(nullptr);
        },
        [&w, this] { w.fOuvrirDocument(dir / "broken.pdf"); },  // the document opener
        [&w, this] {                                            // the page display
            w.files.pdfPath = dir / "broken.pdf";
            w.files.pdfPage = 1;
            w.fAfficherPage();
        },
        [&w] {  // browsing
            w.files.imageList = {"broken.jpg"};
            w.files.imageIndex = -1;
            w.fImageSuivanteClick();
        },
    };
    const struct {
        int kind;
        QString label;
    } sources[] = {{3, QStringLiteral("Disconnection")}, {2, QStringLiteral("Deactivate the camera")}};
    for (const auto& source : sources) {
        for (std::size_t i = 0; i < std::size(paths); ++i) {
            SCOPED_TRACE("source " + std::to_string(source.kind) + ", path " + std::to_string(i));
            w.source.modeSource = static_cast<std::uint8_t>(source.kind);
            w.source.statusSource = 2;
            stops->networkPlaying = source.kind == 3;
            stops->cameraRunning = source.kind == 2;
            w.setWindowTitle(QStringLiteral("Ovelio, camera  | "));
            w.menus.smCamera->setText(QStringLiteral("Deactivate the camera"));
            labels->clear();
            paths[i]();
            EXPECT_FALSE(stops->networkPlaying || stops->cameraRunning);
            EXPECT_EQ(w.source.statusSource, 1);
            EXPECT_EQ(w.source.modeSource, source.kind);  // a stop keeps the kind
            EXPECT_EQ(w.windowTitle(), QStringLiteral("Ovelio, video source stopped"));
            ASSERT_FALSE(labels->isEmpty());
            EXPECT_EQ(labels->front(), source.label);
            EXPECT_EQ(w.menus.smCamera->text(), QStringLiteral("Activate the camera"));
        }
    }
}

TEST_F(MainFiles, WithoutAConverterDocumentsAreNotOffered) {
    EnvScope named("OV_CONVERTER", (dir / "no-such-program").c_str());
    FilesWindow& w = Make();
    EXPECT_FALSE(w.pdfAvailable);
    EXPECT_FALSE(w.menus.smOuvrirPDF->isEnabled());
    testfiles::WriteBytes(dir / "doc.pdf", testfiles::MakePdf(kRgbPages));
    EXPECT_FALSE(w.fChargerFichier(dir / "doc.pdf"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Ovelio"));
}

TEST_F(MainFiles, APictureThatLooksEndlessIsRefusedOnEveryPath) {
    // A picture's first bytes, then zeros (sparse) that a decoder would read to their end looking
    // for the next marker: a terabyte, refused from its size, and the largest file still read as a
    // picture, whose read lasts most of a second and is cut at the time limit.
    testfiles::WriteSparse(dir / "endless.jpg", testfiles::JfifHead(), std::uintmax_t{1} << 40);
    testfiles::WriteSparse(dir / "largest.jpg", testfiles::JfifHead(), platform::kMaxPictureFileBytes);
    WritePicture(dir / "a.bmp", 12, 12);
    EnvScope limit("OV_CONVERTER_TIME_LIMIT_MS", "100");
    FilesWindow& w = Make();
    const struct {
        const char* name;
        const char* said;  // the reason written to the error output
    } files[] = {
        {"endless.jpg", "far larger than any picture we show"},
        {"largest.jpg", "not read within 100 ms"},
    };
    const struct {
        const char* path;
        std::function<bool(const std::string& name)> open;
        QStringList errors;
    } paths[] = {
        {"the remote display", [&w, this](const std::string& name) { return w.fChargerFichier(dir / name); }, {}},
        {"Open Image",
         [&w, this](const std::string& name) {
             w.answers = {q(dir / name)};
             w.fChargerImage(nullptr);
             return w.errors.isEmpty();
         },
         {kOpenFailed}},
        {"browsing",
         [&w, this](const std::string& name) {
             w.fListeFichiers(dir.path, w.files.imageList);
             w.files.imageIndex = ovfiles::IndexOfName(w.files.imageList, name) - 1;
             w.fImageSuivanteClick();
             return w.errors.isEmpty();
         },
         {kBrowseFailed}},
    };
    for (const auto& f : files) {
        for (const auto& p : paths) {
            SCOPED_TRACE(std::string(p.path) + ", " + f.name);
            Show(dir / "a.bmp");
            w.errors.clear();
            testing::internal::CaptureStderr();
            EXPECT_FALSE(p.open(f.name));
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_EQ(w.errors, p.errors);
            EXPECT_EQ(w.windowTitle(), QStringLiteral("Ovelio, a.bmp"));
            EXPECT_EQ(w.frame.frameWidth, 12);
            EXPECT_NE(said.find(dir / f.name + ": " + f.said), std::string::npos) << said;
        }
    }
}

// ---------------------------------------------------------------- Commands during a wait

TEST_F(MainFiles, ACommandHandedOverDuringAWaitRunsAfterItAndOneDocumentIsShown) {
    // Pages come from a stand-in converter, one colour each; page 1 of a.pdf takes a second.
    testfiles::TempDir tools;
    testfiles::WriteScript(tools / "pages", testfiles::PagesStandIn());
    const std::string program = tools / "pages", log = tools / "log";
    EnvScope named("OV_CONVERTER", program.c_str());
    EnvScope logged("OV_TEST_LOG", log.c_str());
    // Longer than any wait here: each one ends once the command has been handed over.
    EnvScope limit("OV_CONVERTER_TIME_LIMIT_MS", "20000");
    const std::array<std::array<int, 3>, 3> colours = {kRed, kGreen, kBlue};
    const auto writePages = [this](const std::string& document, const std::vector<std::array<double, 3>>& pages,
                                   std::size_t firstColour, const std::array<std::array<int, 3>, 3>& bgr) {
        testfiles::WriteBytes(dir / document, testfiles::MakePdf(pages));
        for (std::size_t n = 0; n < pages.size(); ++n) {
            const auto& c = bgr[(firstColour + n) % bgr.size()];
            testfiles::WriteBytes(
                dir / (document + "." + std::to_string(n) + ".bmp"),
                testfiles::ColourBitmapFile(400, 200, static_cast<std::uint8_t>(c[0]), static_cast<std::uint8_t>(c[1]),
                                            static_cast<std::uint8_t>(c[2])));
        }
    };
    writePages("a.pdf", kRgbPages, 0, colours);               // red, green, blue
    writePages("b.pdf", {{0, 0, 1}, {1, 0, 0}}, 2, colours);  // blue, red
    testfiles::WriteSparse(dir / "endless.pdf", "%PDF-1.4\n", std::uintmax_t{1} << 40);
    testfiles::WriteBytes(dir / "p.bmp", testfiles::ColourBitmapFile(400, 200, 0, 255, 255));  // yellow
    FilesWindow& w = Make();

    enum class Wait { NextPage, EndlessOpening };
    const struct {
        const char* what;
        Wait wait;
        const char* displayed;
        QString caption;
        const char* label;  // the last one shown; nullptr: none
        int page, count;
        std::array<int, 3> colour;
    } cases[] = {
        {"another document during a page", Wait::NextPage, "b.pdf", QStringLiteral("Ovelio, b.pdf.bmp"), "page 1/2", 0,
         2, kBlue},
        {"the same document during a page", Wait::NextPage, "a.pdf", QStringLiteral("Ovelio, a.pdf.bmp"), "page 1/3", 0,
         3, kRed},
        {"a picture during a page",
         Wait::NextPage,
         "p.bmp",
         QStringLiteral("Ovelio, p.bmp"),
         "page 2/3",
         1,
         3,
         {0, 255, 255}},
        {"a document during an endless one", Wait::EndlessOpening, "b.pdf", QStringLiteral("Ovelio, b.pdf.bmp"),
         "page 1/2", 0, 2, kBlue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(w.fOuvrirDocument(dir / "a.pdf"));
        labels->clear();
        std::remove(log.c_str());
        // The page's converter holds until it is told; the endless document is counted until the
        // program is asked to end.
        testfiles::WriteBytes(dir / "a.pdf.1.hold", "");
        MainThreadCall mainThread;
        std::atomic<bool> handedOver{false}, ran{false}, answered{false};
        if (c.wait == Wait::EndlessOpening)
            w.endRequested = [&handedOver] {
                if (!handedOver) return false;
                // What was handed over reaches the wait before it ends.
                QCoreApplication::sendPostedEvents();
                return true;
            };
        // The command comes from the remote-command thread once the converter has started, or
        // while the endless document is being counted.
        std::thread remote([&] {
            for (int i = 0; i < 200 && c.wait == Wait::NextPage && testfiles::ReadBytes(log).empty(); ++i)
                std::this_thread::sleep_for(10ms);
            const std::string displayed = dir / c.displayed;
            mainThread.call([&w, &ran, displayed] {
                ran = true;
                w.remoteDisplay(q(displayed));
                return std::string("ok");
            });
            answered = true;
        });
        // The wait ends only once the command is handed over, however late its thread.
        std::thread release([&] {
            for (int i = 0; i < 2000 && mainThread.waiting() == 0 && !answered; ++i) std::this_thread::sleep_for(10ms);
            handedOver = mainThread.waiting() > 0;
            std::remove((dir / "a.pdf.1.hold").c_str());
        });
        if (c.wait == Wait::NextPage)
            w.fPageSuivante();
        else
            w.fOuvrirDocument(dir / "endless.pdf");
        w.endRequested = nullptr;
        release.join();
        EXPECT_TRUE(handedOver) << "the wait ended before the command was handed over";
        EXPECT_FALSE(ran) << "the command ran inside the wait";
        for (int i = 0; i < 1000 && !answered; ++i) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(10ms);
        }
        EXPECT_TRUE(answered);
        mainThread.close();  // the remote thread comes back whatever happened
        remote.join();
        ASSERT_TRUE(answered);
        QCoreApplication::processEvents();

        EXPECT_EQ(w.windowTitle(), c.caption);
        ASSERT_FALSE(labels->isEmpty());
        EXPECT_EQ(labels->back(), QString::fromUtf8(c.label));
        EXPECT_EQ(w.files.pdfPage, c.page);
        EXPECT_EQ(w.files.pdfPageCount, c.count);
        ASSERT_EQ(w.frame.sourceBitmap.width(), 400);
        ASSERT_EQ(w.frame.sourceBitmap.height(), 200);
        const std::uint8_t* middle = w.frame.sourceBitmap.row(100) + 3 * 200;
        EXPECT_EQ((std::array<int, 3>{middle[0], middle[1], middle[2]}), c.colour);
        EXPECT_TRUE(SameBytes(w.frame.displayBitmap, w.frame.sourceBitmap));
    }
}

// ---------------------------------------------------------------- Deleting

TEST_F(MainFiles, DeleteAsksFirstThenShowsTheFollowingPicture) {
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) WritePicture(dir / name, 10, 10);
    FilesWindow& w = Make();
    w.fImageSuivanteClick();
    w.fImageSuivanteClick();  // b.bmp
    ASSERT_EQ(w.windowTitle(), QStringLiteral("Ovelio, b.bmp"));

    w.yes = false;
    w.fSmSupprimerImageClick(w.menus.smSupprimerImage);
    EXPECT_EQ(w.questions, QStringList{q("Voulez-vous effacer l'image \n" + (dir / "b.bmp") + " ?")});
    EXPECT_TRUE(testfiles::Exists(dir / "b.bmp"));
    EXPECT_EQ(w.files.imageList.size(), 3u);

    w.yes = true;
    const struct {
        const char* gone;
        QString caption;
        int index;
        Names left;
    } deletions[] = {
        {"b.bmp", QStringLiteral("Ovelio, c.bmp"), 1, {"a.bmp", "c.bmp"}},  // the one that followed
        {"c.bmp", QStringLiteral("Ovelio, a.bmp"), 0, {"a.bmp"}},           // the last: the one before
        {"a.bmp", QStringLiteral("Ovelio "), -1, {}},                       // the only one: black
    };
    for (const auto& d : deletions) {
        w.fSmSupprimerImageClick(nullptr);
        EXPECT_FALSE(testfiles::Exists(dir / d.gone)) << d.gone;
        EXPECT_EQ(w.windowTitle(), d.caption);
        EXPECT_EQ(w.files.imageIndex, d.index);
        EXPECT_EQ(w.files.imageList, d.left);
    }
    EXPECT_EQ(w.files.imagePath, "");
    EXPECT_EQ(w.frame.frameWidth, 720);
    EXPECT_EQ(w.frame.displayBitmap.row(100)[100], 0);
    EXPECT_TRUE(w.errors.isEmpty());

    // Nothing shown from a file: nothing to delete, nothing asked.
    const qsizetype asked = w.questions.size();
    w.fSmSupprimerImageClick(nullptr);
    EXPECT_EQ(w.questions.size(), asked);
}

TEST_F(MainFiles, DeleteOnlyThePictureOnScreenAndReportAFailure) {
    for (const char* name : {"a.bmp", "b.bmp"}) WritePicture(dir / name, 10, 10);
    FilesWindow& w = Make();
    w.fImageSuivanteClick();  // a.bmp

    // The camera took over: its frame is not the file.
    w.source.modeSource = 2;
    w.fSmSupprimerImageClick(nullptr);
    EXPECT_TRUE(w.questions.isEmpty());
    EXPECT_TRUE(testfiles::Exists(dir / "a.bmp"));

    // The file goes while the question is shown: the deletion fails and says so.
    w.source.modeSource = 1;
    w.beforeAnswer = [&] { std::remove((dir / "a.bmp").c_str()); };
    w.fSmSupprimerImageClick(nullptr);
    EXPECT_EQ(w.errors, QStringList{q("Impossible d'effacer l'image \n" + (dir / "a.bmp"))});
    EXPECT_EQ(w.files.imageList, (Names{"a.bmp", "b.bmp"}));
    EXPECT_EQ(w.files.imageIndex, 0);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Ovelio, a.bmp"));
}
