// The remote commands end to end: the built program, started from a copy of its folder on an X
// server of its own with "-z <port> -m", driven by a REQ client on 127.0.0.1. What a command did
// is read back through the program's replies, its caption (the settings file sends the short
// messages there instead of the on-screen label), its windows and the files it writes.
#include "tests/support/closed_port.h"
#include "tests/support/file_fixtures.h"
#include "tests/support/frame_memories.h"
#include "tests/support/media_server.h"
#include "tests/support/program_run.h"
#include "tests/support/remote_client.h"
#include "viewer/remote/HostAddress.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <zmq.hpp>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace std::string_literals;
using programrun::FindWindows;
using programrun::Spawn;
using programrun::WaitExit;
using programrun::WindowNameBecomes;
using Client = ovtest::RemoteClient;

std::vector<fs::path> Snapshots(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
        if (entry.path().extension() == ".jpg" && entry.file_size() > 0) found.push_back(entry.path());
    return found;
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string StatusText(int modeSource, int statusSource, int modeParam, int iScenario) {
    return "modeSource " + std::to_string(modeSource) + "\nstatusSource " + std::to_string(statusSource) +
           "\nstatusProg 0\nmodeParam " + std::to_string(modeParam) + "\niScenario " + std::to_string(iScenario) +
           "\n";
}

class RemoteProgram : public ::testing::Test {
protected:
    void SetUp() override {
        root = programrun::MakeProgramRoot("/tmp/ov-remote-XXXXXX", OV_PROGRAM_DIR);
        ASSERT_FALSE(root.empty());
        folder = root / "program";
        fs::copy_file(fs::path(OV_PROGRAM_DIR) / "libQNRClientVideoFilter.so", folder / "libQNRClientVideoFilter.so");
        // The program plays the camera of its room from the test media server, as it would a
        // room's camera; the video transform registered in a registry of the test's own.
        ASSERT_GT(server.port(), 0);
        fs::create_directories(folder / "durozi");
        std::ofstream(folder / "durozi" / "Salle.txt", std::ios::binary) << "board " << server.address() << " 0 1\r\n";
        const std::string registry = "OV_REGISTRY_FILE=" + (root / "registry.reg").string();
        const pid_t registering = programrun::Spawn(
            {(fs::path(OV_PROGRAM_DIR) / "ov_regsvr").string(), (folder / "libQNRClientVideoFilter.so").string()},
            {registry}, nullptr);
        ASSERT_EQ(WaitExit(registering, 30s), 0);
        // Short messages go to the caption, where the test reads them.
        std::ofstream(folder / "Ovelio.ini", std::ios::binary)
            << "[Afficheur]\r\nAffichage=0\r\n[Client]\r\nconfig reseau active=Salle\r\nalias actif=board\r\n";
        port = std::to_string(ovtest::ClosedPort());
        ASSERT_NE(port, "0");
        ASSERT_TRUE(xserver.start());
        env = {"HOME=" + (root / "home").string(),
               "XDG_RUNTIME_DIR=" + root.string(),
               "XDG_CONFIG_HOME=" + (root / "home" / ".config").string(),
               "LSAN_OPTIONS=suppressions=" + (root / "lsan.supp").string(),
               "DISPLAY=" + xserver.display(),
               "QT_QPA_PLATFORM=xcb",
               // A point for the decimal separator, in the numbers of "zoom" and of the captions.
               "LC_ALL=C.UTF-8",
               "OV_REMOTE_INTERFACE=127.0.0.1",
               "OV_SHARED_FRAME_NAME=" + MemoryBase(),
               registry};
    }
    void TearDown() override {
        for (const pid_t pid : started)
            if (pid > 0 && kill(pid, 0) == 0) WaitExit(pid, 0s);
        // A program killed here, or by a failure on the way, could not remove its frame memory.
        ovtest::RemoveFrameMemories(MemoryBase() + "-");
        std::error_code ignored;
        if (!root.empty()) fs::remove_all(root, ignored);
    }

    // The base name of the frame memories of the programs the test starts.
    static std::string MemoryBase() { return "ov-remote-test-" + std::to_string(getpid()); }

    // The program with the given words, its standard error in a file of that name.
    pid_t Start(const std::vector<std::string>& words, const std::string& errors) {
        std::vector<std::string> args{(folder / "OvelioDurozi").string()};
        args.insert(args.end(), words.begin(), words.end());
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, (root / errors).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const pid_t pid = Spawn(args, env, &actions);
        posix_spawn_file_actions_destroy(&actions);
        started.push_back(pid);
        return pid;
    }

    // The caption once it reads expected, or the last one read after `limit` (a loaded machine
    // and the sanitizers slow the program down; a caption that is right comes at once).
    std::string CaptionBecomes(const std::string& expected, std::chrono::seconds limit = 20s) const {
        return WindowNameBecomes(xserver.display(), window, expected, limit);
    }

    // Starts the program with the room's camera, expects that camera to stop as a network failure
    // does (the label's text goes to the caption here) with the program still answering, quits it
    // and returns its error output.
    std::string RunUntilTheCameraStopsAndQuit() {
        const pid_t program = Start({"-z", port, "-m"}, "errors.txt");
        EXPECT_GT(program, 0);
        if (program <= 0) return {};
        const std::vector<unsigned long> windows = FindWindows(xserver.display(), "^Ovelio", 1);
        EXPECT_EQ(windows.size(), 1u) << "no window captioned Ovelio";
        if (windows.empty()) return {};
        window = windows[0];
        Client client("tcp://127.0.0.1:" + port);
        EXPECT_EQ(CaptionBecomes("Ovelio, Disconnection", 30s), "Ovelio, Disconnection");
        EXPECT_EQ(Status(client), StatusText(3, 2, 0, 0));
        EXPECT_EQ(client.ask("quit"), "ok");
        EXPECT_EQ(WaitExit(program, 60s), 1);
        return ReadFile(root / "errors.txt");
    }

    // The reply to "status" once the program is idle: a command handed to the main thread may
    // also run while a frame starts (statusProg 3), where the pipeline lets pending work run.
    std::string Status(Client& client) {
        std::string reply;
        for (int i = 0; i < 500; ++i) {
            reply = client.ask("status").value_or("no reply");
            if (reply.find("\nstatusProg 3\n") == std::string::npos) break;
            std::this_thread::sleep_for(20ms);
        }
        return reply;
    }

    ovtest::MediaServer server{{"--width", "160", "--height", "120", "--fps", "10"}};
    fs::path root, folder;
    std::string port;
    programrun::XServer xserver;
    std::vector<std::string> env;
    std::vector<pid_t> started;
    unsigned long window = 0;
};

TEST_F(RemoteProgram, EveryCommandOfTheTableDrivesTheRunningProgram) {
    const pid_t program = Start({"-z", port, "-m"}, "errors.txt");
    ASSERT_GT(program, 0);
    const std::vector<unsigned long> windows = FindWindows(xserver.display(), "^Ovelio", 1);
    ASSERT_EQ(windows.size(), 1u) << "no window captioned Ovelio";
    window = windows[0];
    Client client("tcp://127.0.0.1:" + port);

    // The informational commands.
    const std::string host = LocalHostName().value_or("unknown");
    const std::vector<std::pair<std::string, std::string>> informational{
        {"echo", "Ovelio " + FirstIPv4Address(host).value_or("0.0.0.0") + ":" + port},
        {"name", "Ovelio"},
        {"version", "4.6.0"},
        {"who", host},
        {"usage", "echo, name, version, who, usage, help, quit, status, perfs, stats, reinit, sendkeys, ..."},
        {"help", "see api.html"},
        {"perfs", "not implemented"},
        {"stats", "not implemented"},
        {"Echo", "unknown command"},
        {"right", "unknown command"},
        {"", "unknown command"},
    };
    for (const auto& [request, reply] : informational) EXPECT_EQ(client.ask(request), reply) << request;

    // Started on the room's network camera, which plays.
    EXPECT_EQ(Status(client), StatusText(3, 2, 0, 0));

    // "aff": the first argument, one blank, the remaining arguments.
    EXPECT_EQ(client.ask("aff hello"), "ok");
    EXPECT_EQ(CaptionBecomes("Ovelio, hello "), "Ovelio, hello ");
    EXPECT_EQ(client.ask("  aff a  b   c  "), "ok");
    EXPECT_EQ(CaptionBecomes("Ovelio, a b   c"), "Ovelio, a b   c");

    // "sendkeys": keys handled as typed. Z chooses the zoom as the adjustment and shows it.
    EXPECT_EQ(client.ask("sendkeys z"), "ok");
    EXPECT_EQ(CaptionBecomes("Ovelio, Zoom  1.0"), "Ovelio, Zoom  1.0");
    EXPECT_EQ(Status(client), StatusText(3, 2, 2, 0));

    // "zoom": brought into 1 to 8; what is not a number is refused and changes nothing.
    const std::vector<std::pair<std::string, std::string>> zooms{
        {"zoom 20", "Zoom  8.0"}, {"zoom -3", "Zoom  1.0"}, {"zoom 0", "Zoom  1.0"}, {"  zoom   2.5  ", "Zoom  2.5"},
        {"zoom 8", "Zoom  8.0"},  {"zoom 1", "Zoom  1.0"},  {"zoom 2.5", "Zoom  2.5"},
    };
    for (const auto& [request, caption] : zooms) {
        EXPECT_EQ(client.ask(request), "ok") << request;
        // Z shows the zoom the window now has.
        ASSERT_EQ(client.ask("sendkeys z"), "ok");
        EXPECT_EQ(CaptionBecomes("Ovelio, " + caption), "Ovelio, " + caption) << request;
    }
    for (const std::string request : {"zoom", "zoom abc", "zoom 1,5", "zoom nan"}) EXPECT_EQ(client.ask(request), "fail");
    ASSERT_EQ(client.ask("sendkeys z"), "ok");
    EXPECT_EQ(CaptionBecomes("Ovelio, Zoom  2.5"), "Ovelio, Zoom  2.5");

    // The arrows act on the chosen adjustment as the keys do, with their confirmation.
    const std::vector<std::pair<std::string, std::string>> arrows{
        {"down", "Zoom  2.1"}, {"up", "Zoom  2.5"}, {"left", "Zoom  1.0"}, {"up", "Zoom  1.2"}};
    for (const auto& [request, caption] : arrows) {
        EXPECT_EQ(client.ask(request), "ok") << request;
        EXPECT_EQ(CaptionBecomes("Ovelio, " + caption), "Ovelio, " + caption) << request;
    }

    // A mode change by its key, then "status".
    EXPECT_EQ(client.ask("sendkeys {F7}"), "ok");
    EXPECT_EQ(Status(client), StatusText(3, 2, 0, 1));
    EXPECT_EQ(client.ask("sendkeys {f7}{F7}"), "ok");
    EXPECT_EQ(Status(client), StatusText(3, 2, 0, 3));

    // "reinit": the adjustments and the mode back to their start.
    EXPECT_EQ(client.ask("reinit"), "ok");
    EXPECT_EQ(CaptionBecomes("Ovelio, réinitialisation"), "Ovelio, réinitialisation");
    EXPECT_EQ(Status(client), StatusText(3, 2, 0, 0));

    // "display": a picture whose path has blanks, loaded whole; it becomes the source, and the
    // network source is asked to stop.
    fs::create_directories(root / "mes images");
    testfiles::WriteBytes((root / "mes images" / "tableau 1.bmp").string(), testfiles::SmallBitmapFile());
    EXPECT_EQ(client.ask("display " + (root / "mes images" / "tableau 1.bmp").string()), "ok");
    EXPECT_EQ(CaptionBecomes("Ovelio, tableau 1.bmp"), "Ovelio, tableau 1.bmp");
    EXPECT_EQ(Status(client), StatusText(1, 1, 0, 0));
    // A file that is not there: nothing changes, the reply is the same.
    EXPECT_EQ(client.ask("display " + (root / "absent.bmp").string()), "ok");
    EXPECT_EQ(CaptionBecomes("Ovelio, tableau 1.bmp"), "Ovelio, tableau 1.bmp");
    EXPECT_EQ(Status(client), StatusText(1, 1, 0, 0));

    // "save" writes a snapshot into the image folder, and so does Ctrl+S sent as keys (a second
    // later, for the name holds the time to the second).
    const fs::path images = root / "home" / "Ovelio";
    ASSERT_TRUE(fs::is_directory(images));
    EXPECT_EQ(Snapshots(images).size(), 0u);
    EXPECT_EQ(client.ask("save"), "ok");
    EXPECT_EQ(Snapshots(images).size(), 1u);
    std::this_thread::sleep_for(1100ms);
    EXPECT_EQ(client.ask("sendkeys ^s"), "ok");
    for (int i = 0; i < 200 && Snapshots(images).size() < 2; ++i) std::this_thread::sleep_for(100ms);
    EXPECT_EQ(Snapshots(images).size(), 2u);

    // "pause": the Play command; from a still picture the network camera plays again.
    EXPECT_EQ(client.ask("pause"), "ok");
    EXPECT_EQ(Status(client), StatusText(3, 2, 0, 0));

    // The three syntax errors of "sendkeys": three message boxes, and the reply does not wait
    // for anyone to close them.
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(client.ask("sendkeys a\xe2\x82\xac{BOGUS}b{LEFT"), "ok");
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 10s);
    EXPECT_EQ(FindWindows(xserver.display(), "^SendKeys$", 3, 20s).size(), 3u);
    EXPECT_EQ(Status(client), StatusText(3, 2, 0, 0));

    // "quit": the Quit command; the program ends as it always does, its settings written.
    EXPECT_EQ(client.ask("quit"), "ok");
    EXPECT_EQ(WaitExit(program, 60s), 1);
    EXPECT_NE(ReadFile(folder / "Ovelio.ini").find("[Premier lancement]\r\nvaleur=0\r\n"), std::string::npos);
    // The server was asked for and listened: no line about it.
    EXPECT_EQ(ReadFile(root / "errors.txt").find("Remote commands"), std::string::npos) << ReadFile(root / "errors.txt");
}

