// The shared frame memory: creation by the viewer, the writer's header and cut, the reader's
// checks of the header and its answers.
#include "tests/platform/sharedmem/shm_fixture.h"

#include <sys/mman.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <fcntl.h>
#include <vector>

namespace {

using platform::SharedFrameTake;

ov::SharedFrameHeader header(std::int32_t counter, std::int32_t width, std::int32_t height, std::int32_t length)
{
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
    EXPECT_EQ(view.Open(objectName, count, ov::kSharedFrameMapSize), platform::SharedMemoryView::OpenResult::Opened);
    if (view.data() == nullptr) return {};
    return std::vector<std::uint8_t>(view.data(), view.data() + count);
}

void writeRawHeader(const std::string& objectName, const ov::SharedFrameHeader& h)
{
    platform::SharedMemoryView view;
    ASSERT_EQ(view.Open(objectName, 64, ov::kSharedFrameMapSize), platform::SharedMemoryView::OpenResult::Opened);
    std::memcpy(view.data(), &h, sizeof h);
}

}  // namespace

TEST_F(SharedFrameFixture, NameIsPerUserAndOverridable)
{
    EXPECT_EQ(objectName_, "/" + mapName_ + "-" + std::to_string(getuid()));
    unsetenv("OV_SHARED_FRAME_NAME");
    EXPECT_EQ(platform::SharedFrameObjectName(), "/UMBufMap-" + std::to_string(getuid()));
}

TEST_F(SharedFrameFixture, WithoutObjectWriterAndReaderAnswerOne)
{
    std::vector<std::uint8_t> pixels(12, 7);
    EXPECT_EQ(platform::WriteSharedFrameTo(objectName_, header(1, 2, 2, 12), pixels.data()), 1);
    platform::SharedFrameCopy copy;
    EXPECT_EQ(platform::TakeSharedFrame(objectName_, 0, copy), SharedFrameTake::NoMapping);
}

TEST_F(SharedFrameFixture, CreatedObjectIsZeroOwnerOnlyAndReadsAsNothingNew)
{
    create();
    const int fd = shm_open(objectName_.c_str(), O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    struct stat st {};
    ASSERT_EQ(fstat(fd, &st), 0);
    close(fd);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, ov::kSharedFrameMapSize);

    const auto bytes = rawBytes(objectName_, 4096);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), 4096);
    platform::SharedFrameCopy copy;
    EXPECT_EQ(platform::TakeSharedFrame(objectName_, 0, copy), SharedFrameTake::NothingNew);
}

TEST_F(SharedFrameFixture, CreateReplacesStaleObjectAndCloseUnlinks)
{
    // A stale object, as a crashed run leaves it: another size, a frame in it, never unlinked.
    const int fd = shm_open(objectName_.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "junk", 4), 4);
    close(fd);
    create();
    const auto bytes = rawBytes(objectName_, 64);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), 64);
    owner_.Close();
    EXPECT_EQ(shm_open(objectName_.c_str(), O_RDONLY, 0), -1);
}

TEST_F(SharedFrameFixture, OwnerReplacedByAnotherLeavesTheNewObject)
{
    platform::SharedMemoryOwner first;
    ASSERT_TRUE(first.Create(objectName_, ov::kSharedFrameMapSize));
    create();  // a second instance takes the name over
    first.Close();
    const int fd = shm_open(objectName_.c_str(), O_RDONLY, 0);
    EXPECT_GE(fd, 0);
    if (fd >= 0) close(fd);
}

TEST_F(SharedFrameFixture, WriterFillsHeaderLeavesReservedAndReaderTakesFrame)
{
    create();
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(ov::frameRowStep(5) * 3));
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 + 1);
    const auto h = header(1, 5, 3, static_cast<std::int32_t>(pixels.size()));
    ASSERT_EQ(platform::WriteSharedFrameTo(objectName_, h, pixels.data()), 0);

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
    EXPECT_EQ(std::count(bytes.begin() + 36, bytes.begin() + 64, 0), 28);
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), bytes.begin() + 64));

    platform::SharedFrameCopy copy;
    ASSERT_EQ(platform::TakeSharedFrame(objectName_, 0, copy), SharedFrameTake::Taken);
    EXPECT_EQ(copy.pixels, pixels);
    EXPECT_EQ(copy.header.frameCounter, 1);
    EXPECT_EQ(platform::TakeSharedFrame(objectName_, 1, copy), SharedFrameTake::NothingNew);
}

