// Opening files end to end: the built program, started from a copy of its folder on an X server
// of its own with "-z <port> -m", handed names by the remote "display" command as a peer on
// 127.0.0.1 would. Names that are no regular file or never end must leave the program answering
// and ending on SIGTERM; a picture must not swell the program far beyond its decoded size; a
// picture or document holds the window at most one time limit, and an end asked meanwhile (a
// termination signal, a close of the window) ends the program at once; a command that arrives
// while the viewer waits for a page runs after the wait, and one document is shown; a picture
// that fails to load stops the playing camera as its own stop does.
#include "tests/support/closed_port.h"
#include "tests/support/file_fixtures.h"
#include "tests/support/frame_memories.h"
#include "tests/support/media_server.h"
#include "tests/support/process_group.h"
#include "tests/support/program_run.h"
#include "tests/support/remote_client.h"

#include "platform/bitmap/Bitmap24.h"
#include "platform/image/image_file.h"
#include "platform/image/jpeg_file.h"
#include "platform/sharedmem/shared_memory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

// Last: its macros (Status, None, ...) would meet the names above.
#include "tests/support/close_window.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using programrun::CloseWindow;
using programrun::FindWindows;
using programrun::Spawn;
using programrun::WaitExit;
using programrun::WindowName;
using programrun::WindowNameBecomes;

// The peak resident memory of a process (VmHWM), in bytes; -1 when it cannot be read.
std::int64_t PeakMemory(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;  // given in kB
    return -1;
}

// Whether the process holds `file` open.
bool HasOpen(pid_t pid, const fs::path& file) {
    std::error_code error, unread;  // an entry may close while it is looked at
    fs::directory_iterator fds("/proc/" + std::to_string(pid) + "/fd", error);
    for (; !error && fds != fs::directory_iterator(); fds.increment(error))
        if (fs::read_symlink(fds->path(), unread) == file) return true;
    return false;
}

// A JPEG of the given size whose content is a smooth ramp (a few megabytes even when large).
bool WriteJpegPicture(const std::string& path, int width, int height) {
    TBitmap24 picture;
    if (!picture.setSize(width, height)) return false;
    testfiles::FillRamps(picture);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = platform::WriteJpeg(picture, file).ok;
    return std::fclose(file) == 0 && written;
}

// A small real JPEG whose frame header claims width x height: its few hundred bytes decode to
// nothing, but a reader that trusts the header asks for the whole bitmap first.
std::string JpegClaiming(const std::string& scratch, int width, int height) {
    if (!WriteJpegPicture(scratch, 16, 16)) return {};
    std::string bytes = testfiles::ReadBytes(scratch);
    for (std::size_t i = 0; i + 9 < bytes.size(); ++i) {
        if (static_cast<unsigned char>(bytes[i]) == 0xFF && static_cast<unsigned char>(bytes[i + 1]) == 0xC0) {
            bytes[i + 5] = static_cast<char>(height >> 8);
            bytes[i + 6] = static_cast<char>(height & 0xFF);
            bytes[i + 7] = static_cast<char>(width >> 8);
            bytes[i + 8] = static_cast<char>(width & 0xFF);
            return bytes;
        }
    }
    return {};
}

class FilesProgram : public ::testing::Test {
protected:
    // The converter and the page count give up after two seconds here, not twenty.
    void SetUp() override { Launch({"OV_CONVERTER_TIME_LIMIT_MS=2000"}); }
    void TearDown() override {
        if (program > 0 && kill(program, 0) == 0) {
            // Every test ends its program: one still running here was left by a failure on the way.
            if (!HasFailure()) ADD_FAILURE() << "the program still ran at the end of the test";
            WaitExit(program, 0s);
            // Killed, it could not remove its frame memory.
            for (const std::string& name : FrameMemoriesOf(program)) shm_unlink(("/" + name).c_str());
        }
        std::error_code ignored;
        if (!root.empty()) fs::remove_all(root, ignored);
    }