TEST_F(RemoteProgram, APortTakenLeavesTheServerSilentAndTheProgramRunning) {
    // Another program holds the port.
    zmq::context_t context;
    zmq::socket_t holder(context, zmq::socket_type::rep);
    holder.set(zmq::sockopt::linger, 0);
    holder.bind("tcp://127.0.0.1:" + port);

    const pid_t program = Start({"-z", port, "-m"}, "errors.txt");
    ASSERT_GT(program, 0);
    const std::vector<unsigned long> windows = FindWindows(xserver.display(), "^Ovelio", 1);
    ASSERT_EQ(windows.size(), 1u);
    // The one line for the developer, naming endpoint and error.
    std::string errors;
    for (int i = 0; i < 200 && errors.find("Remote commands") == std::string::npos; ++i) {
        std::this_thread::sleep_for(100ms);
        errors = ReadFile(root / "errors.txt");
    }
    EXPECT_NE(errors.find("Remote commands: cannot listen on tcp://127.0.0.1:" + port + ": Address already in use\n"),
              std::string::npos)
        << errors;
    // The window closes as usual.
    ASSERT_EQ(kill(program, SIGTERM), 0);
    EXPECT_EQ(WaitExit(program, 60s), 1);
}

// The camera plays, so its poll, which lets pending events run, meets the keys now and then.
TEST_F(RemoteProgram, AModalDialogNeitherBlocksTheCommandsNorKeepsQuitFromEndingTheProgram) {
    const pid_t program = Start({"-z", port, "-m"}, "errors.txt");
    ASSERT_GT(program, 0);
    ASSERT_EQ(FindWindows(xserver.display(), "^Ovelio", 1).size(), 1u);
    Client client("tcp://127.0.0.1:" + port);
    ASSERT_EQ(Status(client), StatusText(3, 2, 0, 0));
    // F8 outside a plug-in mode: the expert options dialog, modal; Escape closes it.
    const int rounds = std::getenv("OV_TEST_DIALOG_ROUNDS") ? std::atoi(std::getenv("OV_TEST_DIALOG_ROUNDS")) : 20;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_EQ(client.ask("sendkeys {F8}"), "ok");
        ASSERT_EQ(FindWindows(xserver.display(), "^Expert options$", 1, 20s).size(), 1u);
        // Answered with the dialog open, which a frame being processed may have opened (statusProg 3).
        std::string status = client.ask("status").value_or("no reply");
        if (const auto at = status.find("\nstatusProg 3\n"); at != std::string::npos) status[at + 12] = '0';
        ASSERT_EQ(status, StatusText(3, 2, 0, 0));
        ASSERT_EQ(client.ask("sendkeys {ESC}"), "ok");
        ASSERT_TRUE(programrun::WindowsGone(xserver.display(), "^Expert options$"));
        // Closed, it holds no frame in processing: one that the dialog opened in has ended.
        ASSERT_EQ(Status(client), StatusText(3, 2, 0, 0));
    }
    EXPECT_EQ(client.ask("sendkeys {F8}"), "ok");
    ASSERT_EQ(FindWindows(xserver.display(), "^Expert options$", 1, 20s).size(), 1u);
    EXPECT_EQ(client.ask("quit"), "ok");
    EXPECT_EQ(WaitExit(program, 60s), 1);
}

