// OvClean: colour planes cleaned in the caller's two buffers.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <random>
#include <vector>

#include "enhance/ovdll.h"
#include "enhance/primitives/primitives.h"

namespace {

using u8 = unsigned char;

// Holds one image buffer for the OvClean tests; the same size serves as the interleaved source,
// the destination and the room for three planes of planeRows rows each. With step 3 w + 5 the
// plane step step / 3 is w + 1; for w = 9, h = 7 and planeRows 9 that is 3 * 9 * 10 + 16 = 286
// bytes, which covers the 7 * 32 interleaved bytes as well.
struct Frame {
    Frame(int w, int h, int rows) : width(w), height(h), planeRows(rows), step(3 * w + 5) {
        // Both buffers hold the three planes of planeRows rows, plane step step / 3.
        bytes.assign(static_cast<std::size_t>(3 * planeRows * (step / 3)) + 16, 0xA5);
    }
    int width, height, planeRows, step;
    std::vector<u8> bytes;
};

// The expected result built from the split, OpenCV's filters on the inner samples, and the merge.
std::vector<u8> Expected(const std::vector<u8>& src, int step, int w, int h, int mode) {
    // Plane step taken the same way as in Frame, by integer division; with the tests' steps of 3 w
    // + 5 it is w + 1, so each plane row has one spare byte.
    const int p = step / 3;
    // Y, U and V lie back to back, each h rows of p bytes.
    std::vector<u8> planes(static_cast<std::size_t>(3 * h * p));
    u8* y = planes.data();
    u8* u = y + h * p;
    u8* v = u + h * p;
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value;
    // a failed split is recorded and the helper goes on.
    EXPECT_EQ(ov::SplitYuvPlanes(src.data(), step, y, u, v, p, w, h), 0);
    // Starts as a copy of the split planes, so the outer ring of every plane keeps its unfiltered
    // samples and only the inner samples are replaced below.
    std::vector<u8> filtered = planes;
    for (int k = 0; k < 3; ++k) {
        // Wraps plane k in place with row stride p; no bytes are copied.
        cv::Mat in(h, w, CV_8U, planes.data() + k * h * p, p), out;
        // Mode 1 leaves Y as split; U and V are still median filtered below.
        if (k == 0 && mode == 1) continue;
        // Mode 0 sharpens Y with eight weights of -1/8 and a centre of 2, which sum to 1, so a
        // flat plane keeps its value; depth -1 keeps 8-bit saturated output.
        if (k == 0 && mode == 0) {
            cv::Mat kernel(3, 3, CV_32F, cv::Scalar(-0.125));
            kernel.at<float>(1, 1) = 2.0f;
            cv::filter2D(in, out, -1, kernel);
        } else {
            // Reached by U and V in every mode and by Y in any mode other than 0 and 1.
            cv::medianBlur(in, out, 3);
        }
        cv::Mat target(h, w, CV_8U, filtered.data() + k * h * p, p);
        // Only the inner rectangle is taken from OpenCV, where its own border handling does not
        // matter; on 3 x 3 this is the single centre sample.
        out(cv::Rect(1, 1, w - 2, h - 2)).copyTo(target(cv::Rect(1, 1, w - 2, h - 2)));
    }
    std::vector<u8> result(src.size(), 0xA5);
    // Interleaves the filtered planes back into the caller's step; the merge must also return 0.
    EXPECT_EQ(ov::MergeYuvPlanes(filtered.data(), filtered.data() + h * p, filtered.data() + 2 * h * p, p,
                                 result.data(), step, w, h),
              0);
    return result;
}

TEST(Clean, ModesFilterTheInnerSamples) {
    for (int mode : {0, 1, 2}) {
        for (const auto& [w, h] : {std::pair{9, 7}, std::pair{31, 12}, std::pair{3, 3}}) {
            // Both frames have h + 2 plane rows, the same count passed to OvClean below.
            Frame src(w, h, h + 2), dst(w, h, h + 2);
            std::mt19937 rng(static_cast<unsigned>(mode * 100 + w));
            // Only the first h rows are randomised; the bytes past them keep 0xA5.
            for (int i = 0; i < src.step * h; ++i) src.bytes[static_cast<std::size_t>(i)] = static_cast<u8>(rng());
            const std::vector<u8> original = src.bytes;
            // Built from a copy taken before the call, so it does not depend on anything OvClean
            // does to the source.
            const std::vector<u8> expected = Expected(original, src.step, w, h, mode);
            ASSERT_EQ(OvClean(src.bytes.data(), src.step, dst.bytes.data(), src.step, w, h, 0, h + 2, mode), 0);
            // Only the 3 w pixel bytes of each row are compared; the filler bytes and the bytes
            // past row h are not checked.
            for (int y = 0; y < h; ++y)
                for (int i = 0; i < 3 * w; ++i)
                    ASSERT_EQ(dst.bytes[static_cast<std::size_t>(y * src.step + i)],
                              expected[static_cast<std::size_t>(y * src.step + i)])
                        << "mode " << mode << " size " << w << "x" << h << " row " << y << " byte " << i;
        }
    }
}

// A flat colour comes back unchanged in every mode.
TEST(Clean, FlatGreyStaysFlat) {
    // Mode 7 lies outside 0 to 2 and still has to return 0 and keep the flat colour.
    for (int mode : {0, 1, 2, 7}) {
        Frame src(12, 6, 6), dst(12, 6, 6);
        // Fills the first six rows with 90, filler bytes included.
        std::fill(src.bytes.begin(), src.bytes.begin() + src.step * 6, 90);
        ASSERT_EQ(OvClean(src.bytes.data(), src.step, dst.bytes.data(), src.step, 12, 6, 0, 6, mode), 0);
        for (int y = 0; y < 6; ++y)
            for (int i = 0; i < 36; ++i) ASSERT_EQ(dst.bytes[static_cast<std::size_t>(y * src.step + i)], 90) << mode;
    }
}

// Every call is made while the array is built, before any check, so the final comparisons cover
// all seven refusals at once.
TEST(Clean, RefusesWithoutWriting) {
    Frame src(8, 6, 6), dst(8, 6, 6);
    for (std::size_t i = 0; i < src.bytes.size(); ++i) src.bytes[i] = static_cast<u8>(i * 13);
    const std::vector<u8> sourceBefore = src.bytes;
    const std::vector<u8> before = dst.bytes;
    struct Row {
        const char* what;
        int status, expected;
    };
    const Row rows[] = {
        {"null source", OvClean(nullptr, src.step, dst.bytes.data(), src.step, 8, 6, 0, 6, 1), -8},
        {"null destination", OvClean(src.bytes.data(), src.step, nullptr, src.step, 8, 6, 0, 6, 1), -8},
        {"zero width", OvClean(src.bytes.data(), src.step, dst.bytes.data(), src.step, 0, 6, 0, 6, 1), -6},
        {"zero step", OvClean(src.bytes.data(), 0, dst.bytes.data(), src.step, 8, 6, 0, 6, 1), -14},
        {"destination step below 3 w", OvClean(src.bytes.data(), src.step, dst.bytes.data(), 23, 8, 6, 0, 6, 1), -14},
        {"source step below 3 w", OvClean(src.bytes.data(), 23, dst.bytes.data(), src.step, 8, 6, 0, 6, 1), -14},
        {"plane rows below the height", OvClean(src.bytes.data(), src.step, dst.bytes.data(), src.step, 8, 6, 0, 5, 1), -6},
    };
    for (const Row& r : rows) EXPECT_EQ(r.status, r.expected) << r.what;
    EXPECT_EQ(dst.bytes, before);
    EXPECT_EQ(src.bytes, sourceBefore);
}

}  // namespace
