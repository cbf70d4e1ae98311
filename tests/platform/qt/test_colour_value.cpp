// Windows colour values (0x00BBGGRR) and the toolkit's colours, both ways.
#include "platform/qt/colour_value.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(ColourValue, RedInTheLowByteBlueInTheThird) {
    const struct {
        std::uint32_t value;
        QColor colour;
    } cases[] = {
        {0x00000000, QColor(0, 0, 0)},          {0x000000FF, QColor(255, 0, 0)},     {0x0000FF00, QColor(0, 255, 0)},
        {0x00FF0000, QColor(0, 0, 255)},        {8421376, QColor(0, 128, 128)},      {65535, QColor(255, 255, 0)},
        {0x00123456, QColor(0x56, 0x34, 0x12)}, {0x00FFFFFF, QColor(255, 255, 255)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::ColourOfValue(c.value), c.colour) << std::hex << c.value;
        EXPECT_EQ(platform::ValueOfColour(c.colour), c.value) << std::hex << c.value;
    }
}

TEST(ColourValue, TheTopByteIsNoColourAndNeverWritten) {
    EXPECT_EQ(platform::ColourOfValue(0x02123456), QColor(0x56, 0x34, 0x12));
    EXPECT_EQ(platform::ColourOfValue(0xFF0000FF), QColor(255, 0, 0));
    // A colour that carries transparency or another model comes back as a plain value.
    EXPECT_EQ(platform::ValueOfColour(QColor(1, 2, 3, 10)), 0x00030201u);
    EXPECT_EQ(platform::ValueOfColour(QColor::fromHsv(0, 255, 255)), 0x000000FFu);
    EXPECT_EQ(platform::ValueOfColour(QColor::fromCmyk(0, 0, 0, 0)), 0x00FFFFFFu);
}

}  // namespace