// Each key of one "sendkeys" goes where a typed key would go when it is handled: once F8 has
// opened the expert options, the keys after it go to that dialog, not to the main window under it.
TEST_F(RemoteProgram, TheKeysAfterOneThatOpensADialogGoToThatDialog) {
    const pid_t program = Start({"-z", port, "-m"}, "errors.txt");
    ASSERT_GT(program, 0);
    ASSERT_EQ(FindWindows(xserver.display(), "^Ovelio", 1).size(), 1u);
    Client client("tcp://127.0.0.1:" + port);
    ASSERT_EQ(Status(client), StatusText(3, 2, 0, 0));
    // The status is handed over behind the keys: it is answered once each key has been handled.
    ASSERT_EQ(client.ask("sendkeys {F8}{ESC}"), "ok");
    ASSERT_EQ(Status(client), StatusText(3, 2, 0, 0));
    EXPECT_TRUE(programrun::WindowsGone(xserver.display(), "^Expert options$"));
    // F8 in the dialog opens no second one.
    ASSERT_EQ(client.ask("sendkeys {F8}{F8}{F8}"), "ok");
    ASSERT_EQ(Status(client), StatusText(3, 2, 0, 0));
    EXPECT_EQ(FindWindows(xserver.display(), "^Expert options$", 3, 2s).size(), 1u);
    ASSERT_EQ(client.ask("sendkeys {ESC}"), "ok");
    EXPECT_TRUE(programrun::WindowsGone(xserver.display(), "^Expert options$"));
    EXPECT_EQ(client.ask("quit"), "ok");
    EXPECT_EQ(WaitExit(program, 60s), 1);
}

