// The shared frame memory: creation by the viewer, the writer's header and cut, the reader's
// checks of the header and its answers.
#include "tests/platform/sharedmem/private_shm.h"
#include "tests/platform/sharedmem/shm_fixture.h"
#include "tests/support/root_only.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using platform::SharedFrameTake;

// Builds a header whose offset is always kSharedFrameDataOffset and whose times follow the
// counter, e.g. counter 1 gives startTime 1001 and stopTime 2001, the values the header test
// checks.
ov::SharedFrameHeader header(std::int32_t counter, std::int32_t width, std::int32_t height, std::int32_t length)
{
    // Value-initialised, so any field not assigned below is zero rather than indeterminate.
    ov::SharedFrameHeader h{};
    h.dataOffset = ov::kSharedFrameDataOffset;
    h.dataLength = length;
    h.height = height;
    h.width = width;
    h.frameCounter = counter;
    h.startTime = 1000 + counter;
    h.stopTime = 2000 + counter;
    return h;
}

// Raw bytes of the object, bypassing the writer and reader.
std::vector<std::uint8_t> rawBytes(const std::string& objectName, std::int64_t count)
{
    platform::SharedMemoryView view;
    // EXPECT rather than ASSERT, since gtest's ASSERT macros only compile in functions returning
    // void; a failed open is reported and the test goes on.
    EXPECT_EQ(view.Open(objectName, count, ov::kSharedFrameMapSize), platform::SharedMemoryView::OpenResult::Opened);
    // Nothing mapped gives an empty vector, so callers count over no bytes instead of reading
    // through a null pointer.
    if (view.data() == nullptr) return {};
    return std::vector<std::uint8_t>(view.data(), view.data() + count);
}

// Puts a header straight into the object without the writer, so tests can place headers the writer
// would never produce.
void writeRawHeader(const std::string& objectName, const ov::SharedFrameHeader& h)
{
    platform::SharedMemoryView view;
    // Maps only the first 64 bytes, the header area, while still requiring the object to have the
    // full frame-memory size.
    ASSERT_EQ(view.Open(objectName, 64, ov::kSharedFrameMapSize), platform::SharedMemoryView::OpenResult::Opened);
    std::memcpy(view.data(), &h, sizeof h);
}

// Whether the object of that name exists.
bool Exists(const std::string& objectName) {
    // No O_CREAT, so the check can never make the object it asks about.
    const int fd = shm_open(objectName.c_str(), O_RDONLY, 0);
    if (fd >= 0) close(fd);
    return fd >= 0;
}

}  // namespace

TEST_F(SharedFrameFixture, NameIsOfThisProcessUnguessableAndPublished) {
    // For a uid of 1000 the prefix reads "/" + mapName_ + "-1000-", the base from the fixture's
    // environment variable followed by the user.
    const std::string prefix = "/" + mapName_ + "-" + std::to_string(getuid()) + "-";
    EXPECT_EQ(platform::SharedFramePrefix(), prefix);
    create();
    const std::string start = prefix + std::to_string(getpid()) + "-";
    // The name must be the prefix and this pid, then exactly 16 characters.
    ASSERT_EQ(objectName_.size(), start.size() + 16) << objectName_;
    EXPECT_EQ(objectName_.substr(0, start.size()), start);
    // Those 16 characters must all be lowercase hex digits.
    EXPECT_EQ(objectName_.find_first_not_of("0123456789abcdef", start.size()), std::string::npos) << objectName_;
    // The name the transform in this process writes to.
    EXPECT_EQ(platform::SharedFrameObjectName(), objectName_);

    // A second memory of the same process and base gets a name of its own.
    platform::SharedMemoryOwner second;
    // Same process, same base: creation must still pick a different suffix.
    ASSERT_TRUE(platform::CreateSharedFrame(second));
    EXPECT_NE(second.name(), objectName_);
    EXPECT_EQ(second.name().substr(0, start.size()), start);
    // The published name follows the most recent creation, not the first one.
    EXPECT_EQ(platform::SharedFrameObjectName(), second.name());
    second.Close();

    // Without the variable the prefix falls back to the base "UMBufMap".
    unsetenv("OV_SHARED_FRAME_NAME");
    EXPECT_EQ(platform::SharedFramePrefix(), "/UMBufMap-" + std::to_string(getuid()) + "-");
}

TEST_F(SharedFrameFixture, ANameTakenBeforeIsNeverTakenOver) {
    // An object already there under the name: creation refuses it and leaves it alone.
    platform::SharedMemoryOwner first;
    // A 4096-byte object takes the name first.
    ASSERT_TRUE(first.Create(objectName_, 4096));
    platform::SharedMemoryOwner second;
    // Creating under a taken name fails with EEXIST and leaves the second owner closed.
    EXPECT_FALSE(second.Create(objectName_, ov::kSharedFrameMapSize));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_FALSE(second.IsOpen());
    platform::SharedMemoryView view;
    // The first object is still 4096 bytes: a view asking 4096 opens, one asking the full map size
    // fails to map, so the refused creation did not resize it.
    EXPECT_EQ(view.Open(objectName_, 64, 4096), platform::SharedMemoryView::OpenResult::Opened);
    EXPECT_EQ(view.Open(objectName_, 64, ov::kSharedFrameMapSize), platform::SharedMemoryView::OpenResult::MapFailed);
}