    // Makes the program folder and the X server at the first call, then starts the program with
    // the test's environment and `more` and waits until it answers. The room's one camera is at
    // `camera`, by default where nobody listens: its source then stops at once, and the program
    // waits for commands. With `labelInCaption` the short messages go to the caption.
    void Launch(const std::vector<std::string>& more, std::string camera = {}, bool labelInCaption = true) {
        ASSERT_NO_FATAL_FAILURE(MakeRoot());
        if (camera.empty()) {
            const int nobody = ovtest::ClosedPort();
            ASSERT_NE(nobody, 0);
            camera = "127.0.0.1:" + std::to_string(nobody);
        }
        fs::create_directories(folder / "durozi");
        std::ofstream(folder / "durozi" / "Salle.txt", std::ios::binary) << "board " << camera << " 0 1\r\n";
        std::ofstream(folder / "Ovelio.ini", std::ios::binary)
            << "[Afficheur]\r\nAffichage=" << (labelInCaption ? 0 : 1)
            << "\r\n[Client]\r\nconfig reseau active=Salle\r\nalias actif=board\r\n";
        port = std::to_string(ovtest::ClosedPort());
        ASSERT_NE(port, "0");
        env = {"HOME=" + (root / "home").string(), "XDG_RUNTIME_DIR=" + root.string(),
               "XDG_CONFIG_HOME=" + (root / "home" / ".config").string(),
               "LSAN_OPTIONS=suppressions=" + (root / "lsan.supp").string(), "DISPLAY=" + xserver.display(),
               "QT_QPA_PLATFORM=xcb", "LC_ALL=C.UTF-8", "OV_REMOTE_INTERFACE=127.0.0.1",
               "OV_SHARED_FRAME_NAME=" + FrameMemoryName(),
               "OV_REGISTRY_FILE=" + (root / "registry.reg").string()};
        env.insert(env.end(), more.begin(), more.end());
        program = Start();
        ASSERT_GT(program, 0);
        const std::vector<unsigned long> windows = FindWindows(xserver.display(), "^Ovelio", 1);
        ASSERT_EQ(windows.size(), 1u) << "no window captioned Ovelio";
        window = windows[0];
        client.emplace("tcp://127.0.0.1:" + port);
        // The server answers once the window's start-up has run.
        ASSERT_EQ(client->ask("status", 60s).has_value(), true);
    }

    void MakeRoot() {
        if (!root.empty()) return;
        root = programrun::MakeProgramRoot("/tmp/ov-files-program-XXXXXX", OV_PROGRAM_DIR);
        ASSERT_FALSE(root.empty());
        folder = root / "program";
        ASSERT_TRUE(xserver.start());
    }

