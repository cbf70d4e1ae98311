// The client video transform as the network player meets it: registration into a registry of
// the test's own, creation by ProgID and by the player's binding rule, and the frames it puts
// into the shared frame memory. Each test loads a fresh copy of the library, so its frame
// counter starts at 0.
#include "tests/platform/sharedmem/shm_fixture.h"

#include "platform/com/activation.h"
#include "platform/mediaplayer/custom_video_transform.h"
#include "tests/support/leftover_guard.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

namespace com = platform::com;
namespace fs = std::filesystem;

namespace {

// Class identifier the registration rows expect under CLSID and that DllGetClassObject is asked
// for; the test parses it with GuidFromString rather than spelling its fields.
const std::string kClsid = "{D061F922-E690-4632-9A71-79E9F98EFF2A}";
const std::string kAppID = "{D90D7DAF-60C8-4985-B899-1B86DB13A363}";
const std::string kRoot = "HKEY_CLASSES_ROOT\\";

// Each test gets its own temporary folder holding a private copy of the transform library and a
// registry file, on top of the shared-frame fixture that owns the mapping and its name
// objectName_.
class TransformTest : public SharedFrameFixture {
protected:
    void SetUp() override
    {
        SharedFrameFixture::SetUp();
        // The trailing XXXXXX is the template part MakeTempFolder fills in, so concurrent runs get
        // distinct folders.
        folder_ = ovtest::MakeTempFolder((fs::temp_directory_path() / "ovtransformXXXXXX").string());
        library_ = folder_ + "/libQNRClientVideoFilter.so";
        // The copy has its own path, so the dlopen below loads a separate image with its own
        // statics instead of returning a handle already open.
        fs::copy_file(OV_TRANSFORM_LIBRARY, library_);
        registryPath_ = folder_ + "/registry.reg";
        // Set before any entry point runs, so registration writes into this file; registry() later
        // loads the same path to inspect it.
        setenv("OV_REGISTRY_FILE", registryPath_.c_str(), 1);
        handle_ = dlopen(library_.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
    }
    void TearDown() override
    {
        // Unset before the folder goes, so no later code is pointed at a file that no longer
        // exists.
        unsetenv("OV_REGISTRY_FILE");
        fs::remove_all(folder_);
        SharedFrameFixture::TearDown();
    }

    // Looks up an exported function of the loaded copy by name; a missing symbol is recorded as a
    // nonfatal failure naming it, and the null pointer is returned as is.
    template <typename F>
    F entry(const char* name)
    {
        auto f = reinterpret_cast<F>(dlsym(handle_, name));
        EXPECT_NE(f, nullptr) << name;
        return f;
    }
    com::HRESULT registerServer() { return entry<com::ServerFunction>("DllRegisterServer")(); }
    com::HRESULT unregisterServer() { return entry<com::ServerFunction>("DllUnregisterServer")(); }
    com::HRESULT canUnloadNow() { return entry<com::ServerFunction>("DllCanUnloadNow")(); }
    // Loads a fresh snapshot of the registry file on each call, so a test must call it again after
    // registering or unregistering to see the change; a failed load is a nonfatal failure.
    com::Registry registry()
    {
        com::Registry r(registryPath_);
        EXPECT_TRUE(r.Load());
        return r;
    }
    // Registers the server, then creates the object by its version-independent ProgID; returns
    // null when registration fails, which callers turn into a fatal ASSERT.
    platform::ICustomVideoTransform* newTransform()
    {
        if (registerServer() != com::S_OK) return nullptr;
        void* object = nullptr;
        std::string detail;
        // detail receives the reason when creation fails and is printed with the failed
        // expectation.
        const auto hr = com::CreateInstanceFromProgID(registry(), "QNRClientVideoFilter.Transform",
                                                      platform::IID_ICustomVideoTransform, &object, &detail);
        EXPECT_EQ(hr, com::S_OK) << detail;
        return static_cast<platform::ICustomVideoTransform*>(object);
    }

    std::string folder_;
    std::string library_;
    std::string registryPath_;
    void* handle_ = nullptr;
};

// A frame whose every byte tells where it lies.
std::vector<std::uint8_t> frameBytes(std::int64_t length)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    // Byte i is i*7 + i/251, truncated to 8 bits: i=1 gives 7, i=251 gives 1758, stored as 222.
    // The i/251 term makes bytes 256 apart differ, which i*7 alone would repeat.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    return bytes;
}

// What one TransformFrame call gave back; result is copied out so the block can be freed before
// the test inspects it.
struct Call {
    com::HRESULT hr;
    std::vector<std::uint8_t> result;  // the result block's bytes
    bool resultBlock = false;          // a result block was handed back
};

// Builds an RGB24 record around the caller's buffer, with stopTime set to start plus 400000 (start
// 200 gives 400200), and calls the transform. Any result block is copied and freed here; a null
// result leaves resultBlock false.
Call transform(platform::ICustomVideoTransform* t, int width, int height, std::vector<std::uint8_t>& bytes,
               std::int64_t start = 0)
{
    platform::CustomFrameRecord record{};
    record.subtype = platform::MEDIASUBTYPE_RGB24;
    record.width = width;
    record.height = height;
    record.startTime = start;
    record.stopTime = start + 400000;
    record.dataLength = static_cast<std::int32_t>(bytes.size());
    record.data = bytes.data();
    platform::CustomFrameResult* result = nullptr;
    // resultBlock keeps its default false until a result pointer is seen.
    Call call{t->TransformFrame(u"None", &record, &result), {}};
    if (result != nullptr) {
        call.resultBlock = true;
        call.result.assign(result->data, result->data + result->size);
        com::TaskMemFree(result->data);  // data first, then the record, as the player frees them
        com::TaskMemFree(result);
    }
    return call;
}

}  // namespace