TEST_F(SharedFrameFixture, AnotherUserCannotTakeTheNameFirst) {
    // Switching between two other users needs root; otherwise the test is skipped.
    if (geteuid() != 0) OV_SKIP_ROOT_TEST("two users of its own need root");
    // Two uids other than root's, one for the viewer and one for the user that plants names first.
    constexpr uid_t kViewer = 65534;
    constexpr uid_t kOther = 65533;
    const std::string base = mapName_;
    // The viewer waits on a pipe until the other user has made every name it can foresee.
    int go[2];
    int report[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(report), 0);
    const pid_t viewer = fork();
    ASSERT_GE(viewer, 0);
    if (viewer == 0) {
        char c;
        // The group is dropped before the user, since after setuid away from root setgid would
        // fail.
        if (setgid(kViewer) != 0 || setuid(kViewer) != 0 || read(go[0], &c, 1) != 1) _exit(2);
        platform::SharedMemoryOwner owner;
        const bool made = platform::CreateSharedFrame(owner);
        // On failure the errno text is sent instead, so the prefix check below shows why.
        const std::string name = made ? owner.name() : std::string("failed: ") + std::strerror(errno);
        if (write(report[1], name.data(), name.size()) != static_cast<ssize_t>(name.size())) _exit(2);
        // Closing the write end lets the parent's read loop reach end of file.
        close(report[1]);
        char wait;
        // Blocks until the parent writes again, keeping the owner and its object alive for the
        // checks.
        if (read(go[0], &wait, 1) < 0) _exit(2);  // keeps the memory until told to end
        _exit(0);
    }
    const std::string viewerPrefix = "/" + base + "-" + std::to_string(kViewer) + "-";
    // Every name the other user could compute in advance: the base and uid without a dash, the
    // bare prefix, prefix and pid, and pid with the all-zero and all-f suffixes.
    const std::vector<std::string> foreseen = {
        "/" + base + "-" + std::to_string(kViewer),
        viewerPrefix,
        viewerPrefix + std::to_string(viewer),
        viewerPrefix + std::to_string(viewer) + "-0000000000000000",
        viewerPrefix + std::to_string(viewer) + "-ffffffffffffffff",
    };
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        if (setgid(kOther) != 0 || setuid(kOther) != 0) _exit(2);
        for (const std::string& name : foreseen) {
            // O_EXCL with mode 0666 and the full size: each planted name is a ready-looking object
            // open to anyone.
            const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
            // Exit code 3 tells the parent that a name could not be planted.
            if (fd < 0 || ftruncate(fd, ov::kSharedFrameMapSize) != 0) _exit(3);
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(other, &status, 0), other);
    // The viewer is released only after every foreseen name is planted, so its creation meets all
    // of them.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_EQ(write(go[1], "g", 1), 1);
    // The parent's own copy of the write end must be closed too, or the read loop would never see
    // end of file.
    close(report[1]);
    std::string name;
    char buffer[256];
    // Reads until end of file, since the name may arrive in more than one piece.
    for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) name.append(buffer, static_cast<std::size_t>(n));
    close(report[0]);

    EXPECT_EQ(name.substr(0, viewerPrefix.size()), viewerPrefix) << name;
    // None of the planted names may have been taken over.
    for (const std::string& taken : foreseen) EXPECT_NE(name, taken);
    struct stat st {};
    const int fd = shm_open(name.c_str(), O_RDONLY, 0);
    EXPECT_GE(fd, 0) << name;
    if (fd >= 0) {
        ASSERT_EQ(fstat(fd, &st), 0);
        close(fd);
        // The object must belong to the viewer's uid with mode 0600, so the other user can neither
        // have made it nor open it.
        EXPECT_EQ(st.st_uid, kViewer);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    // The second byte ends the viewer's wait.
    ASSERT_EQ(write(go[1], "e", 1), 1);
    close(go[1]);
    close(go[0]);
    ASSERT_EQ(waitpid(viewer, &status, 0), viewer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The viewer left with _exit, so its object is still there; root removes it and every planted
    // name.
    for (const std::string& taken : foreseen) shm_unlink(taken.c_str());
    shm_unlink(name.c_str());
}

TEST_F(SharedFrameFixture, WithoutObjectWriterAndReaderAnswerOne)
{
    // Twelve bytes to match the header's length of 12 for a 2 by 2 frame.
    std::vector<std::uint8_t> pixels(12, 7);
    platform::SharedFrameCopy copy;
    // objectName_ was never created in SetUp, and the empty string names nothing; both must answer
    // the same.
    for (const std::string& name : {objectName_, std::string()}) {
        // The writer answers 1 when no object exists under the name.
        EXPECT_EQ(platform::WriteSharedFrameTo(name, header(1, 2, 2, 12), pixels.data()), 1) << name;
        EXPECT_EQ(platform::TakeSharedFrame(name, 0, copy), SharedFrameTake::NoMapping) << name;
    }
}

TEST_F(SharedFrameFixture, CreatedObjectIsZeroOwnerOnlyAndReadsAsNothingNew)
{
    create();
    const int fd = shm_open(objectName_.c_str(), O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    struct stat st {};
    ASSERT_EQ(fstat(fd, &st), 0);
    close(fd);
    // Only the owner may read or write the new object.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // It is sized to the full frame-memory size at creation.
    EXPECT_EQ(st.st_size, ov::kSharedFrameMapSize);

    const auto bytes = rawBytes(objectName_, 4096);
    // Its first 4096 bytes, the header among them, are all zero.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), 4096);
    platform::SharedFrameCopy copy;
    // An all-zero header read with last-seen counter 0 answers NothingNew, not a frame.
    EXPECT_EQ(platform::TakeSharedFrame(objectName_, 0, copy), SharedFrameTake::NothingNew);
}

TEST_F(SharedFrameFixture, MemoriesOfDeadViewersAreRemovedAndNoOtherOne) {
    const std::string prefix = platform::SharedFramePrefix();
    // A viewer that dies without closing its memory, as a crashed one does.
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t crashed = fork();
    ASSERT_GE(crashed, 0);
    // The child makes a frame memory and leaves by _exit, so no destructor closes it, as when a
    // viewer crashes.
    if (crashed == 0) {
        platform::SharedMemoryOwner owner;
        if (!platform::CreateSharedFrame(owner)) _exit(2);
        const std::string& name = owner.name();
        _exit(write(report[1], name.data(), name.size()) == static_cast<ssize_t>(name.size()) ? 0 : 2);
    }
    // Closing the parent's write end means the read ends once the child is gone.
    close(report[1]);
    char buffer[256];
    // One read suffices here, as the name fits the 256-byte buffer.
    const ssize_t n = read(report[0], buffer, sizeof buffer);
    close(report[0]);
    int status = 0;
    ASSERT_EQ(waitpid(crashed, &status, 0), crashed);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_GT(n, 0);
    const std::string deadOnes(buffer, static_cast<std::size_t>(n));
    // The crashed viewer's memory must really be there before cleanup is tested.
    ASSERT_TRUE(Exists(deadOnes));

    // What must stay: a live viewer's memory (this process's), a memory under a dead pid whose
    // creator still holds it (a process of another pid namespace), and names of another form.
    platform::SharedMemoryOwner live;
    // A memory under this live process's pid.
    ASSERT_TRUE(live.CreateUnique(prefix, 4096));
    platform::SharedMemoryOwner held;
    // The dead pid and a valid 16-digit hex suffix, yet its owner in this process still holds it.
    ASSERT_TRUE(held.Create(prefix + std::to_string(crashed) + "-0123456789abcdef", 4096));
    platform::SharedMemoryOwner otherForm;
    // The dead pid but a suffix that is not 16 hex digits.
    ASSERT_TRUE(otherForm.Create(prefix + std::to_string(crashed) + "-notours", 4096));

    // Creating the fixture's memory runs the cleanup that these checks observe.
    create();
    EXPECT_FALSE(Exists(deadOnes));
    for (const auto* kept : {&live, &held, &otherForm}) EXPECT_TRUE(Exists(kept->name())) << kept->name();
    EXPECT_TRUE(Exists(objectName_));
    // Its creator removes it when it ends.
    owner_.Close();
    // Close removes the object, not just the mapping.
    EXPECT_FALSE(Exists(objectName_));
}

TEST_F(SharedFrameFixture, TwoViewersKeepTheirFramesApartAndOneEndingLeavesTheOther) {
    platform::SharedMemoryOwner firstOwner;
    ASSERT_TRUE(platform::CreateSharedFrame(firstOwner));
    const std::string first = firstOwner.name();
    create();
    const std::string second = objectName_;
    ASSERT_NE(first, second);
    // 48 bytes for the 4 by 4 frame and four times that for the 8 by 8 one, so the two frames
    // differ in both size and content.
    const std::vector<std::uint8_t> one(48, 1);
    const std::vector<std::uint8_t> two(48 * 4, 2);
    // 0 is the writer's answer for a written frame.
    ASSERT_EQ(platform::WriteSharedFrameTo(first, header(1, 4, 4, 48), one.data()), 0);
    ASSERT_EQ(platform::WriteSharedFrameTo(second, header(1, 8, 8, 48 * 4), two.data()), 0);
    platform::SharedFrameCopy copy;
    // Each name yields its own frame: width and pixels must not mix between the memories.
    ASSERT_EQ(platform::TakeSharedFrame(first, 0, copy), SharedFrameTake::Taken);
    EXPECT_EQ(copy.header.width, 4);
    EXPECT_EQ(copy.pixels, one);
    ASSERT_EQ(platform::TakeSharedFrame(second, 0, copy), SharedFrameTake::Taken);
    EXPECT_EQ(copy.header.width, 8);
    EXPECT_EQ(copy.pixels, two);

    // The first viewer ends: its memory goes, the second one's stays and takes frames.
    firstOwner.Close();
    // The first memory is gone once its owner closes it.
    EXPECT_FALSE(Exists(first));
    ASSERT_EQ(platform::WriteSharedFrameTo(second, header(2, 8, 8, 48 * 4), two.data()), 0);
    // Counter 2 after last-seen 1 is a new frame.
    EXPECT_EQ(platform::TakeSharedFrame(second, 1, copy), SharedFrameTake::Taken);
    EXPECT_EQ(copy.header.frameCounter, 2);
}

TEST_F(SharedFrameFixture, WriterFillsHeaderLeavesReservedAndReaderTakesFrame)
{
    create();
    // The size comes from frameRowStep for width 5 and 3 rows, the same rule the writer's callers
    // use.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(ov::frameRowStep(5) * 3));
    // A pattern of i*7+1 truncated to a byte, so a shifted or misplaced copy shows as a mismatch.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 + 1);
    const auto h = header(1, 5, 3, static_cast<std::int32_t>(pixels.size()));
    ASSERT_EQ(platform::WriteSharedFrameTo(objectName_, h, pixels.data()), 0);

    // Reads the 64-byte header area and the pixels after it.
    const auto bytes = rawBytes(objectName_, 64 + static_cast<std::int64_t>(pixels.size()));
    ov::SharedFrameHeader read{};
    std::memcpy(&read, bytes.data(), sizeof read);
    EXPECT_EQ(read.dataOffset, 64);
    EXPECT_EQ(read.dataLength, static_cast<std::int32_t>(pixels.size()));
    EXPECT_EQ(read.height, 3);
    EXPECT_EQ(read.width, 5);
    EXPECT_EQ(read.frameCounter, 1);
    EXPECT_EQ(std::int64_t{read.startTime}, 1001);
    EXPECT_EQ(std::int64_t{read.stopTime}, 2001);
    // Bytes 36 to 63 are all zero: the writer fills the fields and leaves the 28 bytes after them
    // as they were.
    EXPECT_EQ(std::count(bytes.begin() + 36, bytes.begin() + 64, 0), 28);
    // Pixels start at offset 64, matching dataOffset.
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), bytes.begin() + 64));

    platform::SharedFrameCopy copy;
    ASSERT_EQ(platform::TakeSharedFrame(objectName_, 0, copy), SharedFrameTake::Taken);
    EXPECT_EQ(copy.pixels, pixels);
    EXPECT_EQ(copy.header.frameCounter, 1);
    // Last-seen 1 with counter 1 answers NothingNew.
    EXPECT_EQ(platform::TakeSharedFrame(objectName_, 1, copy), SharedFrameTake::NothingNew);
}