    pid_t Start() {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, (root / "errors.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        const pid_t pid = Spawn({(folder / "OvelioDurozi").string(), "-z", port, "-m"}, env, &actions);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    // The frame memory's name of the programs this test starts, apart from a viewer that runs.
    static std::string FrameMemoryName() { return "ov-files-test-" + std::to_string(getpid()); }
    // The names in /dev/shm of the frame memory that the program of process `viewer` made.
    static std::vector<std::string> FrameMemoriesOf(pid_t viewer) {
        // "/<name>-<uid>" as the program builds it, then "-<pid>-<16 hex digits>".
        const std::string start =
            platform::SharedMemoryObjectName(FrameMemoryName()).substr(1) + "-" + std::to_string(viewer) + "-";
        return ovtest::FrameMemoryNames(start);
    }

    // The caption once it reads expected, or the last one read after a few seconds.
    std::string CaptionBecomes(const std::string& expected) const {
        return WindowNameBecomes(xserver.display(), window, expected);
    }

    fs::path root, folder;
    std::string port;
    programrun::XServer xserver;
    std::vector<std::string> env;
    pid_t program = -1;
    unsigned long window = 0;
    std::optional<ovtest::RemoteClient> client;
};

TEST_F(FilesProgram, NamesThatAreNoRegularFileOrNeverEndLeaveTheProgramAnswering) {
    // A FIFO named like a document, a device, and a regular file of a terabyte of zeros (sparse,
    // so it takes no room) that a PDF reader would scan to its end.
    const fs::path fifo = root / "report.pdf";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const fs::path endless = root / "endless.pdf";
    { std::ofstream(endless, std::ios::binary).put('\0'); }
    fs::resize_file(endless, std::uintmax_t{1} << 40);
    const fs::path fifoPicture = root / "photo.jpg";
    ASSERT_EQ(mkfifo(fifoPicture.c_str(), 0600), 0);

    const std::vector<fs::path> names{fifo, fifoPicture, endless, "/dev/zero"};
    for (const fs::path& name : names) {
        // Generous: the page count of the endless file gives up after two seconds.
        EXPECT_EQ(client->ask("display " + name.string(), 120s), "ok") << name;
        if (name == fifo || name == fifoPicture) {
            // A program stuck on the FIFO would wait for a writer: give it one, so that the next
            // names are still tried.
            const int writer = open(name.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) close(writer);
        }
        // Still answering from its main thread.
        EXPECT_EQ(client->ask("status", 120s).value_or("no reply").rfind("modeSource ", 0), 0u) << name;
    }
    // SIGTERM ends it as it always does.
    ASSERT_EQ(kill(program, SIGTERM), 0);
    EXPECT_EQ(WaitExit(program, 60s), 1);
}

TEST_F(FilesProgram, AGiantHeaderIsRefusedBeforeItsPixelsAreHeld) {
    // A few hundred bytes claiming 16000 x 16000 (768,000,000 bytes decoded).
    const std::string giant = JpegClaiming((root / "scratch.jpg").string(), 16000, 16000);
    ASSERT_FALSE(giant.empty());
    EXPECT_LT(giant.size(), 1000u);
    testfiles::WriteBytes((root / "giant.jpg").string(), giant);
    const std::int64_t before = PeakMemory(program);
    ASSERT_GT(before, 0);
    EXPECT_EQ(client->ask("display " + (root / "giant.jpg").string(), 120s), "ok");
    const std::int64_t rise = PeakMemory(program) - before;
    EXPECT_EQ(WindowName(xserver.display(), window).find("giant"), std::string::npos);
    // Far below one bitmap of the claimed size.
    EXPECT_LT(rise, 64 << 20) << "peak memory rose by " << rise << " bytes";
    ASSERT_EQ(kill(program, SIGTERM), 0);
    EXPECT_EQ(WaitExit(program, 60s), 1);
}

TEST_F(FilesProgram, AnEightThousandSquarePhotoTakesAtMostFourTimesItsDecodedSize) {
    // 192,000,000 bytes decoded: the source bitmap, the two processing buffers and the display
    // bitmap hold it once each, and nothing else may hold it whole.
    constexpr std::int64_t kDecoded = std::int64_t{8000} * 8000 * 3;
    ASSERT_TRUE(WriteJpegPicture((root / "big.jpg").string(), 8000, 8000));
    // The window takes the size of the picture up to the screen's, with buffers of its own: a
    // picture the size of the screen first, so that only the photo's own memory is measured.
    ASSERT_TRUE(WriteJpegPicture((root / "screen.jpg").string(), 1280, 1024));
    EXPECT_EQ(client->ask("display " + (root / "screen.jpg").string(), 60s), "ok");
    EXPECT_EQ(CaptionBecomes("Ovelio, screen.jpg"), "Ovelio, screen.jpg");
    const std::int64_t before = PeakMemory(program);
    ASSERT_GT(before, 0);
    EXPECT_EQ(client->ask("display " + (root / "big.jpg").string(), 300s), "ok");
    const std::int64_t rise = PeakMemory(program) - before;
    EXPECT_EQ(CaptionBecomes("Ovelio, big.jpg"), "Ovelio, big.jpg");
    std::printf("Opening an 8000 x 8000 JPEG raised the peak memory by %lld bytes: %.2f times its decoded size\n",
                static_cast<long long>(rise), static_cast<double>(rise) / static_cast<double>(kDecoded));
    RecordProperty("peak_memory_rise_per_decoded_size",
                   std::to_string(static_cast<double>(rise) / static_cast<double>(kDecoded)));
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer's shadow adds an eighth to every byte touched.
    constexpr std::int64_t kAllowed = 4 * kDecoded + 4 * kDecoded / 8;
#else
    constexpr std::int64_t kAllowed = 4 * kDecoded;
#endif
    EXPECT_LE(rise, kAllowed) << "peak memory rose by " << rise << " bytes";
    ASSERT_EQ(kill(program, SIGTERM), 0);
    EXPECT_EQ(WaitExit(program, 60s), 1);
}

TEST_F(FilesProgram, APictureThatLooksEndlessIsAnsweredAndAnEndIsHeardWhileOneOpens) {
    // A JFIF header, then zeros that a decoder reads to their end looking for the next marker
    // (sparse: they take no room): a terabyte, and the largest file still read as a picture, whose
    // read lasts most of a second, longer than the limit below and than the wait for an end.
    const fs::path endless = root / "endless.jpg", largest = root / "largest.jpg";
    testfiles::WriteSparse(endless.string(), testfiles::JfifHead(), std::uintmax_t{1} << 40);
    testfiles::WriteSparse(largest.string(), testfiles::JfifHead(), platform::kMaxPictureFileBytes);

    // Asked to end as soon as the largest one is open: the end is heard during its read, not after.
    std::atomic<bool> opened{false};
    std::chrono::steady_clock::time_point asked;
    std::thread watch([&] {
        for (const auto end = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < end;) {
            if (HasOpen(program, largest)) {
                asked = std::chrono::steady_clock::now();
                opened = kill(program, SIGTERM) == 0;
                return;
            }
            std::this_thread::sleep_for(1ms);
        }
    });
    // The reply is not waited for.
    client->ask("display " + largest.string(), 300ms);
    watch.join();
    ASSERT_TRUE(opened) << "the picture was never opened";
    EXPECT_EQ(WaitExit(program, 60s), 1);
    const auto took = std::chrono::steady_clock::now() - asked;
    program = -1;
    EXPECT_LT(took, 5s) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    const std::string ended = testfiles::ReadBytes((root / "errors.txt").string());
    EXPECT_NE(ended.find(largest.string() + ": no longer waited for"), std::string::npos) << ended;

    // With a short limit, the terabyte is refused from its size and the largest file is cut.
    ASSERT_NO_FATAL_FAILURE(Launch({"OV_CONVERTER_TIME_LIMIT_MS=100"}));
    const struct {
        fs::path name;
        const char* said;
    } cases[] = {
        {endless, "far larger than any picture we show"},
        {largest, "not read within 100 ms"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(client->ask("display " + c.name.string(), 25s), "ok") << c.name;
        EXPECT_EQ(WindowName(xserver.display(), window).find(c.name.filename().string()), std::string::npos) << c.name;
        const std::string errors = testfiles::ReadBytes((root / "errors.txt").string());
        EXPECT_NE(errors.find(c.name.string() + ": " + c.said), std::string::npos) << errors;
    }
    ASSERT_EQ(kill(program, SIGTERM), 0);
    EXPECT_EQ(WaitExit(program, 60s), 1);
}

// ---------------------------------------------------------------- Waiting for a document

// The full time limit of opening a document: the page count and the converter share it.
constexpr auto kOpeningLimit = 20s;

// A terabyte that takes no room (sparse), beginning with `head`.
void WriteEndless(const fs::path& path, const std::string& head) {
    testfiles::WriteBytes(path.string(), head);
    fs::resize_file(path, std::uintmax_t{1} << 40);
}

// The program with the full time limit, its run folders in "tmp", and a stand-in converter that
// answers the start-up probe, and on any other run leaves a helper that would write a file two
// seconds later, marks that it started by writing its process group, and hangs.
class DocumentWaits : public FilesProgram {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(MakeRoot());
        fs::create_directory(root / "tmp");
        const std::string script = std::string("[ \"$1\" = -version ] && exit 0\n") +
                                   "( sleep 2; : > \"$OV_TEST_LATE\" ) &\n" +
                                   ovtest::WriteGroupTo("\"$OV_TEST_STARTED\"") + "\nexec sleep 60\n";
        testfiles::WriteScript((root / "hang").string(), script);
        ASSERT_NO_FATAL_FAILURE(Launch(StandIn()));
    }
    std::vector<std::string> StandIn() const {
        return {"OV_CONVERTER=" + (root / "hang").string(), "OV_TEST_STARTED=" + (root / "started").string(),
                "OV_TEST_LATE=" + (root / "late").string(), "TMPDIR=" + (root / "tmp").string()};
    }
    // The names in "tmp".
    std::vector<std::string> RunFolders() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(root / "tmp")) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(DocumentWaits, DocumentsThatLookEndlessAreAnsweredWithinOneTimeLimit) {
    // One begins like a document and is read to its end by the page count and the converter; the
    // other holds zeros only, which its first bytes tell.
    WriteEndless(root / "endless-header.pdf", "%PDF-1.4\n");
    WriteEndless(root / "endless-zeros.pdf", std::string(1, '\0'));
    const struct {
        fs::path path;
        std::chrono::seconds within;
    } cases[] = {
        {root / "endless-header.pdf", kOpeningLimit + 4s},
        {root / "endless-zeros.pdf", kOpeningLimit / 2},
    };
    for (const auto& c : cases) {
        const auto asked = std::chrono::steady_clock::now();
        EXPECT_EQ(client->ask("display " + c.path.string(), 120s), "ok") << c.path;
        const auto took = std::chrono::steady_clock::now() - asked;
        EXPECT_LT(took, c.within) << c.path << " held the window "
                                  << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
        EXPECT_EQ(client->ask("status", 60s).value_or("no reply").rfind("modeSource ", 0), 0u) << c.path;
        fs::remove(c.path);
    }
    ASSERT_EQ(kill(program, SIGTERM), 0);
    EXPECT_EQ(WaitExit(program, 60s), 1);
}

TEST_F(DocumentWaits, AnEndAskedWhileTheViewerWaitsEndsTheProgramAtOnce) {
    WriteEndless(root / "endless.pdf", "%PDF-1.4\n");
    testfiles::WriteBytes((root / "doc.pdf").string(), testfiles::MakePdf({{1, 0, 0}}));
    enum class Phase { PageCount, Converter };
    enum class Ask { Signal, Close };
    const struct {
        Phase phase;
        Ask ask;
        const char* what;
    } cases[] = {
        {Phase::PageCount, Ask::Signal, "SIGTERM during the page count"},
        {Phase::PageCount, Ask::Close, "closing the window during the page count"},
        {Phase::Converter, Ask::Signal, "SIGTERM during the converter run"},
        {Phase::Converter, Ask::Close, "closing the window during the converter run"},
    };
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!first) {
            ASSERT_NO_FATAL_FAILURE(Launch(StandIn()));
        }
        first = false;
        fs::remove(root / "started");
        fs::remove(root / "late");
        const fs::path document = c.phase == Phase::PageCount ? root / "endless.pdf" : root / "doc.pdf";
        // Not answered before the document is done: the reply is not waited for.
        EXPECT_FALSE(client->ask("display " + document.string(), 500ms).has_value());
        if (c.phase == Phase::Converter) {
            for (int i = 0; i < 300 && !fs::exists(root / "started"); ++i) std::this_thread::sleep_for(100ms);
            ASSERT_TRUE(fs::exists(root / "started")) << "the converter never ran";
        } else {
            // Well inside the count of a terabyte, which lasts the whole time limit.
            std::this_thread::sleep_for(1s);
        }
        // Only what the program writes from now on: its settings as the shutdown leaves them.
        std::ofstream(folder / "Ovelio.ini", std::ios::binary | std::ios::trunc) << "[Afficheur]\r\nAffichage=0\r\n";
        const auto asked = std::chrono::steady_clock::now();
        if (c.ask == Ask::Signal)
            ASSERT_EQ(kill(program, SIGTERM), 0);
        else
            ASSERT_TRUE(CloseWindow(xserver.display(), window));
        const int code = WaitExit(program, 60s);
        const auto took = std::chrono::steady_clock::now() - asked;
        program = -1;
        EXPECT_EQ(code, 1);
        // About a second, with room for a loaded machine.
        EXPECT_LT(took, 5s) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
        EXPECT_NE(testfiles::ReadBytes((folder / "Ovelio.ini").string()).find("[Fenetre]"), std::string::npos)
            << "the settings were not written";
        if (c.phase == Phase::PageCount) {
            EXPECT_FALSE(fs::exists(root / "started")) << "a converter ran after the end was asked";
        }
        // The converter's helper went with its group.
        std::this_thread::sleep_for(2500ms);
        EXPECT_FALSE(fs::exists(root / "late")) << "the converter's helper outlived the program";
    }
}

