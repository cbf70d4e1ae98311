// Device listing, device paths, rates and capabilities read from caps.
#include "platform/capture/caps_reader.h"
#include "platform/capture/capture_graph.h"
#include "platform/capture/test_provider.h"
#include "platform/capture/v4l2_provider.h"

#include <gst/gst.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace cap = platform::capture;

namespace {

TEST(CaptureDevicePath, OrdersNumbersByValue)
{
    struct Case {
        const char* a;
        const char* b;
        bool less;
    };
    // The numeric tail is compared by value: video2 comes before video10. A path with no number
    // comes before one with a number, and a leading zero comes before the same value without one.
    // A non-digit tail is not less than video9. A /dev path comes before test:0.
    const Case cases[] = {
        {"/dev/video2", "/dev/video10", true},  {"/dev/video10", "/dev/video2", false},
        {"/dev/video0", "/dev/video0", false},  {"/dev/video", "/dev/video0", true},
        {"/dev/video1", "test:0", true},        {"/dev/video01", "/dev/video1", true},
        {"/dev/video1", "/dev/video01", false}, {"/dev/videoa", "/dev/video9", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cap::devicePathLess(c.a, c.b), c.less) << c.a << " < " << c.b;
}

TEST(CaptureDeviceRate, SlowestAtOrAboveTheWantedRate)
{
    // The rates are listed fastest first, in the same way the capability reader orders them.
    const std::vector<cap::FrameRate> rates = {{60, 1}, {30, 1}, {15, 1}};
    struct Case {
        cap::FrameRate wanted;
        cap::FrameRate current;
        int expected;
    };
    // The slowest rate at or above the wanted one is taken: 20 gives 30, 1 gives 15. If the wanted
    // rate is above every listed rate, the fastest is taken (61 gives 60). A wanted rate of 0
    // keeps the current rate when the device lists it (15), and otherwise falls back to the
    // fastest (25 gives 60, no current rate gives 60).
    const Case cases[] = {
        {{20, 1}, {}, 30},        {{30, 1}, {}, 30},       {{61, 1}, {}, 60},  {{1, 1}, {}, 15},
        {{0, 1}, {15, 1}, 15},    {{0, 1}, {25, 1}, 60},   {{0, 1}, {}, 60},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cap::chooseDeviceRate(rates, c.wanted, c.current).num, c.expected)
            << "wanted " << c.wanted.num << " current " << c.current.num;
    // With an empty rate list, the result is not known.
    EXPECT_FALSE(cap::chooseDeviceRate({}, {20, 1}, {}).known());
    // The numbers fit 100-nanosecond units: 1/20 s is 500,000 of them. 1/15 s is 666,666.6, cut to
    // 666,666.
    EXPECT_EQ(cap::FrameRate({20, 1}).interval(), 500'000);
    EXPECT_EQ(cap::FrameRate({15, 1}).interval(), 666'666);
}

class CapsReader : public ::testing::Test {
protected:
    // Caps cannot be parsed without the media framework, so the whole suite stops at once if it is
    // not usable.
    static void SetUpTestSuite() { ASSERT_TRUE(cap::mediaFrameworkUsable()); }
    static std::vector<cap::StreamCapability> read(const char* text)
    {
        // gst_caps_from_string returns null for text it cannot parse. The reference is dropped
        // after reading, so the result must not depend on the caps.
        GstCaps* caps = gst_caps_from_string(text);
        EXPECT_NE(caps, nullptr) << text;
        auto result = cap::capabilitiesFromCaps(caps);
        if (caps != nullptr)
            gst_caps_unref(caps);
        return result;
    }
};

TEST_F(CapsReader, SizesRatesAndMediaTypes)
{
    // Six structures go in. The H.264 entry and the DMABuf memory entry are dropped, and the last
    // YUY2 640 x 480 entry merges into the first, leaving three.
    const auto caps = read("video/x-raw, format=YUY2, width=640, height=480, framerate={ 15/1, 30/1 }; "
                           "image/jpeg, width=1280, height=720, framerate=30000/1001; "
                           "video/x-raw, format={ NV12, YUY2 }, width=[ 16, 1920 ], height=[ 16, 1080 ], "
                           "framerate=[ 1/1, 25/1 ]; "
                           "video/x-h264, width=1920, height=1080; "
                           "video/x-raw(memory:DMABuf), format=NV12, width=800, height=600; "
                           "video/x-raw, format=YUY2, width=640, height=480, framerate=60/1");
    ASSERT_EQ(caps.size(), 3u);
    EXPECT_EQ(caps[0].mediaType, "video/x-raw");
    EXPECT_EQ(caps[0].pixelFormat, "YUY2");
    EXPECT_EQ(caps[0].width, 640);
    // The later entry of the same size and format joins it; fastest first.
    ASSERT_EQ(caps[0].rates.size(), 3u);
    EXPECT_EQ(caps[0].rates[0].num, 60);
    EXPECT_EQ(caps[0].rates[2].num, 15);
    EXPECT_EQ(caps[1].mediaType, "image/jpeg");
    // 30000/1001 is kept as a fraction, so the numerator stays 30000. Its interval of 1001/30000 s
    // is 333,666.7 units, cut to 333,666.
    EXPECT_EQ(caps[1].maxRate().num, 30000);
    EXPECT_EQ(caps[1].minFrameInterval(), 333'666);
    // A range counts by its largest size and rate.
    EXPECT_EQ(caps[2].pixelFormat, "NV12");
    EXPECT_EQ(caps[2].width, 1920);
    EXPECT_EQ(caps[2].height, 1080);
    EXPECT_EQ(caps[2].maxRate().num, 25);
    EXPECT_TRUE(read("ANY").empty());
    EXPECT_TRUE(read("video/x-raw, format=BGR").empty());  // no size
}

// Builds a device at the given path with a single 320 x 240 capability at 30 frames per second.
cap::TestDeviceConfig device(const std::string& path, const std::string& name)
{
    cap::TestDeviceConfig config;
    config.path = path;
    config.name = name;
    config.capabilities = {cap::testCapability(320, 240, {30})};
    return config;
}

TEST(TestDevices, ListedByPathAndGoneWhenUnplugged)
{
    // The devices are given out of order. Listing sorts them by path value into test:1, test:2,
    // test:10; plain string order would put test:10 before test:2.
    cap::TestDeviceProvider provider({device("test:10", "ten"), device("test:2", "two"), device("test:1", "one")});
    std::vector<cap::DeviceInfo> listed;
    ASSERT_TRUE(provider.enumerate(listed));
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].name, "one");
    EXPECT_EQ(listed[1].name, "two");
    EXPECT_EQ(listed[2].name, "ten");

    std::vector<cap::DeviceInfo> again;
    ASSERT_TRUE(provider.enumerate(again));
    EXPECT_EQ(again.size(), listed.size());

    provider.unplug("test:2");
    // Listing into a vector that already holds three entries gives two, so enumerate replaces the
    // contents rather than appending.
    ASSERT_TRUE(provider.enumerate(listed));
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[1].name, "ten");
    std::string detail;
    // Opening an unplugged device returns null and explains why in detail.
    EXPECT_EQ(provider.open({"two", "test:2"}, detail), nullptr);
    EXPECT_FALSE(detail.empty());

    // The listing fails after one device: enumerate returns false but keeps the one entry it had
    // read.
    provider.failListingAfter(1);
    EXPECT_FALSE(provider.enumerate(listed));
    EXPECT_EQ(listed.size(), 1u);
}

TEST(TestDevices, SettingsStayWithTheDevice)
{
    cap::TestDeviceConfig config = cap::defaultTestDevice();
    // The provider keeps the settings per path, so changes made while the first handle is open are
    // still seen after it closes and the device is opened again.
    config.standards = cap::kStandardPalB;
    cap::TestDeviceProvider provider({config});
    std::string detail;
    {
        auto opened = provider.open({config.name, config.path}, detail);
        ASSERT_NE(opened, nullptr) << detail;
        EXPECT_EQ(opened->format().width, 640);
        // Index 9 is past the capabilities and zoom is not a known control, so both calls are
        // refused; input 2 is refused too.
        EXPECT_TRUE(opened->setFormat(2, {20, 1}));
        EXPECT_FALSE(opened->setFormat(9, {20, 1}));
        EXPECT_TRUE(opened->setControl("contrast", 300));
        EXPECT_FALSE(opened->setControl("zoom", 3));
        EXPECT_TRUE(opened->selectInput(1));
        EXPECT_FALSE(opened->selectInput(2));
        EXPECT_TRUE(opened->setStandard(cap::kStandardPalB));
    }
    auto reopened = provider.open({config.name, config.path}, detail);
    ASSERT_NE(reopened, nullptr);
    const cap::StreamFormat f = reopened->format();
    EXPECT_EQ(f.width, 1280);
    EXPECT_EQ(f.deviceRate.num, 30);  // the slowest rate at or above 20
    EXPECT_EQ(f.wantedRate.num, 20);
    // The 300 that was asked for is stored as 255, the top of the control's range.
    EXPECT_EQ(provider.controlValue(config.path, "contrast"), 255);  // clamped to the range
    EXPECT_EQ(reopened->currentInput(), 1);
    EXPECT_EQ(provider.currentStandard(config.path), cap::kStandardPalB);
}

TEST(SystemDevices, TheTestDeviceOnlyWhenAskedFor)
{
    auto hasTestDevice = [] {
        std::vector<cap::DeviceInfo> listed;
        cap::makeSystemProvider()->enumerate(listed);
        return std::any_of(listed.begin(), listed.end(), [](const cap::DeviceInfo& d) { return d.path == "test:0"; });
    };
    // Only the value 1 turns on test:0; an unset variable and "0" leave it off. The variable is
    // unset at the end so later tests do not see the device.
    unsetenv(cap::kTestCameraVariable);
    EXPECT_FALSE(hasTestDevice());
    setenv(cap::kTestCameraVariable, "0", 1);
    EXPECT_FALSE(hasTestDevice());
    setenv(cap::kTestCameraVariable, "1", 1);
    EXPECT_TRUE(hasTestDevice());
    unsetenv(cap::kTestCameraVariable);
}

TEST(SystemDevices, OnlyV4l2CaptureDevicesSortedByPath)
{
    std::vector<cap::DeviceInfo> listed;
    ASSERT_TRUE(cap::makeV4l2Provider()->enumerate(listed));
    for (const auto& d : listed)
        EXPECT_EQ(d.path.rfind("/dev/", 0), 0u) << d.path;
    // The order must match devicePathLess, so video2 comes before video10 and not in plain string
    // order.
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end(), [](const cap::DeviceInfo& a, const cap::DeviceInfo& b) {
        return cap::devicePathLess(a.path, b.path);
    }));
}

}  // namespace
