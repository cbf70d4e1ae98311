// The format a start chooses: the largest one that keeps the wanted rate with "resolution max",
// at least 640 x 480 without it.
#include "tests/viewer/capture/capture_fixture.h"

namespace cap = platform::capture;
using cap::testCapability;
using ovtest::testDevice;

namespace {

// Each case starts one device with given capabilities and then reads back the format the provider
// holds for it.
class CaptureFormats : public ovtest::CaptureFixture {
protected:
    // Starts the capture on one device whose format starts at its first capability.
    void start(std::vector<cap::StreamCapability> caps, bool maximum, int frequency,
               std::uint64_t standards = 0)
    {
        // Both settings are written before make(), so the capture object is built with them.
        settings.maximumResolution = maximum;
        settings.frameFrequency = frequency;
        cap::TestDeviceConfig device = testDevice("test:0", "camera", std::move(caps));
        device.standards = standards;
        JDSVideoCap& capture = make({device});
        ASSERT_EQ(capture.startCapture(), 0);
        ASSERT_TRUE(capture.isRunning());
    }
    // Reads through provider_, so it is valid only while capture_ lives.
    cap::StreamFormat device() const { return provider_->currentFormat("test:0"); }
};

TEST_F(CaptureFormats, LargestFormatKeepingTheWantedRate)
{
    struct Case {
        const char* what;
        std::vector<cap::StreamCapability> caps;
        int frequency;
        int capability;  // the one the device is set to
        int deviceRate;
    };
    // Wanted rate 20, case one: all four formats qualify. 1280 x 720 replaces 640 x 480, and 1024
    // x 768 at index 2 replaces it for being taller. The equal size at 60 does not replace index
    // 2. Case two: 1920 x 1080 at 15 falls short and 1280 x 720 at exactly 20 wins. Case five: a
    // start at 768 rows still searches, while a start at 786 rows is kept even when 1920 x 1080 is
    // listed.
    const Case cases[] = {
        {"taller replaces wider; an equal size never replaces",
         {testCapability(640, 480, {30}), testCapability(1280, 720, {30}), testCapability(1024, 768, {30}),
          testCapability(1024, 768, {60})},
         20, 2, 30},
        {"a capability exactly at the wanted rate qualifies, a slower one does not",
         {testCapability(640, 480, {30}), testCapability(1920, 1080, {15}), testCapability(1280, 720, {20})},
         20, 2, 20},
        {"frequence 0: every capability qualifies, the rate is the device's",
         {testCapability(640, 480, {30}), testCapability(1920, 1080, {5, 3})}, 0, 1, 5},
        {"no capability keeps the rate: the format stays",
         {testCapability(320, 240, {10}), testCapability(1280, 720, {15})}, 20, 0, 10},
        {"1024 x 768 is still below 786 rows",
         {testCapability(1024, 768, {30}), testCapability(1280, 1024, {30})}, 20, 1, 30},
        {"1024 x 786 is kept", {testCapability(1024, 786, {30}), testCapability(1920, 1080, {30})}, 20, 0, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared so the size-message count below belongs to this case alone.
        poster.clear();
        start(c.caps, true, c.frequency);
        const cap::StreamCapability& chosen = c.caps[static_cast<std::size_t>(c.capability)];
        EXPECT_EQ(device().capability, c.capability);
        EXPECT_EQ(device().deviceRate.num, c.deviceRate);
        EXPECT_EQ(capture_->getWidth(), chosen.width);
        EXPECT_EQ(capture_->getHeight(), chosen.height);
        // The camera buffer announces the size that WM_APP+105 asks the window to take.
        EXPECT_EQ(cameraBuffer.width(), chosen.width);
        EXPECT_EQ(cameraBuffer.height(), chosen.height);
        EXPECT_GE(poster.count(ov::kMsgCaptureSize), 1);
        ASSERT_TRUE(poster.waitForFrames(1));
        // Destroys the capture object and its provider before the next case builds new ones.
        capture_.reset();
    }
}

TEST_F(CaptureFormats, TheCopiedFrequencySetsTheRateTheSettingsValueChoosesTheFormat)
{
    settings.frameFrequency = 20;
    settings.maximumResolution = true;
    // The capture object is built while the frequency is 20.
    JDSVideoCap& capture = make({testDevice("test:0", "camera",
                                            {testCapability(640, 480, {30}), testCapability(1280, 720, {60, 30, 15}),
                                             testCapability(1920, 1080, {25})})});
    // Changed after the capture object was made: the format choice takes it, the rate does not.
    settings.frameFrequency = 30;
    ASSERT_EQ(capture.startCapture(), 0);
    EXPECT_EQ(device().capability, 1);
    EXPECT_EQ(device().wantedRate.num, 20);
    // Of 60, 30 and 15, the slowest at or above 20 is 30.
    EXPECT_EQ(device().deviceRate.num, 30);  // the slowest rate at or above 20
}

TEST_F(CaptureFormats, AtLeast640By480WithoutResolutionMax)
{
    struct Case {
        const char* what;
        std::vector<cap::StreamCapability> caps;
        int width;
        int height;
        bool refused;
    };
    // Without maximum resolution, a start below 640 x 480 is raised. 320 x 240 becomes 640 x 480.
    // For 800 x 400 only the height rises, giving 800 x 480. 640 x 480 is untouched. When the
    // raised size is not listed, 320 x 240 stays and the refusal is traced.
    const Case cases[] = {
        {"320 x 240 rises to 640 x 480",
         {testCapability(320, 240, {30}), testCapability(1280, 720, {30}), testCapability(640, 480, {30})}, 640, 480,
         false},
        {"800 x 400: only the height rises", {testCapability(800, 400, {30}), testCapability(800, 480, {30})}, 800,
         480, false},
        {"640 x 480 is left alone", {testCapability(640, 480, {30}), testCapability(320, 240, {30})}, 640, 480, false},
        {"a size the device does not list is refused",
         {testCapability(320, 240, {30}), testCapability(1280, 720, {30})}, 320, 240, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        traces.clear();
        start(c.caps, false, 20);
        EXPECT_EQ(capture_->getWidth(), c.width);
        EXPECT_EQ(capture_->getHeight(), c.height);
        EXPECT_EQ(device().width, c.width);
        // The format error is traced only in the refused case.
        EXPECT_EQ(traced("erreur de programmation de format"), c.refused);
        capture_.reset();
    }
}

TEST_F(CaptureFormats, PalBWhereTheDeviceHasIt)
{
    const std::vector<cap::StreamCapability> caps{testCapability(640, 480, {25})};
    // The mask has the PAL-B bit plus one more, and PAL-B is chosen. The second start offers no
    // PAL-B bit, and the standard stays 0.
    start(caps, true, 20, cap::kStandardPalB | 0x1000);
    EXPECT_EQ(provider_->currentStandard("test:0"), cap::kStandardPalB);
    capture_.reset();
    start(caps, true, 20, 0x1000);  // an NTSC-only card keeps its standard
    EXPECT_EQ(provider_->currentStandard("test:0"), 0u);
}

TEST_F(CaptureFormats, CapabilityBits)
{
    cap::TestDeviceConfig plain = testDevice("test:0");
    cap::TestDeviceConfig full = cap::defaultTestDevice();
    full.path = "test:1";
    cap::TestDeviceConfig oneInput = full;
    oneInput.path = "test:2";
    oneInput.inputs = {"Camera"};
    JDSVideoCap& capture = make({plain, full, oneInput});
    // Expected capability bits per device: 8 for the plain test device and 4 | 8 | 16 for the
    // default one. Cutting the default device to one input drops bit 16.
    const std::pair<int, int> cases[] = {{0, 8}, {1, 4 | 8 | 16}, {2, 4 | 8}};
    for (const auto& [index, bits] : cases) {
        // Each device is selected and started before its bits are read.
        ASSERT_TRUE(capture.selectDevice(index));
        ASSERT_EQ(capture.startCapture(), 0);
        EXPECT_EQ(capture.getCapabilities(), bits) << "device " << index;
    }
}

TEST_F(CaptureFormats, ThePhilipsCardSkipsTheVideoWindowsSizeReading)
{
    for (const char* name : {"Philips phildecn Capture", "philips phildecn capture"}) {
        poster.clear();
        settings.maximumResolution = true;
        make({testDevice("test:0", name)});
        ASSERT_EQ(capture_->startCapture(), 0);
        // Read for the format choice and after it; the video window reads it a third time.
        EXPECT_EQ(poster.count(ov::kMsgCaptureSize), name[0] == 'P' ? 2 : 3) << name;
        capture_.reset();
    }
}

}  // namespace
