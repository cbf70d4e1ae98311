// Hand cases of the primitives, and the filters whose masks OpenCV does not cover checked
// against a direct evaluation of their definition.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "tests/enhance/primitives/image_fixture.h"
#include "enhance/primitives/primitives.h"

namespace {

using ovtest::Buffer;

TEST(Sharpen, FlatPlaneStaysFlat) {
    // Source and output are both 77 everywhere; the source pointer at (1, 1) leaves one sample of
    // margin on each side for the 7 x 4 output.
    Buffer src(9, 6, 1);
    std::fill(src.bytes.begin(), src.bytes.end(), 77);
    Buffer dst(7, 4, 1);
    ASSERT_EQ(ov::SharpenPlane(src.at(1, 1), src.step, dst.at(0, 0), dst.step, 7, 4), ov::kOk);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 7; ++x) EXPECT_EQ(*dst.at(x, y), 77);
}

TEST(Sharpen, BrightSampleDoublesAndNeighboursClampToZero) {
    // No filler and filled with 0, so only the centre sample is non-zero.
    Buffer src(5, 5, 1, 0, 0);
    *src.at(2, 2) = 80;
    Buffer dst(3, 3, 1, 0);
    ASSERT_EQ(ov::SharpenPlane(src.at(1, 1), src.step, dst.at(0, 0), dst.step, 3, 3), ov::kOk);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(*dst.at(x, y), (x == 1 && y == 1) ? 160 : 0) << x << "," << y;
}

// a = 16 x centre - neighbours; a / 8 rounds halves to the even neighbour.
TEST(Sharpen, HalvesRoundToEven) {
    struct Row {
        int centre, neighbourSum, expected;
    };
    // 45 / 8 = 5.625 rounds to 6; the halves 2.5, 3.5, 1.5 and -0.5 go to 2, 4, 2 and 0.
    const Row rows[] = {{2, 12, 2} /* a = 20: 2.5 */, {2, 4, 4} /* a = 28: 3.5 */, {1, 4, 2} /* a = 12: 1.5 */,
                        {0, 4, 0} /* a = -4: -0.5 */, {3, 7, 5} /* a = 41: 5.125 */, {3, 3, 6} /* a = 45 */};
    for (const Row& r : rows) {
        // One channel of an image: seven neighbours 0 and one carrying the whole sum keep the
        // others free; the sum is split so that no byte exceeds 255.
        Buffer src(3, 3, 3, 0, 0);
        src.at(1, 1)[1] = static_cast<unsigned char>(r.centre);
        src.at(0, 0)[1] = static_cast<unsigned char>(r.neighbourSum);
        Buffer dst(1, 1, 3, 0);
        ASSERT_EQ(ov::SharpenImage(src.at(1, 1), src.step, dst.at(0, 0), dst.step, 1, 1), ov::kOk);
        EXPECT_EQ(dst.at(0, 0)[1], r.expected) << "a = " << 16 * r.centre - r.neighbourSum;
        // Channel 0 is zero throughout and must stay 0, so channels are not mixed.
        EXPECT_EQ(dst.at(0, 0)[0], 0);
    }
}

TEST(Laplace, FlatRegionGivesZero) {
    for (int mask : {33, 55}) {
        Buffer src(11, 8, 3);
        std::fill(src.bytes.begin(), src.bytes.end(), 200);
        Buffer dst(7, 4, 3);
        // Starting at (2, 2) gives the two samples of margin a 5 x 5 mask needs.
        ASSERT_EQ(ov::LaplaceImage(src.at(2, 2), src.step, dst.at(0, 0), dst.step, 7, 4, mask), ov::kOk);
        for (int y = 0; y < 4; ++y)
            for (int i = 0; i < 21; ++i) EXPECT_EQ(dst.at(0, y)[i], 0) << mask;
    }
}

TEST(Median, RowMaskWithCentredAnchor) {
    // Three pixels of three bytes; channel 0 holds 10, 200 and 30.
    const unsigned char row[9] = {10, 0, 0, 200, 0, 0, 30, 0, 0};
    unsigned char out[3] = {1, 1, 1};
    // A 3 x 1 mask anchored at its centre over the middle pixel: channel 0 takes the median of 10,
    // 200 and 30, which is 30, and channel 1 that of three zeros.
    ASSERT_EQ(ov::MedianImage(row + 3, 9, out, 3, 1, 1, 3, 1, 1, 0), ov::kOk);
    EXPECT_EQ(out[0], 30);
    EXPECT_EQ(out[1], 0);
}