TEST_F(DocumentWaits, AViewerKilledDuringARunLeavesNothingRunningAndItsFolderGoesAtTheNextStart) {
    testfiles::WriteBytes((root / "doc.pdf").string(), testfiles::MakePdf({{1, 0, 0}}));
    EXPECT_FALSE(client->ask("display " + (root / "doc.pdf").string(), 500ms).has_value());
    for (int i = 0; i < 300 && !fs::exists(root / "started"); ++i) std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(fs::exists(root / "started")) << "the converter never ran";
    const pid_t group = static_cast<pid_t>(std::atoi(testfiles::ReadBytes((root / "started").string()).c_str()));
    ASSERT_GT(group, 0);
    const std::string runFolder = "ov-convert-" + std::to_string(program) + "-";
    const std::vector<std::string> during = RunFolders();
    ASSERT_EQ(during.size(), 1u);
    EXPECT_EQ(during[0].rfind(runFolder, 0), 0u) << during[0];
    EXPECT_GE(ovtest::RunningInGroup(group).size(), 2u) << "the stand-in and its helper";

    ASSERT_EQ(kill(program, SIGKILL), 0);
    EXPECT_EQ(WaitExit(program, 60s), -2000 - SIGKILL);
    const pid_t killed = program;
    program = -1;
    // Within a second or two nothing of the converter's group runs, and its helper never writes.
    const std::vector<pid_t> left = ovtest::RunningInGroupAfterTwoSeconds(group);
    EXPECT_TRUE(left.empty()) << left.size() << " of the converter's group outlived the killed program";
    for (const pid_t pid : left) kill(pid, SIGKILL);
    std::this_thread::sleep_for(2500ms);
    EXPECT_FALSE(fs::exists(root / "late")) << "the converter's helper outlived the killed program";

    // The killed program's run folder and frame memory stay until the next start, which removes
    // them; a running viewer's folder (ours: this test runs) stays.
    EXPECT_EQ(RunFolders(), during);
    EXPECT_EQ(FrameMemoriesOf(killed).size(), 1u);
    const std::string live = "ov-convert-" + std::to_string(getpid()) + "-live01";
    fs::create_directory(root / "tmp" / live);
    ASSERT_NO_FATAL_FAILURE(Launch(StandIn()));
    EXPECT_EQ(RunFolders(), std::vector<std::string>{live});
    EXPECT_EQ(FrameMemoriesOf(killed), std::vector<std::string>{});

    // The next one ends as usual and takes its frame memory with it.
    ASSERT_EQ(kill(program, SIGTERM), 0);
    EXPECT_EQ(WaitExit(program, 60s), 1);
    EXPECT_EQ(FrameMemoriesOf(program), std::vector<std::string>{});
}