// A registry that others could have written is refused: no video transform is made from it, and
// the room's camera stops as a network failure does, at its first frame.
TEST_F(RemoteProgram, ARegistryWritableByItsGroupIsRefusedAndTheCameraStops) {
    const fs::path registry = root / "registry.reg";
    ASSERT_EQ(chmod(registry.c_str(), 0660), 0);
    const std::string errors = RunUntilTheCameraStopsAndQuit();
    EXPECT_NE(errors.find("Component registry: refused " + registry.string() + ": it is writable by its group\n"),
              std::string::npos)
        << errors;
}

// A transform library that others could replace is not loaded: the registered library lies in a
// folder that its group and others can write. No video transform is made, and the room's camera
// stops as a network failure does, at its first frame.
TEST_F(RemoteProgram, ATransformInAFolderOthersCanWriteIsRefusedAndTheCameraStops) {
    const fs::path open = root / "transform";
    const fs::path library = open / "libQNRClientVideoFilter.so";
    fs::create_directory(open);
    ASSERT_EQ(chmod(open.c_str(), 0755), 0);
    fs::copy_file(folder / "libQNRClientVideoFilter.so", library);
    const pid_t registering = Spawn({(fs::path(OV_PROGRAM_DIR) / "ov_regsvr").string(), library.string()},
                                    {"OV_REGISTRY_FILE=" + (root / "registry.reg").string()}, nullptr);
    ASSERT_EQ(WaitExit(registering, 30s), 0);
    ASSERT_EQ(chmod(open.c_str(), 0777), 0);
    const std::string errors = RunUntilTheCameraStopsAndQuit();
    EXPECT_NE(errors.find("UMediaPlayer: no video transform, so the network camera stops: class "
                          "{D061F922-E690-4632-9A71-79E9F98EFF2A} names a library that others could have changed, "
                          "refused: " +
                          library.string() + ": the folder " + open.string() + " is writable by others\n"),
              std::string::npos)
        << errors;
}

}  // namespace
