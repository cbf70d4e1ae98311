// Snapshots end to end: the built program, started on an X server of its own from a program
// folder without settings (a first launch), shows a picture and saves it through the remote
// commands as a peer on 127.0.0.1 would. The snapshot must be on disk in the folder Ovelio of the
// user's Documents folder, in ~/Ovelio when that cannot be made; a snapshot that cannot be written
// is answered "fail" and told on the screen.
#include "tests/support/closed_port.h"
#include "tests/support/file_fixtures.h"
#include "tests/support/program_run.h"
#include "tests/support/remote_client.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using programrun::FindWindows;
using programrun::Spawn;
using programrun::WaitExit;
using programrun::WindowNameBecomes;

// The snapshots (im....jpg, not empty) of a folder.
std::vector<fs::path> Snapshots(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("im", 0) == 0 && entry.path().extension() == ".jpg" && entry.file_size(ignored) > 0)
            found.push_back(entry.path());
    }
    return found;
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SnapshotsProgram : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(xserver.start()); }
    void TearDown() override { End(); }

    // A new program folder and home, the program folder holding only the program and a room
    // whose camera nobody serves (its source stops at once, and the program waits for commands).
    void MakeRoot() {
        End();
        root = programrun::MakeProgramRoot("/tmp/ov-snapshots-XXXXXX", OV_PROGRAM_DIR);
        ASSERT_FALSE(root.empty());
        folder = root / "program";
        home = root / "home";
        fs::create_directories(folder / "durozi");
        std::ofstream(folder / "durozi" / "Salle.txt", std::ios::binary)
            << "board 127.0.0.1:" << ovtest::ClosedPort() << " 0 1\r\n";
    }

    // The desktop's setting of the Documents folder, as user-dirs.dirs spells it.
    void NameDocuments(const std::string& value) {
        fs::create_directories(home / ".config");
        std::ofstream(home / ".config" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"" << value << "\"\n";
    }

    // Starts the program and waits until its remote commands answer.
    void Launch() {
        port = std::to_string(ovtest::ClosedPort());
        ASSERT_NE(port, "0");
        const std::vector<std::string> env{"HOME=" + home.string(),
                                           "XDG_RUNTIME_DIR=" + root.string(),
                                           "XDG_CONFIG_HOME=" + (home / ".config").string(),
                                           "LSAN_OPTIONS=suppressions=" + (root / "lsan.supp").string(),
                                           "DISPLAY=" + xserver.display(),
                                           "QT_QPA_PLATFORM=xcb",
                                           "LC_ALL=C.UTF-8",
                                           "OV_REMOTE_INTERFACE=127.0.0.1",
                                           "OV_SHARED_FRAME_NAME=ov-snapshots-test-" + std::to_string(getpid()),
                                           "OV_REGISTRY_FILE=" + (root / "registry.reg").string()};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, (root / "errors.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        program = Spawn({(folder / "OvelioDurozi").string(), "-z", port, "-m"}, env, &actions);
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_GT(program, 0);
        const std::vector<unsigned long> windows = FindWindows(xserver.display(), "^Ovelio", 1);
        ASSERT_EQ(windows.size(), 1u) << "no window captioned Ovelio";
        window = windows[0];
        client.emplace("tcp://127.0.0.1:" + port);
        ASSERT_TRUE(client->ask("status", 60s).has_value());
    }

    // Shows a small picture, as "display" does, and asks for a snapshot of it; the reply.
    std::string ShowAndSave() {
        const fs::path picture = root / "tableau.bmp";
        testfiles::WriteBytes(picture.string(), testfiles::SmallBitmapFile());
        EXPECT_EQ(client->ask("display " + picture.string()), "ok");
        return client->ask("save").value_or("no reply");
    }

    // The caption once it reads expected, or the last one read after a few seconds.
    std::string CaptionBecomes(const std::string& expected) const {
        return WindowNameBecomes(xserver.display(), window, expected);
    }

    // Quits the program, which ends as it always does.
    void End() {
        if (program > 0) {
            if (client) {
                EXPECT_EQ(client->ask("quit"), "ok");
            }
            EXPECT_EQ(WaitExit(program, 60s), 1);
        }
        program = -1;
        client.reset();
        std::error_code ignored;
        if (!root.empty()) fs::remove_all(root, ignored);
        root.clear();
    }

    fs::path root, folder, home;
    std::string port;
    programrun::XServer xserver;
    pid_t program = -1;
    unsigned long window = 0;
    std::optional<ovtest::RemoteClient> client;
};

TEST_F(SnapshotsProgram, AFirstLaunchWithAMissingDocumentsFolderSavesTheSnapshotInItsFolderOvelio) {
    struct Case {
        const char* what;
        const char* documents;  // XDG_DOCUMENTS_DIR
        const char* blocked;    // a regular file put in the way, relative to home; empty for none
        const char* expected;   // the snapshot's folder, relative to the test's folder
    };
    const std::vector<Case> cases{
        {"Documents missing", "$HOME/Documents", "", "home/Documents/Ovelio"},
        {"Documents and its parent missing", "$HOME/Travail/Documents", "", "home/Travail/Documents/Ovelio"},
        {"Documents cannot be made", "$HOME/fichier/Documents", "fichier", "home/Ovelio"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(MakeRoot());
        NameDocuments(c.documents);
        if (*c.blocked != '\0') std::ofstream(home / c.blocked) << "not a folder\n";
        ASSERT_NO_FATAL_FAILURE(Launch());
        EXPECT_EQ(ShowAndSave(), "ok");
        EXPECT_EQ(Snapshots(root / c.expected).size(), 1u) << ReadFile(root / "errors.txt");
        End();
    }
}

TEST_F(SnapshotsProgram, ASaveFolderThatIsMissingIsMade) {
    // A later launch whose save folder has gone, two levels of it.
    ASSERT_NO_FATAL_FAILURE(MakeRoot());
    const fs::path images = root / "cle" / "photos";
    std::ofstream(folder / "Ovelio.ini", std::ios::binary)
        << "[Premier lancement]\r\nvaleur=0\r\n[Sauvegarde Images]\r\nRepertoire=" << images.string() << "/\r\n";
    ASSERT_NO_FATAL_FAILURE(Launch());
    EXPECT_EQ(ShowAndSave(), "ok");
    EXPECT_EQ(Snapshots(images).size(), 1u) << ReadFile(root / "errors.txt");
}

TEST_F(SnapshotsProgram, ASnapshotThatCannotBeWrittenIsAnsweredFailAndToldOnTheScreen) {
    // The save folder lies under a regular file: it can be neither made nor written.
    ASSERT_NO_FATAL_FAILURE(MakeRoot());
    const fs::path blocker = root / "fichier";
    std::ofstream(blocker) << "not a folder\n";
    // Short messages go to the caption, where the test reads them.
    std::ofstream(folder / "Ovelio.ini", std::ios::binary)
        << "[Premier lancement]\r\nvaleur=0\r\n[Afficheur]\r\nAffichage=0\r\n[Sauvegarde Images]\r\nRepertoire="
        << (blocker / "Ovelio").string() << "/\r\n";
    ASSERT_NO_FATAL_FAILURE(Launch());
    EXPECT_EQ(ShowAndSave(), "fail");
    EXPECT_EQ(CaptionBecomes("Ovelio, Image not saved"), "Ovelio, Image not saved");
    // The detail for the developer names the file and the reason.
    const std::string errors = ReadFile(root / "errors.txt");
    EXPECT_NE(errors.find("cannot save the picture: " + (blocker / "Ovelio").string()), std::string::npos) << errors;
}

}  // namespace