TEST_F(SharedFrameFixture, WriterCutsFrameAboveCapacityAndKeepsLength)
{
    create();
    const std::int64_t length = ov::kSharedFramePixelCapacity + 5000;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(length), 0x5A);
    pixels[static_cast<std::size_t>(ov::kSharedFramePixelCapacity - 1)] = 0xA5;
    ASSERT_EQ(platform::WriteSharedFrameTo(objectName_, header(3, 4000, 2170, static_cast<std::int32_t>(length)),
                                           pixels.data()),
              0);
    const auto bytes = rawBytes(objectName_, ov::kSharedFrameMapSize);
    ov::SharedFrameHeader read{};
    std::memcpy(&read, bytes.data(), sizeof read);
    EXPECT_EQ(read.dataLength, length);
    EXPECT_EQ(bytes.back(), 0xA5);
    EXPECT_EQ(bytes[64], 0x5A);
    // The reader refuses a length beyond the mapping rather than reading past it.
    platform::SharedFrameCopy copy;
    EXPECT_EQ(platform::TakeSharedFrame(objectName_, 0, copy), SharedFrameTake::NothingNew);
}

TEST_F(SharedFrameFixture, LengthZeroAnswersTwoUntilNextFrame)
{
    create();
    ASSERT_EQ(platform::WriteSharedFrameTo(objectName_, header(4, 8, 8, 0), nullptr), 0);
    platform::SharedFrameCopy copy;
    EXPECT_EQ(platform::TakeSharedFrame(objectName_, 2, copy), SharedFrameTake::Unreadable);
    EXPECT_EQ(platform::TakeSharedFrame(objectName_, 2, copy), SharedFrameTake::Unreadable);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(ov::frameRowStep(8) * 8), 9);
    ASSERT_EQ(platform::WriteSharedFrameTo(objectName_, header(5, 8, 8, static_cast<std::int32_t>(pixels.size())),
                                           pixels.data()),
              0);
    EXPECT_EQ(platform::TakeSharedFrame(objectName_, 2, copy), SharedFrameTake::Taken);
}

TEST_F(SharedFrameFixture, UnsoundHeadersAreNothingNew)
{
    create();
    struct Case {
        const char* what;
        ov::SharedFrameHeader h;
    };
    auto with = [](auto change) {
        auto h = header(7, 4, 4, 48);
        change(h);
        return h;
    };
    const Case cases[] = {
        {"offset 0", with([](auto& h) { h.dataOffset = 0; })},
        {"offset 65", with([](auto& h) { h.dataOffset = 65; })},
        {"negative length", with([](auto& h) { h.dataLength = -48; })},
        {"length past the mapping",
         with([](auto& h) { h.dataLength = static_cast<std::int32_t>(ov::kSharedFramePixelCapacity + 1); })},
        {"largest length", with([](auto& h) { h.dataLength = INT32_MAX; })},
        {"width 0", with([](auto& h) { h.width = 0; })},
        {"negative height (top-down)", with([](auto& h) { h.height = -4; })},
    };
    platform::SharedFrameCopy copy;
    for (const auto& c : cases) {
        writeRawHeader(objectName_, c.h);
        EXPECT_EQ(platform::TakeSharedFrame(objectName_, 0, copy), SharedFrameTake::NothingNew) << c.what;
    }
    // The largest sound length is taken.
    writeRawHeader(objectName_,
                   with([](auto& h) { h.dataLength = static_cast<std::int32_t>(ov::kSharedFramePixelCapacity); }));
    EXPECT_EQ(platform::TakeSharedFrame(objectName_, 0, copy), SharedFrameTake::Taken);
    EXPECT_EQ(static_cast<std::int64_t>(copy.pixels.size()), ov::kSharedFramePixelCapacity);
}

TEST_F(SharedFrameFixture, ShortOrForeignObjectIsNotMapped)
{
    platform::SharedMemoryOwner shortOne;
    ASSERT_TRUE(shortOne.Create(objectName_, 4096));
    std::vector<std::uint8_t> pixels(48, 1);
    EXPECT_EQ(platform::WriteSharedFrameTo(objectName_, header(1, 4, 4, 48), pixels.data()), 2);
    platform::SharedFrameCopy copy;
    EXPECT_EQ(platform::TakeSharedFrame(objectName_, 0, copy), SharedFrameTake::Unreadable);
}