// Seeds a stale subkey under the class key and an unrelated class, then checks that registration
// replaces the class key whole and that unregistration removes every written key but leaves the
// parents and the unrelated class.
TEST_F(TransformTest, RegistrationWritesTheClassAndUnregistrationRemovesIt)
{
    {
        // Older contents of the class key and an unrelated key.
        com::Registry r(registryPath_);
        r.SetValue(kRoot + "CLSID\\" + kClsid + "\\Stale", "", "old");
        r.SetValue(kRoot + "Other.Class", "", "keep");
        ASSERT_TRUE(r.Save());
    }
    ASSERT_EQ(registerServer(), com::S_OK);
    auto r = registry();
    const std::string cls = kRoot + "CLSID\\" + kClsid;
    // Each row is key, value name, and expected data; an empty value name means the key's default
    // value.
    const std::string rows[][3] = {
        {kRoot + "AppID\\" + kAppID, "", "QNRClientVideoFilter"},
        {kRoot + "AppID\\QNRClientVideoFilter.DLL", "AppID", kAppID},
        {kRoot + "QNRClientVideoFilter.Transform.1", "", "Transform Class"},
        {kRoot + "QNRClientVideoFilter.Transform.1\\CLSID", "", kClsid},
        {kRoot + "QNRClientVideoFilter.Transform", "", "Transform Class"},
        {kRoot + "QNRClientVideoFilter.Transform\\CLSID", "", kClsid},
        {kRoot + "QNRClientVideoFilter.Transform\\CurVer", "", "QNRClientVideoFilter.Transform.1"},
        {cls, "", "Transform Class"},
        {cls, "AppID", kAppID},
        {cls + "\\ProgID", "", "QNRClientVideoFilter.Transform.1"},
        {cls + "\\VersionIndependentProgID", "", "QNRClientVideoFilter.Transform"},
        {cls + "\\InprocServer32", "", fs::canonical(library_).string()},
        {cls + "\\InprocServer32", "ThreadingModel", "Both"},
        {cls + "\\TypeLib", "", "{23B5F4ED-94B6-45ca-88AB-03A91D4D6B37}"},
        {kRoot + "TypeLib\\{23B5F4ED-94B6-45CA-88AB-03A91D4D6B37}\\1.0", "", "QNRClientVideoFilter 1.0 Type Library"},
    };
    for (const auto& row : rows) EXPECT_EQ(r.Value(row[0], row[1]), row[2]) << row[0] << " " << row[1];
    EXPECT_FALSE(r.KeyExists(cls + "\\Stale"));

    ASSERT_EQ(unregisterServer(), com::S_OK);
    // Reloaded, since r still holds the contents from before unregistration.
    r = registry();
    for (const auto& row : rows) EXPECT_FALSE(r.KeyExists(row[0])) << row[0];
    EXPECT_TRUE(r.KeyExists(kRoot + "AppID"));
    EXPECT_TRUE(r.KeyExists(kRoot + "CLSID"));
    EXPECT_EQ(r.Value(kRoot + "Other.Class"), "keep");
}

