// Neighbourhood primitives against OpenCV on random images with odd widths and padded row
// steps: the source holds the window's margin, OpenCV filters the whole source, and its inner
// part must equal ours byte for byte.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <functional>

#include "tests/enhance/primitives/image_fixture.h"
#include "enhance/primitives/primitives.h"

namespace {

using ovtest::Buffer;

using Primitive = std::function<int(const unsigned char*, int, unsigned char*, int, int, int)>;
using Oracle = std::function<void(const cv::Mat&, cv::Mat&)>;

// One primitive under test paired with its OpenCV reference; margin is how far the primitive's
// window reaches past each edge of the output, so it is the border the source must carry, and
// channels is 3 for interleaved images or 1 for planes.
struct Case {
    const char* name;
    int channels;
    int margin;
    Primitive ours;
    Oracle oracle;
};

// The eight neighbours weigh -0.125 each and the centre 2, so the weights sum to 2 - 8 * 0.125 = 1
// and a flat region keeps its value.
cv::Mat SharpenKernel() {
    cv::Mat k(3, 3, CV_32F, cv::Scalar(-0.125));
    k.at<float>(1, 1) = 2.0f;
    return k;
}

cv::Mat LaplaceKernel(int size) {
    static const float k33[9] = {-1, -1, -1, -1, 8, -1, -1, -1, -1};
    static const float k55[25] = {-1, -3, -4, -3, -1, -3, 0, 6, 0, -3, -4, 6, 20,
                                  6,  -4, -3, 0,  6,  0, -3, -1, -3, -4, -3, -1};
    // The Mat header only wraps the static array, so clone() gives the caller its own copy; any
    // size other than 3 selects the 5x5 table.
    return cv::Mat(size, size, CV_32F, const_cast<float*>(size == 3 ? k33 : k55)).clone();
}

std::vector<Case> Cases() {
    auto median = [](int channels, int k) -> Primitive {
        return [channels, k](const unsigned char* s, int ss, unsigned char* d, int ds, int w, int h) {
            // The window is k x k with its anchor at k / 2, the centre, which is why the cases
            // below give margin 1, 2 and 3 for k = 3, 5 and 7.
            return channels == 3 ? ov::MedianImage(s, ss, d, ds, w, h, k, k, k / 2, k / 2)
                                 : ov::MedianPlane(s, ss, d, ds, w, h, k, k, k / 2, k / 2);
        };
    };
    auto medianBlur = [](int k) -> Oracle { return [k](const cv::Mat& s, cv::Mat& d) { cv::medianBlur(s, d, k); }; };
    auto filter = [](cv::Mat kernel) -> Oracle {
        return [kernel](const cv::Mat& s, cv::Mat& d) { cv::filter2D(s, d, -1, kernel); };
    };
    // An all-ones 3x3 structuring element makes dilate and erode take the maximum and minimum over
    // the full 3x3 neighbourhood.
    const cv::Mat box3 = cv::Mat::ones(3, 3, CV_8U);
    return {
        {"median image 3x3", 3, 1, median(3, 3), medianBlur(3)},
        {"median image 5x5", 3, 2, median(3, 5), medianBlur(5)},
        {"median image 7x7", 3, 3, median(3, 7), medianBlur(7)},
        {"median plane 3x3", 1, 1, median(1, 3), medianBlur(3)},
        {"median plane 5x5", 1, 2, median(1, 5), medianBlur(5)},
        {"dilate", 3, 1, ov::Dilate3x3, [box3](const cv::Mat& s, cv::Mat& d) { cv::dilate(s, d, box3); }},
        {"erode", 3, 1, ov::Erode3x3, [box3](const cv::Mat& s, cv::Mat& d) { cv::erode(s, d, box3); }},
        {"sharpen image", 3, 1, ov::SharpenImage, filter(SharpenKernel())},
        {"sharpen plane", 1, 1, ov::SharpenPlane, filter(SharpenKernel())},
        {"laplace 33", 3, 1,
         [](const unsigned char* s, int ss, unsigned char* d, int ds, int w, int h) {
             // Code 33 selects the 3x3 Laplacian, matching LaplaceKernel(3) and margin 1.
             return ov::LaplaceImage(s, ss, d, ds, w, h, 33);
         },
         filter(LaplaceKernel(3))},
        {"laplace 55", 3, 2,
         [](const unsigned char* s, int ss, unsigned char* d, int ds, int w, int h) {
             // Code 55 selects the 5x5 Laplacian, hence margin 2.
             return ov::LaplaceImage(s, ss, d, ds, w, h, 55);
         },
         filter(LaplaceKernel(5))},
    };
}

TEST(NeighbourhoodOracle, InteriorMatchesOpenCv) {
    // The seed grows with every case and size, so each image differs while each run stays
    // reproducible.
    std::uint32_t seed = 1;
    for (const Case& c : Cases()) {
        for (const auto& size : ovtest::OddSizes()) {
            SCOPED_TRACE(testing::Message() << c.name << " " << size.width << "x" << size.height);
            Buffer src(size.width + 2 * c.margin, size.height + 2 * c.margin, c.channels, 7);
            src.randomise(seed++);
            Buffer dst(size.width, size.height, c.channels, 3);
            // Passing the pixel at (margin, margin) makes the primitive read the surrounding ring
            // as real neighbours rather than handling borders itself.
            ASSERT_EQ(c.ours(src.at(c.margin, c.margin), src.step, dst.at(0, 0), dst.step, size.width, size.height),
                      ov::kOk);
            cv::Mat full;
            // OpenCV's own border rule only touches outputs within margin of the edge; those are
            // cropped away, so every compared pixel depends on source pixels alone.
            c.oracle(src.mat(), full);
            EXPECT_TRUE(ovtest::SameRegion(dst, full(cv::Rect(c.margin, c.margin, size.width, size.height))));
        }
    }
}

// Flat and extreme images hit the clamps and the halves of the rounding.
TEST(NeighbourhoodOracle, SaturatingImagesMatchOpenCv) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        Buffer src(19 + 2 * c.margin, 9 + 2 * c.margin, c.channels, 4);
        std::mt19937 rng(7);
        // Every byte, padding included, becomes 0 or 255, driving sums to their extremes.
        for (auto& b : src.bytes) b = (rng() & 1) ? 255 : 0;
        Buffer dst(19, 9, c.channels, 2);
        ASSERT_EQ(c.ours(src.at(c.margin, c.margin), src.step, dst.at(0, 0), dst.step, 19, 9), ov::kOk);
        cv::Mat full;
        c.oracle(src.mat(), full);
        EXPECT_TRUE(ovtest::SameRegion(dst, full(cv::Rect(c.margin, c.margin, 19, 9))));
    }
}