TEST_F(SharedFrameFixture, ReaderFindingWriterBusyAnswersNothingNew)
{
    create();
    std::vector<std::uint8_t> pixels(48, 1);
    ASSERT_EQ(platform::WriteSharedFrameTo(objectName_, header(1, 4, 4, 48), pixels.data()), 0);
    platform::SharedMemoryView writer;
    ASSERT_EQ(writer.Open(objectName_, 64, ov::kSharedFrameMapSize), platform::SharedMemoryView::OpenResult::Opened);
    writer.LockExclusive();
    platform::SharedFrameCopy copy;
    EXPECT_EQ(platform::TakeSharedFrame(objectName_, 0, copy), SharedFrameTake::NothingNew);
    writer.Unlock();
    EXPECT_EQ(platform::TakeSharedFrame(objectName_, 0, copy), SharedFrameTake::Taken);
}

TEST_F(SharedFrameFixture, KeptViewsFollowTheObjectTheNameDenotes)
{
    // Writer and reader keep their mapping between calls: a replaced object (a second instance
    // of the viewer), a removed one and a short one must each be seen at the next call.
    std::vector<std::uint8_t> pixels(48);
    platform::SharedFrameCopy copy;
    for (std::int32_t number = 1; number <= 2; ++number) {
        create();  // the first time a new object; the second time it replaces the first
        std::fill(pixels.begin(), pixels.end(), static_cast<std::uint8_t>(number));
        ASSERT_EQ(platform::WriteSharedFrameTo(objectName_, header(number, 4, 4, 48), pixels.data()), 0);
        const auto bytes = rawBytes(objectName_, 64 + 48);
        EXPECT_EQ(std::count(bytes.begin() + 64, bytes.end(), number), 48) << number;
        ASSERT_EQ(platform::TakeSharedFrame(objectName_, 0, copy), SharedFrameTake::Taken) << number;
        EXPECT_EQ(copy.header.frameCounter, number);
        EXPECT_EQ(copy.pixels, pixels);
    }
    owner_.Close();
    EXPECT_EQ(platform::WriteSharedFrameTo(objectName_, header(3, 4, 4, 48), pixels.data()), 1);
    EXPECT_EQ(platform::TakeSharedFrame(objectName_, 0, copy), SharedFrameTake::NoMapping);

    platform::SharedMemoryOwner shortOne;
    ASSERT_TRUE(shortOne.Create(objectName_, 4096));
    EXPECT_EQ(platform::WriteSharedFrameTo(objectName_, header(4, 4, 4, 48), pixels.data()), 2);
    EXPECT_EQ(platform::TakeSharedFrame(objectName_, 0, copy), SharedFrameTake::Unreadable);
    shortOne.Close();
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
    copy.pixels.assign(3, 9);  // left as it is
    std::vector<std::uint8_t> seen;
    std::int32_t seenNumber = 0;
    const auto keep = [&](const ov::SharedFrameHeader& h, const std::uint8_t* p, std::int64_t bytes) {
        seenNumber = h.frameCounter;
        seen.assign(p, p + bytes);
        return true;
    };
    const auto refuse = [](const ov::SharedFrameHeader&, const std::uint8_t*, std::int64_t) { return false; };
    EXPECT_EQ(platform::TakeSharedFrameWith(objectName_, 0, copy, refuse), SharedFrameTake::Unreadable);
    ASSERT_EQ(platform::TakeSharedFrameWith(objectName_, 0, copy, keep), SharedFrameTake::Taken);
    EXPECT_EQ(seenNumber, 7);
    EXPECT_EQ(seen, pixels);
    EXPECT_EQ(copy.header.frameCounter, 7);
    EXPECT_EQ(copy.pixels, std::vector<std::uint8_t>(3, 9));
    seen.clear();
    EXPECT_EQ(platform::TakeSharedFrameWith(objectName_, 7, copy, keep), SharedFrameTake::NothingNew);
    EXPECT_TRUE(seen.empty());
}