TEST_F(SharedFrameFixture, WriterCutsFrameAboveCapacityAndKeepsLength)
{
    create();
    // 5000 bytes more than the pixel area holds.
    const std::int64_t length = ov::kSharedFramePixelCapacity + 5000;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(length), 0x5A);
    // Marks the last byte that fits, at capacity minus one.
    pixels[static_cast<std::size_t>(ov::kSharedFramePixelCapacity - 1)] = 0xA5;
    // The writer still answers 0 when it has to cut the frame.
    ASSERT_EQ(platform::WriteSharedFrameTo(objectName_, header(3, 4000, 2170, static_cast<std::int32_t>(length)),
                                           pixels.data()),
              0);
    const auto bytes = rawBytes(objectName_, ov::kSharedFrameMapSize);
    ov::SharedFrameHeader read{};
    std::memcpy(&read, bytes.data(), sizeof read);
    // The header keeps the full length, not the cut one.
    EXPECT_EQ(read.dataLength, length);
    // The mapping's last byte holds the marker, so the pixel area runs from offset 64 to the
    // mapping's end and nothing past the capacity was written.
    EXPECT_EQ(bytes.back(), 0xA5);
    EXPECT_EQ(bytes[64], 0x5A);
    // The reader takes what the mapping holds of it, and not a byte beyond.
    platform::SharedFrameCopy copy;
    ASSERT_EQ(platform::TakeSharedFrame(objectName_, 0, copy), SharedFrameTake::Taken);
    EXPECT_EQ(copy.header.dataLength, length);
    // The copy holds exactly the capacity, although the header claims more.
    ASSERT_EQ(static_cast<std::int64_t>(copy.pixels.size()), ov::kSharedFramePixelCapacity);
    EXPECT_EQ(copy.pixels.front(), 0x5A);
    EXPECT_EQ(copy.pixels.back(), 0xA5);
}