TEST_F(TransformTest, CreatedThroughEitherProgIDAndTheBindingRule)
{
    ASSERT_EQ(registerServer(), com::S_OK);
    auto r = registry();
    // Both the versioned and the version-independent ProgID must resolve to the same creatable
    // class.
    for (const char* progId : {"QNRClientVideoFilter.Transform", "QNRClientVideoFilter.Transform.1"}) {
        void* object = nullptr;
        EXPECT_EQ(com::CreateInstanceFromProgID(r, progId, platform::IID_ICustomVideoTransform, &object), com::S_OK);
        ASSERT_NE(object, nullptr) << progId;
        static_cast<platform::ICustomVideoTransform*>(object)->Release();
    }
    // The player's value names the versioned ProgID; then a ProgID that names nothing, which
    // falls back to the default.
    for (const char* chosen : {"QNRClientVideoFilter.Transform.1", "No.Such.Class", ""}) {
        // The value is set only in the in-memory copy r and never saved, so the fresh load at the
        // end of this test sees none of it.
        r.SetValue(com::kMediaPlayerKey, com::kVideoFilterProgIDValue, chosen);
        void* object = nullptr;
        EXPECT_EQ(com::CreateVideoFilter(r, platform::IID_ICustomVideoTransform, &object), com::S_OK) << chosen;
        ASSERT_NE(object, nullptr) << chosen;
        static_cast<platform::ICustomVideoTransform*>(object)->Release();
    }
    // After unregistration even the default fallback finds no class: creation reports
    // REGDB_E_CLASSNOTREG and leaves the out pointer null.
    ASSERT_EQ(unregisterServer(), com::S_OK);
    void* object = nullptr;
    EXPECT_EQ(com::CreateVideoFilter(registry(), platform::IID_ICustomVideoTransform, &object),
              com::REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);
}