// Any odd mask and any anchor inside it: the window runs from x - anchorX, y - anchorY.
TEST(Median, OddMasksAndAnchorsMatchSortedWindow) {
    struct Mask {
        int width, height, anchorX, anchorY;
    };
    const Mask masks[] = {{3, 1, 0, 0}, {1, 5, 0, 4}, {5, 3, 4, 0}, {3, 3, 0, 2}, {7, 3, 2, 1}, {1, 1, 0, 0}};
    std::uint32_t seed = 40;
    for (const Mask& m : masks) {
        for (int channels : {1, 3}) {
            const int width = 13, height = 6;
            // The source is larger by the mask size less one and the pointer is placed at the
            // anchor, so every window stays inside it.
            Buffer src(width + m.width - 1, height + m.height - 1, channels, 3);
            src.randomise(seed++);
            Buffer dst(width, height, channels, 2);
            const int status = channels == 3
                                   ? ov::MedianImage(src.at(m.anchorX, m.anchorY), src.step, dst.at(0, 0), dst.step,
                                                     width, height, m.width, m.height, m.anchorX, m.anchorY)
                                   : ov::MedianPlane(src.at(m.anchorX, m.anchorY), src.step, dst.at(0, 0), dst.step,
                                                     width, height, m.width, m.height, m.anchorX, m.anchorY);
            ASSERT_EQ(status, ov::kOk);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    for (int c = 0; c < channels; ++c) {
                        std::vector<int> window;
                        for (int j = 0; j < m.height; ++j)
                            for (int i = 0; i < m.width; ++i) window.push_back(src.at(x + i, y + j)[c]);
                        // All masks have an odd number of samples, so the element at size / 2 is
                        // the exact median.
                        std::nth_element(window.begin(), window.begin() + window.size() / 2, window.end());
                        ASSERT_EQ(dst.at(x, y)[c], window[window.size() / 2])
                            << m.width << "x" << m.height << " at " << x << "," << y << " channel " << c;
                    }
                }
            }
            // The two filler bytes after each output row must keep the marker.
            for (int y = 0; y < height; ++y)
                for (int i = width * channels; i < dst.step; ++i) EXPECT_EQ(dst.at(0, y)[i], ovtest::kMarker);
        }
    }
}

TEST(ColourMedian, LoneColouredPixelGivesBlack) {
    Buffer src(3, 3, 3, 0, 0);
    src.at(1, 1)[0] = 255;
    Buffer dst(1, 1, 3, 0);
    ASSERT_EQ(ov::ColourMedian(src.at(1, 1), src.step, dst.at(0, 0), dst.step, 1, 1, 33), ov::kOk);
    // Eight of the nine pixels are black; a black pixel has the least distance sum, 255, against 8
    // * 255 for the coloured one.
    EXPECT_EQ(dst.at(0, 0)[0], 0);
    EXPECT_EQ(dst.at(0, 0)[1], 0);
    EXPECT_EQ(dst.at(0, 0)[2], 0);
}

// The result is a whole pixel of the window with the least sum of distances; ties go to the
// first such pixel in row order.
TEST(ColourMedian, PicksPixelWithLeastDistanceSum) {
    std::uint32_t seed = 70;
    for (int mask : {33, 55}) {
        const int r = mask == 33 ? 1 : 2;
        for (const auto& size : ovtest::OddSizes()) {
            Buffer src(size.width + 2 * r, size.height + 2 * r, 3, 5);
            src.randomise(seed++);
            // Few levels make ties frequent.
            for (auto& b : src.bytes) b = static_cast<unsigned char>(b & 0xC0);
            Buffer dst(size.width, size.height, 3, 2);
            ASSERT_EQ(ov::ColourMedian(src.at(r, r), src.step, dst.at(0, 0), dst.step, size.width, size.height, mask),
                      ov::kOk);
            cv::Mat expected(size.height, size.width, CV_8UC3);
            for (int y = 0; y < size.height; ++y) {
                for (int x = 0; x < size.width; ++x) {
                    int bestSum = std::numeric_limits<int>::max();
                    const unsigned char* best = nullptr;
                    for (int j = -r; j <= r; ++j) {
                        for (int i = -r; i <= r; ++i) {
                            const unsigned char* p = src.at(x + r + i, y + r + j);
                            int sum = 0;
                            for (int l = -r; l <= r; ++l)
                                for (int k = -r; k <= r; ++k) {
                                    const unsigned char* q = src.at(x + r + k, y + r + l);
                                    for (int c = 0; c < 3; ++c) sum += std::abs(p[c] - q[c]);
                                }
                            // Strict less-than keeps the first pixel with the least sum in row
                            // order, the tie rule being checked.
                            if (sum < bestSum) {
                                bestSum = sum;
                                best = p;
                            }
                        }
                    }
                    std::copy(best, best + 3, expected.ptr<unsigned char>(y) + 3 * x);
                }
            }
            EXPECT_TRUE(ovtest::SameRegion(dst, expected)) << mask << " " << size.width << "x" << size.height;
        }
    }
}