TEST_F(SharedFrameFixture, LengthZeroAnswersTwoUntilNextFrame)
{
    create();
    // Length zero with no pixel pointer is accepted by the writer.
    ASSERT_EQ(platform::WriteSharedFrameTo(objectName_, header(4, 8, 8, 0), nullptr), 0);
    platform::SharedFrameCopy copy;
    // With last-seen 2 and counter 4 the frame is Unreadable, and asking again gives the same
    // answer; the frame is not consumed.
    EXPECT_EQ(platform::TakeSharedFrame(objectName_, 2, copy), SharedFrameTake::Unreadable);
    EXPECT_EQ(platform::TakeSharedFrame(objectName_, 2, copy), SharedFrameTake::Unreadable);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(ov::frameRowStep(8) * 8), 9);
    ASSERT_EQ(platform::WriteSharedFrameTo(objectName_, header(5, 8, 8, static_cast<std::int32_t>(pixels.size())),
                                           pixels.data()),
              0);
    // A frame with pixels under counter 5 is taken again.
    EXPECT_EQ(platform::TakeSharedFrame(objectName_, 2, copy), SharedFrameTake::Taken);
}

TEST_F(SharedFrameFixture, UnsoundHeadersAreNothingNew)
{
    create();
    struct Case {
        const char* what;
        ov::SharedFrameHeader h;
    };
    // Starts every case from a sound header (counter 7, 4 by 4, 48 bytes) and alters one field.
    auto with = [](auto change) {
        auto h = header(7, 4, 4, 48);
        change(h);
        return h;
    };
    const Case cases[] = {
        {"offset 0", with([](auto& h) { h.dataOffset = 0; })},
        {"offset 65", with([](auto& h) { h.dataOffset = 65; })},
        {"negative length", with([](auto& h) { h.dataLength = -48; })},
        {"width 0", with([](auto& h) { h.width = 0; })},
        {"negative height (top-down)", with([](auto& h) { h.height = -4; })},
    };
    platform::SharedFrameCopy copy;
    // Each case reuses counter 7 with last-seen 0, so only the altered field can explain
    // NothingNew.
    for (const auto& c : cases) {
        writeRawHeader(objectName_, c.h);
        EXPECT_EQ(platform::TakeSharedFrame(objectName_, 0, copy), SharedFrameTake::NothingNew) << c.what;
    }
    // The mapping's whole length is taken; a longer one (a frame the writer cut) is taken as far
    // as the mapping holds it.
    for (const std::int64_t length :
         {ov::kSharedFramePixelCapacity, ov::kSharedFramePixelCapacity + 1, std::int64_t{INT32_MAX}}) {
        // Lengths of exactly the capacity, one beyond and INT32_MAX, all of which fit an int32.
        writeRawHeader(objectName_, with([length](auto& h) { h.dataLength = static_cast<std::int32_t>(length); }));
        EXPECT_EQ(platform::TakeSharedFrame(objectName_, 0, copy), SharedFrameTake::Taken) << length;
        // In each case the copy is capped at the capacity.
        EXPECT_EQ(static_cast<std::int64_t>(copy.pixels.size()), ov::kSharedFramePixelCapacity) << length;
    }
}

