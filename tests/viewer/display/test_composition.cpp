/*
 * Tests how a bottom-up frame of 3-byte pixels is composed into a client-sized buffer and then
 * turned into screen pixels. Buffer views a byte vector as an Image24 whose rows run from the
 * bottom, and positionFrame fills one so that each pixel records its screen position.
 * composerTampon receives recordingResize in place of a scaling routine. That routine stores its
 * arguments in the shared lastCall and paints its whole destination grey, so a test sees both what
 * the resize was asked and which pixels composerTampon blacked afterwards. etendueEcrite is
 * checked on its own, and versXrgbSsse3 against versXrgbScalaire.
 */
#include "include/ov/frame.h"
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "viewer/display/composition.h"
#include "viewer/display/ecran.h"

using namespace ovdisplay;

namespace {

// bytes is declared before image, so the vector already has its storage when image takes
// bytes.data().
struct Buffer {
    std::vector<unsigned char> bytes;
    Image24 image;

    // The row step comes from ov::frameRowStep; for widths 720 and 1000 it is 2160 and 3000, three
    // bytes a pixel with no padding.
    Buffer(int w, int h, unsigned char fill)
        : bytes(static_cast<size_t>(static_cast<int>(ov::frameRowStep(w))) * h, fill), image{bytes.data(), w, h, static_cast<int>(ov::frameRowStep(w))} {}

    // Pixel (x, y) as seen on the screen, y from the top.
    unsigned char* at(int x, int y) {
        // Memory rows run bottom-up: screen row y is memory row height − 1 − y, so in a 576-row
        // frame y = 0 is memory row 575.
        return bytes.data() + static_cast<size_t>(image.height - 1 - y) * image.step + 3 * static_cast<size_t>(x);
    }
};

// A frame whose every pixel says where it is on the screen: blue = x, green = y, red = 200.
Buffer positionFrame(int w, int h) {
    Buffer b(w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = b.at(x, y);
            // Positions are stored as unsigned char, so values above 255 would wrap; the frames
            // built here are smaller than that.
            p[0] = static_cast<unsigned char>(x);
            p[1] = static_cast<unsigned char>(y);
            p[2] = 200;
        }
    return b;
}

// After the call count, the fields follow recordingResize's parameters in order, so the assignment
// in recordingResize can fill them by aggregate initialisation.
struct ResizeCall {
    int calls = 0;
    const unsigned char* src = nullptr;
    int srcWidth = 0, srcHeight = 0, srcStep = 0;
    int x = 0, y = 0, width = 0, height = 0;
    unsigned char* dst = nullptr;
    int dstStep = 0, dstWidth = 0, dstHeight = 0;
    double xFactor = 0, yFactor = 0;
    int interpolation = 0;
};
ResizeCall lastCall;

// Records its arguments and paints the whole destination grey, so that what the display blacks
// out afterwards shows.
int recordingResize(const unsigned char* src, int srcWidth, int srcHeight, int srcStep, int x, int y,
                    int width, int height, unsigned char* dst, int dstStep, int dstWidth, int dstHeight,
                    double xFactor, double yFactor, int interpolation) {
    // calls counts on from its previous value, so tests reset lastCall before composing and then
    // check the count.
    lastCall = {lastCall.calls + 1, src, srcWidth, srcHeight, srcStep, x, y, width, height, dst,
                dstStep, dstWidth, dstHeight, xFactor, yFactor, interpolation};
    // 0x77 differs from both the 0xEE fill and black, so a grey pixel was written by the resize
    // and a black one by composerTampon.
    for (int r = 0; r < dstHeight; ++r) std::memset(dst + r * dstStep, 0x77, 3UL * dstWidth);
    return 0;
}

}  // namespace