// Truncated box mean: OpenCV's unnormalised box sum, then integer division.
TEST(BoxMeanOracle, TruncatedMeanOfBoxSum) {
    struct Mask {
        int width, height, anchorX, anchorY;
    };
    const Mask masks[] = {{5, 5, 2, 2}, {1, 1, 0, 0}, {3, 1, 0, 0}, {4, 7, 3, 1}, {9, 2, 4, 1}, {2, 6, 0, 5}};
    std::uint32_t seed = 100;
    for (const Mask& m : masks) {
        for (const auto& size : ovtest::OddSizes()) {
            SCOPED_TRACE(testing::Message() << "mask " << m.width << "x" << m.height << " anchor " << m.anchorX
                                            << "," << m.anchorY << " size " << size.width << "x" << size.height);
            // The source is the mask size minus one larger in each axis; e.g. mask 4x7 with anchor
            // 3,1 leaves 3 columns on the left, 0 on the right, 1 row above and 5 below.
            Buffer src(size.width + m.width - 1, size.height + m.height - 1, 1, 6);
            src.randomise(seed++);
            Buffer dst(size.width, size.height, 1, 3);
            ASSERT_EQ(ov::BoxMeanPlane(src.at(m.anchorX, m.anchorY), src.step, dst.at(0, 0), dst.step, size.width,
                                       size.height, m.width, m.height, m.anchorX, m.anchorY),
                      ov::kOk);
            cv::Mat sums;
            // With normalize false, boxFilter gives raw window sums in 32-bit integers, so no
            // rounding happens before the division.
            cv::boxFilter(src.mat(), sums, CV_32S, cv::Size(m.width, m.height), cv::Point(m.anchorX, m.anchorY),
                          false);
            cv::Mat expected(size.height, size.width, CV_8U);
            for (int y = 0; y < size.height; ++y)
                for (int x = 0; x < size.width; ++x)
                    expected.at<unsigned char>(y, x) = static_cast<unsigned char>(
                        sums.at<int>(y + m.anchorY, x + m.anchorX) / (m.width * m.height));
            EXPECT_TRUE(ovtest::SameRegion(dst, expected));
        }
    }
}

TEST(FloatOracle, PlaneToFloatMatchesConvertTo) {
    Buffer src(37, 5, 1, 3);
    src.randomise(3);
    // Rows are 41 floats wide for 37 pixels; the four spare floats keep -1 to prove they are never
    // written.
    std::vector<float> dst(41 * 5, -1.0f);  // row step 41 floats
    // The destination step is given in bytes, 41 floats times 4.
    ASSERT_EQ(ov::PlaneToFloat(src.at(0, 0), src.step, dst.data(), 41 * 4, 37, 5), ov::kOk);
    cv::Mat expected;
    src.mat().convertTo(expected, CV_32F);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 37; ++x) EXPECT_EQ(dst[y * 41 + x], expected.at<float>(y, x));
        for (int x = 37; x < 41; ++x) EXPECT_EQ(dst[y * 41 + x], -1.0f);
    }
}

TEST(FloatOracle, FloatToPlaneMatchesConvertTo) {
    const int width = 53, height = 7, stride = 56;
    std::vector<float> src(static_cast<std::size_t>(stride) * height);
    std::mt19937 rng(11);
    // Halving integers from -40 to 540 yields exact halves from -20 to 270, so both rounding ties
    // and saturation below 0 and above 255 are exercised.
    std::uniform_int_distribution<int> halves(-40, 540);  // -20 ... 270 in steps of 0.5
    for (auto& v : src) v = static_cast<float>(halves(rng)) * 0.5f;
    std::uniform_real_distribution<float> any(-5.0f, 260.0f);
    // Every third value is replaced by an arbitrary float, so non-half fractions are covered too.
    for (std::size_t i = 0; i < src.size(); i += 3) src[i] = any(rng);
    Buffer dst(width, height, 1, 4);
    ASSERT_EQ(ov::FloatToPlane(src.data(), stride * 4, dst.at(0, 0), dst.step, width, height, 1), ov::kOk);
    cv::Mat expected;
    // The Mat wraps the padded floats with a byte step; converting to CV_8U rounds and saturates,
    // which is the behaviour FloatToPlane must match.
    cv::Mat(height, width, CV_32F, src.data(), stride * 4).convertTo(expected, CV_8U);
    EXPECT_TRUE(ovtest::SameRegion(dst, expected));
}

}  // namespace