TEST_F(SharedFrameFixture, ShortOrForeignObjectIsNotMapped)
{
    platform::SharedMemoryOwner shortOne;
    // A 4096-byte object under the name, far shorter than a frame memory.
    ASSERT_TRUE(shortOne.Create(objectName_, 4096));
    std::vector<std::uint8_t> pixels(48, 1);
    // The writer answers 2 for an object it cannot map at full size.
    EXPECT_EQ(platform::WriteSharedFrameTo(objectName_, header(1, 4, 4, 48), pixels.data()), 2);
    platform::SharedFrameCopy copy;
    // The reader answers Unreadable for the same object, not NoMapping.
    EXPECT_EQ(platform::TakeSharedFrame(objectName_, 0, copy), SharedFrameTake::Unreadable);
}

TEST_F(SharedFrameFixture, ReaderFindingWriterBusyAnswersNothingNew)
{
    create();
    std::vector<std::uint8_t> pixels(48, 1);
    ASSERT_EQ(platform::WriteSharedFrameTo(objectName_, header(1, 4, 4, 48), pixels.data()), 0);
    platform::SharedMemoryView writer;
    // A view of its own takes the exclusive lock, as a writer in mid-frame holds it.
    ASSERT_EQ(writer.Open(objectName_, 64, ov::kSharedFrameMapSize), platform::SharedMemoryView::OpenResult::Opened);
    writer.LockExclusive();
    platform::SharedFrameCopy copy;
    // While the lock is held the reader returns NothingNew instead of waiting.
    EXPECT_EQ(platform::TakeSharedFrame(objectName_, 0, copy), SharedFrameTake::NothingNew);
    writer.Unlock();
    // Once the lock is released the same frame is taken.
    EXPECT_EQ(platform::TakeSharedFrame(objectName_, 0, copy), SharedFrameTake::Taken);
}