TEST(Composition, ResizeReceivesRightAndBottomInTheWidthAndHeightPlaces) {
    Buffer frame(720, 576, 0);
    Buffer back(1000, 700, 0);
    const ov::Rect roi{0, 36, 720, 540};
    // The resize receives the third scale, 1000 / 720, for both axes; the second, 700 / 576, is
    // not passed on.
    const Echelle e{1000.0 / 720.0, 700.0 / 576.0, 1000.0 / 720.0, false};
    for (int mode = 0; mode <= 2; ++mode) {
        SCOPED_TRACE(mode);
        lastCall = {};
        // codeInterpolation maps modes 0, 1 and 2 to the codes 1, 2 and 4 checked below.
        composerTampon(frame.image, back.image, roi, e, codeInterpolation(mode), recordingResize);
        ASSERT_EQ(lastCall.calls, 1);
        EXPECT_EQ(lastCall.src, frame.bytes.data());
        EXPECT_EQ(lastCall.srcWidth, 720);
        EXPECT_EQ(lastCall.srcHeight, 576);
        EXPECT_EQ(lastCall.srcStep, 2160);
        EXPECT_EQ(lastCall.x, 0);
        // The region is passed as left, top, right, bottom, so 720 and 540 land in the width and
        // height places.
        EXPECT_EQ(lastCall.y, 36);
        EXPECT_EQ(lastCall.width, 720);
        EXPECT_EQ(lastCall.height, 540);
        EXPECT_EQ(lastCall.dst, back.bytes.data());
        EXPECT_EQ(lastCall.dstStep, 3000);
        EXPECT_EQ(lastCall.dstWidth, 1000);
        EXPECT_EQ(lastCall.dstHeight, 700);
        EXPECT_DOUBLE_EQ(lastCall.xFactor, 1000.0 / 720.0);
        EXPECT_DOUBLE_EQ(lastCall.yFactor, 1000.0 / 720.0);
        const int codes[] = {1, 2, 4};
        EXPECT_EQ(lastCall.interpolation, codes[mode]);
    }
}

TEST(Composition, WrittenExtentFollowsTheLibrarysClipping) {
    struct {
        const char* name;
        int srcW, srcH;
        ov::Rect roi;
        double s;
        int dstW, dstH;
        int width, height;
    } const cases[] = {
        {"whole width, scaled down", 720, 576, {0, 18, 720, 558}, 640.0 / 720.0, 640, 480, 640, 480},
        // Zoom 2 clamped at the right edge of an odd-width frame: the truncated half width
        // leaves the last two columns unwritten.
        {"clamped right, odd frame", 721, 576, {361, 162, 721, 414}, 2000.0 / 721.0, 1000, 700, 998, 700},
        {"region starting past the frame", 720, 576, {720, 0, 800, 576}, 1.5, 1000, 700, 0, 0},
        {"one column scaled to one half", 720, 576, {719, 0, 1, 576}, 0.5, 100, 100, 1, 100},
        {"one column scaled below one half", 720, 576, {719, 0, 1, 576}, 0.4, 100, 100, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gives a frame, a region, a scale and a client size, with the width and height
        // the resize writes. A region starting at the frame's width, or one column scaled below
        // one half, writes nothing in either direction.
        const Etendue e = etendueEcrite(c.srcW, c.srcH, c.roi, c.s, c.dstW, c.dstH);
        EXPECT_EQ(e.width, c.width);
        EXPECT_EQ(e.height, c.height);
    }
}

TEST(Composition, ScaledPathBlacksWhatTheResizeLeavesUnwritten) {
    Buffer frame(721, 576, 0);
    Buffer back(1000, 700, 0xEE);
    const Echelle e{2000.0 / 721.0, 1400.0 / 576.0, 2000.0 / 721.0, false};
    // The resize writes 998 of the 1000 columns here, as in the odd-frame case of the extent test,
    // so columns 998 and 999 must be black and column 997 grey.
    composerTampon(frame.image, back.image, {361, 162, 721, 414}, e, 2, recordingResize);
    for (int y : {0, 350, 699}) {
        EXPECT_EQ(back.at(997, y)[0], 0x77);
        EXPECT_EQ(back.at(998, y)[0], 0);
        EXPECT_EQ(back.at(999, y)[2], 0);
    }
}

TEST(Composition, UnscaledPathPutsTheFrameTopLeftAndBlacksTheStrips) {
    Buffer frame = positionFrame(4, 3);
    Buffer back(6, 5, 0xEE);
    lastCall = {};
    // The final true selects the unscaled path, so the resize is never called even though the
    // factors are not 1.
    const Echelle e{1.05, 1.02, 1.05, true};
    composerTampon(frame.image, back.image, {0, 0, 4, 3}, e, 2, recordingResize);
    EXPECT_EQ(lastCall.calls, 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            const unsigned char* p = back.at(x, y);
            if (x < 4 && y < 3) {
                EXPECT_EQ(p[0], x);
                EXPECT_EQ(p[1], y);
                EXPECT_EQ(p[2], 200);
            } else {
                // Outside the 4 × 3 frame, the 0xEE fill is replaced by black.
                EXPECT_EQ(p[0] | p[1] | p[2], 0);
            }
        }
}

TEST(Composition, UnscaledPathOfALargerFrameShowsTheRegion) {
    // At zoom 2 a frame twice the client's size is copied one to one; the part shown is the
    // region's, whose upper edge is memory row roi.bottom.
    Buffer frame = positionFrame(8, 6);
    Buffer back(4, 3, 0xEE);
    composerTampon(frame.image, back.image, {3, 2, 7, 5}, {1.0, 1.0, 1.0, true}, 2, recordingResize);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_EQ(back.at(x, y)[0], 3 + x);
            EXPECT_EQ(back.at(x, y)[1], 1 + y);  // screen row of memory row 4 in a 6-row frame
        }
    // A region partly beyond the frame is held inside it.
    composerTampon(frame.image, back.image, {6, 4, 10, 7}, {1.0, 1.0, 1.0, true}, 2, recordingResize);
    EXPECT_EQ(back.at(0, 0)[0], 4);
    EXPECT_EQ(back.at(0, 0)[1], 0);
    EXPECT_EQ(back.at(3, 2)[0], 7);
    EXPECT_EQ(back.at(3, 2)[1], 2);
}

