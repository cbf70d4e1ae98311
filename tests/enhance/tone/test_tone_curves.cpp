#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "tests/enhance/tone/test_image.h"
#include "enhance/tone/tone.h"

namespace {

using ovtest::TestImage;
using CurveOp = void (*)(unsigned char*, int, int, int, int);

// 100 samples, no margin: `counts` of each level, the rest `rest`.
TestImage Plane100(std::map<int, int> counts, int rest) {
    TestImage img(10, 10, 1, 0, static_cast<unsigned char>(rest));
    int i = 0;
    for (const auto& [level, n] : counts)
        for (int k = 0; k < n; ++k, ++i) img.data()[i] = static_cast<unsigned char>(level);
    return img;
}

struct CurveCase {
    std::string name;
    CurveOp op;
    std::function<TestImage()> make;
    std::map<int, int> mapping;  // every level present in the image -> its new level
};

TEST(ToneCurves, TableOfCases) {
    const auto uniform = [](int w, int h, int ch, int level) {
        return [=] { return TestImage(w, h, ch, 0, static_cast<unsigned char>(level)); };
    };
    // Points 50 and 178: gain 255 / 128 and offset -50 x 255 / 128, both exact in float;
    // 100 -> 100 x 1.9921875 - 99.609375 = 99.609375.
    const auto points50to178 = [] { return Plane100({{50, 3}, {178, 3}}, 100); };
    // Points 100 and 110 (gain 4); two samples of 255 lie beyond the high point.
    const auto beyondTop = [] { return Plane100({{110, 3}, {255, 2}}, 100); };
    const auto twoLevels = [] { return Plane100({{40, 50}}, 200); };
    const auto threeLevels = [] { return Plane100({{30, 25}, {90, 25}}, 150); };

    const std::vector<CurveCase> cases = {
        {"stretch uniform 100: gain 4, offset -400", ov::StretchLut, uniform(20, 20, 3, 100), {{100, 0}}},
        {"stretch uniform 250: low point 240", ov::StretchLut, uniform(20, 20, 3, 250), {{250, 40}}},
        {"stretch points 50 and 178", ov::StretchLut, points50to178, {{50, 0}, {100, 99}, {178, 255}}},
        {"stretch clamps beyond the points", ov::StretchLut, beyondTop, {{100, 0}, {110, 40}, {255, 255}}},
        // 255 x (1 - 0.82 x 1.1^2) = 1.989
        {"dark uniform 100", ov::DarkLut, uniform(20, 20, 3, 100), {{100, 1}}},
        // s = 0, 99.609375, 255: u = 1.1, 0.709375, 0.1
        {"dark points 50 and 178", ov::DarkLut, points50to178, {{50, 1}, {100, 149}, {178, 252}}},
        // s(110) = 40 gives 69.004; s(255) = 620 lies far past 562 and turns black
        {"dark turns black far above the top", ov::DarkLut, beyondTop, {{100, 1}, {110, 69}, {255, 0}}},
        {"equalise uniform 100, small frame", ov::EqualizeLut, uniform(5, 5, 3, 100), {{100, 200}}},
        {"equalise uniform 100, 640 x 480 colour", ov::EqualizeLut, uniform(640, 480, 3, 100), {{100, 200}}},
        {"equalise uniform 100, 1920 x 1080 colour", ov::EqualizeLut, uniform(1920, 1080, 3, 100), {{100, 200}}},
        {"equalise uniform 100, 720 x 576 plane", ov::EqualizeLut, uniform(720, 576, 1, 100), {{100, 200}}},
        // 2 x 40 x 0.5 = 40; 2 x 200 x 1 = 400, capped
        {"equalise two levels", ov::EqualizeLut, twoLevels, {{40, 40}, {200, 255}}},
        // 2 x 30 x 0.25 = 15; 2 x 90 x 0.5 = 90; 2 x 150 x 1 = 300
        {"equalise three levels", ov::EqualizeLut, threeLevels, {{30, 15}, {90, 90}, {150, 255}}},
        // 2 x 200 - 40000 x 0.00392 = 243.2
        {"equalise bright uniform 100, 640 x 480 colour", ov::EqualizeBrightLut, uniform(640, 480, 3, 100),
         {{100, 243}}},
        {"equalise bright uniform 100, small frame", ov::EqualizeBrightLut, uniform(3, 2, 3, 100), {{100, 243}}},
        // v = 40: 73.728; v = 255: 255.102, clamped
        {"equalise bright two levels", ov::EqualizeBrightLut, twoLevels, {{40, 73}, {200, 255}}},
        // v = 15: 29.118; v = 90: 148.248
        {"equalise bright three levels", ov::EqualizeBrightLut, threeLevels, {{30, 29}, {90, 148}, {150, 255}}},
    };
    for (const CurveCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestImage img = c.make();
        const TestImage before = img;
        c.op(img.data(), img.step, img.width, img.height, img.channels);
        int mismatches = 0;
        for (std::size_t i = 0; i < img.bytes.size(); ++i) {
            const auto it = c.mapping.find(before.bytes[i]);
            ASSERT_NE(it, c.mapping.end()) << "level " << int{before.bytes[i]} << " has no expectation";
            if (img.bytes[i] != it->second && mismatches++ < 5)
                ADD_FAILURE() << "byte " << i << ": " << int{before.bytes[i]} << " -> " << int{img.bytes[i]}
                              << ", expected " << it->second;
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(ToneCurves, LeaveTheFillerAndTheRestOfAWiderImage) {
    const CurveOp ops[] = {ov::StretchLut, ov::DarkLut, ov::EqualizeLut, ov::EqualizeBrightLut};
    for (CurveOp op : ops) {
        // 12 x 4 pixels with 4 filler bytes a row; the curve works on columns 3 ... 8 only.
        TestImage img(12, 4, 3, 40, 0);
        img.FillPattern(3);
        for (int y = 0; y < 4; ++y)
            for (int i = 36; i < 40; ++i) img.At(0, y)[i] = 77;
        const TestImage before = img;
        op(img.At(3, 0), img.step, 6, 4, 3);
        bool innerChanged = false;
        for (int y = 0; y < 4; ++y)
            for (int i = 0; i < 40; ++i) {
                const bool inside = i >= 9 && i < 27;
                const unsigned char now = img.At(0, y)[i];
                const unsigned char was = before.At(0, y)[i];
                if (!inside) {
                    EXPECT_EQ(now, was) << "row " << y << " byte " << i;
                }
                innerChanged = innerChanged || (inside && now != was);
            }
        EXPECT_TRUE(innerChanged);
    }
}

TEST(ToneCurves, PlaneCurveSeesOnlyThePlaneWidth) {
    // A plane of width 10 in rows of 16 bytes whose filler is 0: the statistics must not count it,
    // or the low point would fall to 0 and 100 would not map to 0.
    TestImage img(10, 10, 1, 16, 0);
    img.FillPixels(100);
    ov::StretchLut(img.data(), img.step, 10, 10, 1);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) EXPECT_EQ(*img.At(x, y), 0) << x << "," << y;
}

}  // namespace