TEST_F(SharedFrameFixture, KeptViewsFollowTheObjectTheNameDenotes)
{
    // Writer and reader keep their mapping between calls: a replaced object (a second instance
    // of the viewer), a removed one and a short one must each be seen at the next call.
    std::vector<std::uint8_t> pixels(48);
    platform::SharedFrameCopy copy;
    for (std::int32_t number = 1; number <= 2; ++number) {
        // Round 1 makes the memory; round 2 replaces it with a new object under the same name.
        if (number == 1) {
            create();
        } else {
            // Another object under the same name.
            owner_.Close();
            // Same name, new object: kept mappings of the old one would miss this write.
            ASSERT_TRUE(owner_.Create(objectName_, ov::kSharedFrameMapSize));
        }
        std::fill(pixels.begin(), pixels.end(), static_cast<std::uint8_t>(number));
        ASSERT_EQ(platform::WriteSharedFrameTo(objectName_, header(number, 4, 4, 48), pixels.data()), 0);
        const auto bytes = rawBytes(objectName_, 64 + 48);
        // The raw bytes prove the write reached the object the name now denotes.
        EXPECT_EQ(std::count(bytes.begin() + 64, bytes.end(), number), 48) << number;
        ASSERT_EQ(platform::TakeSharedFrame(objectName_, 0, copy), SharedFrameTake::Taken) << number;
        EXPECT_EQ(copy.header.frameCounter, number);
        EXPECT_EQ(copy.pixels, pixels);
    }
    // Removes the object, so the name denotes nothing.
    owner_.Close();
    // Writer answers 1 and reader NoMapping once the name is gone.
    EXPECT_EQ(platform::WriteSharedFrameTo(objectName_, header(3, 4, 4, 48), pixels.data()), 1);
    EXPECT_EQ(platform::TakeSharedFrame(objectName_, 0, copy), SharedFrameTake::NoMapping);

    platform::SharedMemoryOwner shortOne;
    // A short object under the old name.
    ASSERT_TRUE(shortOne.Create(objectName_, 4096));
    EXPECT_EQ(platform::WriteSharedFrameTo(objectName_, header(4, 4, 4, 48), pixels.data()), 2);
    EXPECT_EQ(platform::TakeSharedFrame(objectName_, 0, copy), SharedFrameTake::Unreadable);
    shortOne.Close();
    // create() gives objectName_ a new name, so the last write and read reach a fresh object.
    create();
    EXPECT_EQ(platform::WriteSharedFrameTo(objectName_, header(5, 4, 4, 48), pixels.data()), 0);
    EXPECT_EQ(platform::TakeSharedFrame(objectName_, 0, copy), SharedFrameTake::Taken);
    EXPECT_EQ(copy.header.frameCounter, 5);
}

TEST_F(SharedFrameFixture, TakenPixelsAreHandedOverInPlaceAndARefusalIsUnreadable)
{
    create();
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(ov::frameRowStep(5) * 3));
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 3 + 2);
    ASSERT_EQ(platform::WriteSharedFrameTo(objectName_, header(7, 5, 3, static_cast<std::int32_t>(pixels.size())),
                                           pixels.data()),
              0);
    platform::SharedFrameCopy copy;
    // Pixels of the copy that must stay untouched when a callback takes the frame.
    copy.pixels.assign(3, 9);  // left as it is
    std::vector<std::uint8_t> seen;
    std::int32_t seenNumber = 0;
    // Receives the header, the pixels in the mapping and their byte count, and keeps them.
    const auto keep = [&](const ov::SharedFrameHeader& h, const std::uint8_t* p, std::int64_t bytes) {
        seenNumber = h.frameCounter;
        seen.assign(p, p + bytes);
        return true;
    };
    const auto refuse = [](const ov::SharedFrameHeader&, const std::uint8_t*, std::int64_t) { return false; };
    // A callback returning false makes the frame Unreadable.
    EXPECT_EQ(platform::TakeSharedFrameWith(objectName_, 0, copy, refuse), SharedFrameTake::Unreadable);
    ASSERT_EQ(platform::TakeSharedFrameWith(objectName_, 0, copy, keep), SharedFrameTake::Taken);
    EXPECT_EQ(seenNumber, 7);
    EXPECT_EQ(seen, pixels);
    // Only the header is copied into copy; its pixels stay the three 9s.
    EXPECT_EQ(copy.header.frameCounter, 7);
    EXPECT_EQ(copy.pixels, std::vector<std::uint8_t>(3, 9));
    seen.clear();
    // Counter 7 after last-seen 7 answers NothingNew and never calls the callback.
    EXPECT_EQ(platform::TakeSharedFrameWith(objectName_, 7, copy, keep), SharedFrameTake::NothingNew);
    EXPECT_TRUE(seen.empty());
}