TEST(FloatToPlane, RoundsHalvesToEvenAndSaturates) {
    struct Row {
        float value;
        int expected;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // 254.5 rounds to even 254, 0.5 to 0, and NaN and values below 0 give 0, while 300 and
    // +infinity saturate to 255.
    const Row rows[] = {{2.5f, 2},    {3.5f, 4},   {-3.0f, 0}, {300.0f, 255}, {254.5f, 254}, {254.6f, 255},
                        {0.5f, 0},    {0.51f, 1},  {255.0f, 255}, {inf, 255},  {-inf, 0},
                        {std::nanf(""), 0}};
    for (const Row& r : rows) {
        unsigned char out = 99;
        ASSERT_EQ(ov::FloatToPlane(&r.value, 4, &out, 1, 1, 1, 1), ov::kOk);
        EXPECT_EQ(out, r.expected) << r.value;
    }
}

TEST(AccumulateWeighted, RunningAverageAsWritten) {
    struct Row {
        float acc;
        unsigned char sample;
        float weight, expected;
    };
    // Rows follow acc + w (s - acc): 10 + 0.25 * (20 - 10) = 12.5, and a weight of 0 keeps 33.
    const Row rows[] = {
        {10.0f, 20, 0.25f, 12.5f},
        {100.0f, 0, 0.5f, 50.0f},
        {7.0f, 7, 0.2f, 7.0f},
        {0.0f, 255, 1.0f, 255.0f},
        {33.0f, 200, 0.0f, 33.0f},
        {1.0f, 2, 0.2f, 1.0f + 0.2f},
        // The other form of the running average, s w + acc (1 - w), gives 0x1.a3d70ap+0 here.
        {0.3f, 7, 0.2f, 0x1.a3d70cp+0f},
    };
    for (const Row& r : rows) {
        // The second float lies past the one-pixel row and must stay -1.
        float acc[2] = {r.acc, -1.0f};
        ASSERT_EQ(ov::AccumulateWeighted(&r.sample, 1, acc, 4, 1, 1, r.weight), ov::kOk);
        EXPECT_EQ(acc[0], r.expected) << r.acc << " " << int(r.sample) << " " << r.weight;
        EXPECT_EQ(acc[1], -1.0f);
    }
}

TEST(AccumulateWeighted, ConvergesTowardsConstantFrame) {
    std::vector<float> acc(8 * 3, 0.0f);
    std::vector<unsigned char> frame(10 * 3, 180);
    // A step of 32 bytes is 8 floats, but only 7 columns are processed. After 200 steps of weight
    // 0.2 the gap left is 180 * 0.8^200, far below 1e-3.
    for (int i = 0; i < 200; ++i) ASSERT_EQ(ov::AccumulateWeighted(frame.data(), 10, acc.data(), 32, 7, 3, 0.2f), ov::kOk);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 7; ++x) EXPECT_NEAR(acc[y * 8 + x], 180.0f, 1e-3f);
        // The eighth float of each row is outside the width and stays 0.
        EXPECT_EQ(acc[y * 8 + 7], 0.0f);
    }
}

}  // namespace

namespace {

// Copies into the same buffer move rows as memmove would, in both directions.
TEST(Copy, OverlappingRowsMoveAsMemmove) {
    struct Row {
        const char* what;
        int dstRowOffset, dstByteOffset, filler;
    };
    // Source and destination share one buffer; the offsets make the regions overlap in either
    // direction or coincide. Without filler, consecutive rows are contiguous, so whole blocks
    // overlap.
    const Row rows[] = {{"in place", 0, 0, 4},           {"one row down", 1, 0, 4},
                        {"one row up", -1, 0, 4},        {"two pixels right", 0, 6, 4},
                        {"two rows down, one pixel left", 2, -3, 4}, {"rows without filler, one row down", 1, 0, 0},
                        {"rows without filler, one pixel left", 0, -3, 0}};
    for (const Row& r : rows) {
        const int width = 9, height = 6, step = 3 * width + r.filler;
        // Six extra rows, with the source three rows in, so that moves of up to two rows either
        // way stay inside the buffer.
        std::vector<unsigned char> buffer(static_cast<std::size_t>(step) * (height + 6));
        for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<unsigned char>(i * 7 + 1);
        const std::vector<unsigned char> original = buffer;
        const int srcOffset = 3 * step + 3;  // room on every side
        const int dstOffset = srcOffset + r.dstRowOffset * step + r.dstByteOffset;
        ASSERT_EQ(ov::CopyImage(buffer.data() + srcOffset, step, buffer.data() + dstOffset, step, width, height), 0);
        // Built from an untouched copy of the original, as if every row passed through a
        // temporary, so the result must not depend on the copy order.
        std::vector<unsigned char> expected = original;
        for (int y = 0; y < height; ++y)
            for (int i = 0; i < 3 * width; ++i)
                expected[static_cast<std::size_t>(dstOffset + y * step + i)] =
                    original[static_cast<std::size_t>(srcOffset + y * step + i)];
        EXPECT_EQ(buffer, expected) << r.what;
    }
}

}  // namespace