TEST_F(TransformTest, AnswersItsTwoInterfacesAndCountsReferences)
{
    auto* t = newTransform();
    ASSERT_NE(t, nullptr);
    // A live object keeps the library from unloading.
    EXPECT_EQ(canUnloadNow(), com::S_FALSE);
    void* other = nullptr;
    EXPECT_EQ(t->QueryInterface(com::IID_IUnknown, &other), com::S_OK);
    EXPECT_EQ(other, static_cast<void*>(t));
    // A refused interface must also clear the out pointer, checked on the next line.
    EXPECT_EQ(t->QueryInterface(com::IID_IClassFactory, &other), com::E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    // QueryInterface added one reference to the creation one, so the counts run 1 and then 0; only
    // at 0 may the library unload.
    EXPECT_EQ(t->Release(), 1u);  // the QueryInterface reference
    EXPECT_EQ(t->Release(), 0u);
    EXPECT_EQ(canUnloadNow(), com::S_OK);

    auto getClassObject = entry<com::GetClassObjectFunction>("DllGetClassObject");
    com::IClassFactory* factory = nullptr;
    // Any identifier other than the class's own must be refused with CLASS_E_CLASSNOTAVAILABLE.
    const com::GUID other_clsid{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(getClassObject(&other_clsid, &com::IID_IClassFactory, reinterpret_cast<void**>(&factory)),
              com::CLASS_E_CLASSNOTAVAILABLE);
    const auto clsid = *com::GuidFromString(kClsid);
    ASSERT_EQ(getClassObject(&clsid, &com::IID_IClassFactory, reinterpret_cast<void**>(&factory)), com::S_OK);
    EXPECT_EQ(canUnloadNow(), com::S_FALSE);  // the factory reference locks the server
    void* object = nullptr;
    // Passing a non-null outer object asks for aggregation, which the factory refuses.
    EXPECT_EQ(factory->CreateInstance(reinterpret_cast<com::IUnknown*>(factory), com::IID_IUnknown, &object),
              com::CLASS_E_NOAGGREGATION);
    // LockServer(true) keeps the library from unloading after the factory's last reference is
    // gone; only the matching LockServer(false) lets canUnloadNow answer S_OK.
    EXPECT_EQ(factory->LockServer(true), com::S_OK);
    factory->Release();
    EXPECT_EQ(canUnloadNow(), com::S_FALSE);
    EXPECT_EQ(factory->LockServer(false), com::S_OK);
    EXPECT_EQ(canUnloadNow(), com::S_OK);
}

TEST_F(TransformTest, FirstFrameCarriesZeroAndIsNotTakenTheSecondIs)
{
    create();
    auto* t = newTransform();
    ASSERT_NE(t, nullptr);
    // One frame of five rows of ov::frameRowStep(7) bytes each.
    auto bytes = frameBytes(ov::frameRowStep(7) * 5);
    const auto first = transform(t, 7, 5, bytes, 100);
    EXPECT_EQ(first.hr, com::S_OK);
    // An empty result block: the player copies nothing back over its picture.
    EXPECT_TRUE(first.resultBlock);
    EXPECT_TRUE(first.result.empty());
    platform::SharedFrameCopy copy;
    // Passing 0 as the last counter seen makes frame 0 count as not new, yet the header is still
    // filled in, as the next two checks show.
    EXPECT_EQ(platform::TakeSharedFrame(objectName_, 0, copy), platform::SharedFrameTake::NothingNew);
    EXPECT_EQ(copy.header.frameCounter, 0);
    EXPECT_EQ(copy.header.width, 7);

    // Changing one byte makes the second frame differ from the first, so the pixel comparison
    // below proves they were written again.
    bytes[0] ^= 0xFF;
    EXPECT_EQ(transform(t, 7, 5, bytes, 200).hr, com::S_OK);
    ASSERT_EQ(platform::TakeSharedFrame(objectName_, 0, copy), platform::SharedFrameTake::Taken);
    const auto& h = copy.header;
    EXPECT_EQ(h.frameCounter, 1);
    EXPECT_EQ(h.dataOffset, 64);
    EXPECT_EQ(h.dataLength, static_cast<std::int32_t>(bytes.size()));
    EXPECT_EQ(h.width, 7);
    EXPECT_EQ(h.height, 5);
    EXPECT_EQ(std::int64_t{h.startTime}, 200);
    EXPECT_EQ(std::int64_t{h.stopTime}, 400200);
    // All 28 reserved entries of the header must be left at zero.
    EXPECT_EQ(std::count(std::begin(h.reserved), std::end(h.reserved), 0), 28);
    EXPECT_EQ(copy.pixels, bytes);
    t->Release();
}

TEST_F(TransformTest, WithoutMappingFramesAreDroppedButNumbered)
{
    // With the mapping closed, frames cannot be written but still take numbers 0 and 1, so the
    // first frame after create() carries 2.
    owner_.Close();
    auto* t = newTransform();
    ASSERT_NE(t, nullptr);
    auto bytes = frameBytes(ov::frameRowStep(4) * 4);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(transform(t, 4, 4, bytes).hr, com::S_OK);
    create();
    EXPECT_EQ(transform(t, 4, 4, bytes).hr, com::S_OK);
    platform::SharedFrameCopy copy;
    ASSERT_EQ(platform::TakeSharedFrame(objectName_, 0, copy), platform::SharedFrameTake::Taken);
    EXPECT_EQ(copy.header.frameCounter, 2);
    t->Release();
}

// Both refused calls return E_UNEXPECTED and still take numbers 0 and 1, so the first accepted
// frame carries 2.
TEST_F(TransformTest, RefusedRecordsStillUseUpTheirNumbers) {
    create();
    auto* t = newTransform();
    ASSERT_NE(t, nullptr);
    // A negative byte count, and bytes announced without an address: each call is refused.
    for (const auto& [length, withData] : {std::pair{-1, true}, std::pair{12, false}}) {
        platform::CustomFrameRecord record{};
        record.width = 2;
        record.height = 2;
        record.dataLength = length;
        std::uint8_t bytes[12] = {};
        record.data = withData ? bytes : nullptr;
        platform::CustomFrameResult* result = nullptr;
        EXPECT_EQ(t->TransformFrame(u"None", &record, &result), com::E_UNEXPECTED) << length;
    }
    auto bytes = frameBytes(12);
    EXPECT_EQ(transform(t, 2, 2, bytes).hr, com::S_OK);
    platform::SharedFrameCopy copy;
    ASSERT_EQ(platform::TakeSharedFrame(objectName_, 0, copy), platform::SharedFrameTake::Taken);
    EXPECT_EQ(copy.header.frameCounter, 2);
    t->Release();
}

TEST_F(TransformTest, EmptyFrameIsWrittenWithLengthZero)
{
    create();
    auto* t = newTransform();
    ASSERT_NE(t, nullptr);
    // A zero-length buffer gives dataLength 0 in the record and in the shared header.
    std::vector<std::uint8_t> none;
    const auto call = transform(t, 640, 480, none);
    EXPECT_EQ(call.hr, com::S_OK);
    EXPECT_TRUE(call.result.empty());
    platform::SharedFrameCopy copy;
    // A header announcing no pixels reads as Unreadable, while copy still receives the header
    // fields checked below.
    EXPECT_EQ(platform::TakeSharedFrame(objectName_, 7, copy), platform::SharedFrameTake::Unreadable);
    EXPECT_EQ(copy.header.dataLength, 0);
    EXPECT_EQ(copy.header.width, 640);
    t->Release();
}

TEST_F(TransformTest, FrameAboveTheMappingIsCutAndKeepsItsLength)
{
    create();
    auto* t = newTransform();
    ASSERT_NE(t, nullptr);
    const int width = 3840;
    const int height = 2161;  // one row more than the mapping holds
    auto bytes = frameBytes(ov::frameRowStep(width) * height);
    EXPECT_EQ(transform(t, width, height, bytes).hr, com::S_OK);
    // Opened directly, because the frame is larger than the mapping holds; the header and pixels
    // are read raw.
    platform::SharedMemoryView view;
    ASSERT_EQ(view.Open(objectName_, ov::kSharedFrameMapSize, ov::kSharedFrameMapSize),
              platform::SharedMemoryView::OpenResult::Opened);
    ov::SharedFrameHeader h{};
    std::memcpy(&h, view.data(), sizeof h);
    // The header keeps the full length even though the pixels are cut.
    EXPECT_EQ(h.dataLength, static_cast<std::int32_t>(bytes.size()));
    // Only kSharedFramePixelCapacity bytes after the 64-byte offset are compared, the part that
    // fits.
    EXPECT_EQ(std::memcmp(view.data() + 64, bytes.data(), static_cast<std::size_t>(ov::kSharedFramePixelCapacity)), 0);
    t->Release();
}

TEST_F(TransformTest, TwoPlayersAtOnceGetNumbersOfTheirOwn)
{
    // Without a mapping, each call only takes a number, so the two threads race on the numbering
    // alone.
    owner_.Close();  // no mapping: the calls only number their frames
    auto* t = newTransform();
    ASSERT_NE(t, nullptr);
    constexpr int kCalls = 2000;
    auto player = [&] {
        auto* own = newTransform();  // each player has its own object; the counter is the library's
        auto bytes = frameBytes(12);
        for (int i = 0; i < kCalls; ++i) transform(own, 2, 2, bytes);
        own->Release();
    };
    std::thread a(player);
    std::thread b(player);
    a.join();
    b.join();
    create();
    auto bytes = frameBytes(12);
    // The call after both threads finish must get number 2 * kCalls, since numbers start at 0.
    transform(t, 2, 2, bytes);
    platform::SharedFrameCopy copy;
    ASSERT_EQ(platform::TakeSharedFrame(objectName_, 0, copy), platform::SharedFrameTake::Taken);
    // No number was lost or given twice: the next one is exactly the count of calls before.
    EXPECT_EQ(copy.header.frameCounter, 2 * kCalls);
    t->Release();
}