namespace {

// A pid that ran and is gone.
pid_t DeadPid() {
    // The child exits at once and is reaped, so its pid belongs to no running process.
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

// The kinds of entry planted under a dead viewer's name.
enum class Entry { Fifo, Link, Folder, Socket, File };

// Makes the entry at path as the user uid, from a child process of that user; true when made.
bool Plant(Entry kind, const std::string& path, uid_t uid, const std::string& linkTarget) {
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        // Gid before uid, as after dropping the uid the gid could no longer be changed; no switch
        // when already that user.
        if (uid != geteuid() && (setresgid(uid, uid, uid) != 0 || setresuid(uid, uid, uid) != 0)) _exit(2);
        int made = -1;
        switch (kind) {
        case Entry::Fifo: made = mkfifo(path.c_str(), 0666); break;
        case Entry::Link: made = symlink(linkTarget.c_str(), path.c_str()); break;
        case Entry::Folder: made = mkdir(path.c_str(), 0777); break;
        case Entry::Socket: {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // The path and its terminating NUL must fit sun_path; otherwise exit code 3.
            if (path.size() >= sizeof address.sun_path) _exit(3);
            std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
            const int s = socket(AF_UNIX, SOCK_STREAM, 0);
            // Binding creates the socket's file at the path.
            made = s < 0 ? -1 : bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address);
            break;
        }
        // O_EXCL, so an entry already at the path fails.
        case Entry::File: made = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666) >= 0 ? 0 : -1; break;
        }
        _exit(made == 0 ? 0 : 1);
    }
    int status = 0;
    // True only for a normal exit with code 0.
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The type bits each kind must keep, compared with st_mode masked by S_IFMT.
mode_t EntryType(Entry kind) {
    switch (kind) {
    case Entry::Fifo: return S_IFIFO;
    case Entry::Link: return S_IFLNK;
    case Entry::Folder: return S_IFDIR;
    case Entry::Socket: return S_IFSOCK;
    case Entry::File: return S_IFREG;
    }
    return 0;
}

}  // namespace

TEST_F(SharedFrameFixture, AnythingButARegularFileOfOursUnderADeadViewersNameIsLeftAlone) {
    if (geteuid() != 0) OV_SKIP_ROOT_TEST("planting entries as another user needs root");
    constexpr uid_t kOther = 65534;
    // A short base: a socket's path must fit in sockaddr_un.
    setenv("OV_SHARED_FRAME_NAME", ("OvDead-" + std::to_string(getpid())).c_str(), 1);
    const std::string prefix = platform::SharedFramePrefix();
    // On Linux the objects appear as files in /dev/shm, so entries planted there carry object
    // names.
    const std::string folder = "/dev/shm/";
    const pid_t dead = DeadPid();
    int drawn = 0;
    // Each call draws the next suffix, so the first name ends in "-0000000000000001" and every
    // case gets its own.
    const auto deadName = [&] {
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016x", ++drawn);
        return prefix.substr(1) + std::to_string(dead) + "-" + hex;
    };
    // What a link could lead to: a regular file of ours that no creator holds.
    const std::string target = folder + prefix.substr(1) + "target";
    // The link's target: a regular file of this user, outside the dead-pid name form.
    ASSERT_TRUE(Plant(Entry::File, target, geteuid(), ""));

    struct Case {
        const char* what;
        Entry kind;
        uid_t uid;
        std::string path;
    };
    std::vector<Case> cases = {
        {"another user's FIFO", Entry::Fifo, kOther, {}},
        {"another user's link", Entry::Link, kOther, {}},
        {"another user's folder", Entry::Folder, kOther, {}},
        {"another user's socket", Entry::Socket, kOther, {}},
        {"another user's regular file", Entry::File, kOther, {}},
        {"our FIFO", Entry::Fifo, geteuid(), {}},
        {"our link", Entry::Link, geteuid(), {}},
        {"our folder", Entry::Folder, geteuid(), {}},
        {"our socket", Entry::Socket, geteuid(), {}},
    };
    // Every case sits under the dead pid with a valid suffix, so only its kind or owner decides
    // whether it stays.
    for (Case& c : cases) {
        c.path = folder + deadName();
        ASSERT_TRUE(Plant(c.kind, c.path, c.uid, target)) << c.what;
    }
    // Beside them, what a crashed viewer left: removed.
    const std::string crashed = folder + deadName();
    // The one entry cleanup may remove: a regular file of this user under the dead pid.
    ASSERT_TRUE(Plant(Entry::File, crashed, geteuid(), ""));

    // In a child, for a call stuck on a FIFO would never return.
    const std::string outcome = privateshm::RunInChild(
        [&] { return std::to_string(platform::RemoveDeadObjects(prefix)); }, std::chrono::seconds(30));
    // Exactly one object removed.
    EXPECT_EQ(outcome, "1") << "RemoveDeadObjects";
    struct stat st {};
    // lstat, so a removed entry is not hidden by a link.
    EXPECT_NE(lstat(crashed.c_str(), &st), 0) << "the crashed viewer's memory stayed";
    for (const Case& c : cases) {
        ASSERT_EQ(lstat(c.path.c_str(), &st), 0) << c.what << " was removed";
        // Each entry keeps its kind and owner, not replaced by anything else.
        EXPECT_EQ(st.st_mode & S_IFMT, EntryType(c.kind)) << c.what;
        EXPECT_EQ(st.st_uid, c.uid) << c.what;
        if (c.kind == Entry::Folder)
            rmdir(c.path.c_str());
        else
            unlink(c.path.c_str());
    }
    // The target stayed, so the link was not followed.
    EXPECT_EQ(lstat(target.c_str(), &st), 0) << "the link's target was removed";
    unlink(target.c_str());
    unlink(crashed.c_str());
}