TEST(Composition, ScreenPixelsAreTopDownRedGreenBlue) {
    Buffer back = positionFrame(3, 2);
    std::vector<std::uint32_t> screen(5 * 2, 0);
    // A stride of 5 pixels for a 3-pixel row; each pixel becomes 0xFF, red, green and blue, from
    // high byte to low.
    versEcran(back.image, screen.data(), 5);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(screen[static_cast<size_t>(y * 5 + x)],
                      0xFF000000u | 200u << 16 | static_cast<unsigned>(y) << 8 | static_cast<unsigned>(x));
    EXPECT_EQ(screen[3], 0u);  // beyond the width, inside the stride
}

TEST(Ecran, Ssse3RowMatchesTheScalarRowAtEveryLength) {
    std::vector<unsigned char> src(3 * 70);
    unsigned seed = 12345;
    // A fixed linear congruential seed gives the same pseudo-random bytes on every run.
    for (auto& b : src) b = static_cast<unsigned char>((seed = seed * 1103515245u + 12345u) >> 16);
    // Every length from 0 to 70 is compared, including zero.
    for (int n = 0; n <= 70; ++n) {
        SCOPED_TRACE(n);
        // Both outputs are prefilled with 0x12345678 and are two entries longer than the largest
        // n, so any write past n shows up as a difference.
        std::vector<std::uint32_t> a(72, 0x12345678u), b(72, 0x12345678u);
        versXrgbScalaire(src.data(), a.data(), n);
        versXrgbSsse3(src.data(), b.data(), n);
        EXPECT_EQ(a, b);  // also: nothing written past n
        if (n > 0) {
            const unsigned last = 3u * static_cast<unsigned>(n);
            // The source holds blue, green, red in that order, so the last pixel's red is src[last
            // − 1] and its blue is src[last − 3].
            EXPECT_EQ(a[static_cast<size_t>(n - 1)],
                      0xFF000000u | static_cast<unsigned>(src[last - 1]) << 16 |
                          static_cast<unsigned>(src[last - 2]) << 8 | src[last - 3]);
        }
    }
}