// ---------------------------------------------------------------- Commands during a wait

// The colour in the middle of a window, "#RRGGBB" (ImageMagick's import); empty when unread.
std::string MiddleColour(const std::string& display, unsigned long window) {
    const std::string out = programrun::Capture("import -display " + display + " -window " + std::to_string(window) +
                                                " -gravity Center -crop 1x1+0+0 +repage -depth 8 txt:- 2>/dev/null");
    // A comment line, then "0,0: (255,0,0)  #FF0000  red".
    const std::size_t hash = out.find('#', out.find('\n'));
    return hash == std::string::npos ? std::string() : out.substr(hash, 7);
}

// The program with a stand-in converter that copies a bitmap of one colour for each page and
// takes its time for a page when told; the key Space ("{ }" to sendkeys) turns the document's pages.
class CommandWaits : public FilesProgram {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(MakeRoot());
        testfiles::WriteScript((root / "pages").string(), testfiles::PagesStandIn());
        Pages("a.pdf", {{"FF0000", 0, 0, 255}, {"00FF00", 0, 255, 0}, {"0000FF", 255, 0, 0}});
        Pages("b.pdf", {{"0000FF", 255, 0, 0}, {"FF0000", 0, 0, 255}});
        testfiles::WriteBytes((root / "p.bmp").string(), testfiles::ColourBitmapFile(400, 200, 0, 255, 255));
        ASSERT_NO_FATAL_FAILURE(
            Launch({"OV_CONVERTER=" + (root / "pages").string(), "OV_TEST_LOG=" + (root / "log").string()}));
    }

    struct Page {
        const char* rgb;
        std::uint8_t blue, green, red;
    };
    void Pages(const std::string& document, const std::vector<Page>& pages) {
        std::vector<std::array<double, 3>> colours(pages.size(), {1, 1, 1});
        testfiles::WriteBytes((root / document).string(), testfiles::MakePdf(colours));
        for (std::size_t n = 0; n < pages.size(); ++n)
            testfiles::WriteBytes((root / (document + "." + std::to_string(n) + ".bmp")).string(),
                                  testfiles::ColourBitmapFile(400, 200, pages[n].blue, pages[n].green, pages[n].red));
    }

    // The last page the converter was asked for, "<document> <page>".
    std::string LastAsked() const {
        std::string log = testfiles::ReadBytes((root / "log").string());
        if (!log.empty() && log.back() == '\n') log.pop_back();
        return log.substr(log.rfind('\n') + 1);
    }
    std::string AskedBecomes(const std::string& expected) const {
        for (int i = 0; i < 100 && LastAsked() != expected; ++i) std::this_thread::sleep_for(100ms);
        return LastAsked();
    }
    // Once the slow page is done and everything that came meanwhile has run.
    void WaitEnded() {
        for (int i = 0; i < 100 && !fs::exists(root / "a.pdf.1.slept"); ++i) std::this_thread::sleep_for(100ms);
        ASSERT_TRUE(fs::exists(root / "a.pdf.1.slept"));
        ASSERT_TRUE(client->ask("status", 60s).has_value());
    }
    std::string ColourBecomes(const std::string& expected) const {
        std::string colour;
        for (int i = 0; i < 50; ++i) {
            colour = MiddleColour(xserver.display(), window);
            if (colour == expected) break;
            std::this_thread::sleep_for(100ms);
        }
        return colour;
    }
};