// A folder with no room left: the frame memory is not made (not made with a size alone, whose
// pages would be taken at the first write or read and raise SIGBUS there), and an object whose
// pages are not all there is neither written nor read. In a tmpfs of the test's own.
namespace {

// 4 << 20 gives 4194304 bytes for the test's own folder.
constexpr std::int64_t kSmallFolder = 4 << 20;

// Names in /dev/shm except "." and "..", to see what a failed creation left.
std::vector<std::string> FolderEntries() {
    std::vector<std::string> names;
    if (DIR* folder = opendir("/dev/shm")) {
        while (const dirent* entry = readdir(folder))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.push_back(entry->d_name);
        closedir(folder);
    }
    return names;
}

}  // namespace

TEST_F(SharedFrameFixture, OnAFullFolderTheMemoryIsNotMadeAndNothingIsLeft) {
    // A non-empty reason means the private folder cannot be made; the test is skipped.
    if (const std::string why = privateshm::Unavailable(); !why.empty()) OV_SKIP_ROOT_TEST(why);
    std::string skipped;
    const std::string failure = privateshm::RunInside(
        kSmallFolder,
        [] {
            // Fills the folder so no page is left for the memory.
            if (!privateshm::Fill(kSmallFolder)) return std::string("the folder did not fill");
            platform::SharedMemoryOwner owner;
            // Cleared first, so the errno checked below is this creation's.
            errno = 0;
            if (platform::CreateSharedFrame(owner)) return std::string("made on a full folder");
            if (errno != ENOSPC) return std::string("not ENOSPC: ") + std::strerror(errno);
            // A failed creation publishes no name.
            if (!platform::SharedFrameObjectName().empty()) return std::string("a name was published");
            // Only the filler may remain: no half-made object.
            if (FolderEntries() != std::vector<std::string>{"filler"}) return std::string("something was left");
            return std::string();
        },
        skipped);
    // RunInside reports through skipped when it cannot run the body.
    if (!skipped.empty()) OV_SKIP_ROOT_TEST(skipped);
    // An empty failure text means every check in the body passed.
    EXPECT_EQ(failure, "");
}

TEST_F(SharedFrameFixture, OnAFullFolderAnObjectLackingPagesIsNeitherWrittenNorRead) {
    if (const std::string why = privateshm::Unavailable(); !why.empty()) OV_SKIP_ROOT_TEST(why);
    struct Case {
        const char* what;
        std::function<std::string(const std::string& name)> use;
    };
    const Case cases[] = {
        {"writer",
         [](const std::string& name) {
             const std::vector<std::uint8_t> pixels(48, 1);
             // The writer must answer 2 instead of touching pages that are not there.
             const int written = platform::WriteSharedFrameTo(name, header(1, 4, 4, 48), pixels.data());
             return written == 2 ? std::string() : "written: " + std::to_string(written);
         }},
        {"reader",
         [](const std::string& name) {
             platform::SharedFrameCopy copy;
             const SharedFrameTake taken = platform::TakeSharedFrame(name, 0, copy);
             // The reader must answer Unreadable for the same object.
             return taken == SharedFrameTake::Unreadable ? std::string()
                                                         : "taken: " + std::to_string(static_cast<int>(taken));
         }},
    };
    for (const Case& c : cases) {
        std::string skipped;
        const std::string failure = privateshm::RunInside(
            kSmallFolder,
            [&] {
                // Of the memory's size, but its pages not taken yet: sized only, as a folder
                // that fills up later finds it.
                const int fd = shm_open(objectName_.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
                // ftruncate only sets the size; no page is taken yet.
                if (fd < 0 || ftruncate(fd, ov::kSharedFrameMapSize) != 0) return std::string("not made");
                close(fd);
                // Filled after sizing, so the object's pages can no longer be had.
                if (!privateshm::Fill(kSmallFolder)) return std::string("the folder did not fill");
                return c.use(objectName_);
            },
            skipped);
        if (!skipped.empty()) OV_SKIP_ROOT_TEST(skipped);
        // Each case runs in a fresh folder of its own.
        EXPECT_EQ(failure, "") << c.what;
    }
}