TEST_F(CommandWaits, ACommandDuringAWaitForAPageRunsAfterItAndOneDocumentIsShown) {
    const struct {
        const char* command;
        std::string caption;
        const char* colour;
        const char* nextPage;  // what Space then asks the converter for, and its colour; nullptr: not tried
        const char* nextColour;
    } cases[] = {
        {"display b.pdf", "Ovelio, b.pdf.bmp", "#0000FF", "b.pdf 1", "#FF0000"},
        {"display a.pdf", "Ovelio, a.pdf.bmp", "#FF0000", "a.pdf 1", "#00FF00"},
        {"display p.bmp", "Ovelio, p.bmp", "#FFFF00", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_EQ(client->ask("display " + (root / "a.pdf").string(), 60s), "ok");
        ASSERT_EQ(CaptionBecomes("Ovelio, a.pdf.bmp"), "Ovelio, a.pdf.bmp");
        // The second page takes two seconds; the command arrives meanwhile.
        fs::remove(root / "a.pdf.1.slept");
        testfiles::WriteBytes((root / "a.pdf.1.sleep").string(), "2");
        ASSERT_EQ(client->ask("sendkeys { }", 60s), "ok");
        ASSERT_EQ(AskedBecomes("a.pdf 1"), "a.pdf 1");
        const std::string word = c.command;
        const std::string path = (root / word.substr(word.find(' ') + 1)).string();
        EXPECT_EQ(client->ask(word.substr(0, word.find(' ') + 1) + path, 60s), "ok");
        ASSERT_NO_FATAL_FAILURE(WaitEnded());
        EXPECT_EQ(CaptionBecomes(c.caption), c.caption);
        EXPECT_EQ(ColourBecomes(c.colour), c.colour);
        if (c.nextPage == nullptr) continue;
        // Paging goes on from the page shown, in the document shown.
        EXPECT_EQ(client->ask("sendkeys { }", 60s), "ok");
        EXPECT_EQ(AskedBecomes(c.nextPage), c.nextPage);
        EXPECT_EQ(ColourBecomes(c.nextColour), c.nextColour);
        EXPECT_EQ(CaptionBecomes(c.caption), c.caption);
    }

    // Keys sent during the wait are handled after it, not dropped: F7 chooses the next mode.
    ASSERT_EQ(client->ask("display " + (root / "a.pdf").string(), 60s), "ok");
    fs::remove(root / "a.pdf.1.slept");
    testfiles::WriteBytes((root / "a.pdf.1.sleep").string(), "2");
    ASSERT_EQ(client->ask("sendkeys { }", 60s), "ok");
    ASSERT_EQ(AskedBecomes("a.pdf 1"), "a.pdf 1");
    EXPECT_EQ(client->ask("sendkeys {F7}", 60s), "ok");
    ASSERT_NO_FATAL_FAILURE(WaitEnded());
    const std::string status = client->ask("status", 60s).value_or("no reply");
    EXPECT_NE(status.find("\niScenario 1\n"), std::string::npos) << status;
    ASSERT_EQ(kill(program, SIGTERM), 0);
    EXPECT_EQ(WaitExit(program, 60s), 1);
}

// ---------------------------------------------------------------- A camera that a picture stops

// The program on a room camera of the test media server, with the video transform registered.
class CameraFiles : public FilesProgram {
protected:
    void SetUp() override {
        ASSERT_GT(server.port(), 0);
        ASSERT_NO_FATAL_FAILURE(MakeRoot());
        fs::copy_file(fs::path(OV_PROGRAM_DIR) / "libQNRClientVideoFilter.so", folder / "libQNRClientVideoFilter.so");
        const pid_t registering = Spawn(
            {(fs::path(OV_PROGRAM_DIR) / "ov_regsvr").string(), (folder / "libQNRClientVideoFilter.so").string()},
            {"OV_REGISTRY_FILE=" + (root / "registry.reg").string()});
        ASSERT_EQ(WaitExit(registering, 30s), 0);
    }

    // The caption once it begins with `start`, or the last one read after a minute.
    std::string CaptionStartsWith(const std::string& start) const {
        std::string caption;
        for (int i = 0; i < 600; ++i) {
            caption = WindowName(xserver.display(), window);
            if (caption.rfind(start, 0) == 0) break;
            std::this_thread::sleep_for(100ms);
        }
        return caption;
    }

    ovtest::MediaServer server{{"--width", "160", "--height", "120", "--fps", "10"}};
};

TEST_F(CameraFiles, APictureThatFailsToLoadStopsThePlayingCameraAndSaysSo) {
    testfiles::WriteBytes((root / "broken.jpg").string(), std::string("\xFF\xD8\xFF\xE0", 4) + "no picture here");
    const struct {
        bool labelInCaption;
        std::string caption;
    } cases[] = {
        {false, "Ovelio, video source stopped"},  // the label on screen, the caption says why
        {true, "Ovelio, Disconnection"},          // the label's text in the caption
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        ASSERT_NO_FATAL_FAILURE(Launch({}, server.address(), c.labelInCaption));
        // The camera plays: its frames turn the activity text of the caption.
        ASSERT_EQ(CaptionStartsWith("Ovelio, camera").rfind("Ovelio, camera", 0), 0u);
        EXPECT_EQ(client->ask("display " + (root / "broken.jpg").string(), 60s), "ok");
        EXPECT_EQ(CaptionBecomes(c.caption), c.caption);
        EXPECT_NE(client->ask("status", 60s).value_or("no reply").find("\nstatusSource 1\n"), std::string::npos);
        ASSERT_EQ(kill(program, SIGTERM), 0);
        EXPECT_EQ(WaitExit(program, 60s), 1);
        program = -1;
    }
}

}  // namespace
