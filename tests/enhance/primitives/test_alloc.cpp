// Aligned allocation and the version record.
#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "enhance/primitives/kernels.h"
#include "enhance/primitives/primitives.h"

namespace {

// Each allocator rounds its row bytes up to a multiple of 32: an image has 3 bytes a pixel (11
// pixels give 33, so 64), a float image 12 (3 pixels give 36, so 64; 8 pixels give exactly 96),
// and a float plane 4 (9 pixels give 36, so 64; 1 pixel gives 32).
TEST(Alloc, StepsAndAlignment) {
    struct Row {
        const char* what;
        void* (*alloc)(int, int, int*);
        int width, height, step;
    };
    // Lambdas without captures turn the three allocators into one function pointer type, so a
    // single table can drive them.
    auto image = [](int w, int h, int* s) -> void* { return ov::AllocImage(w, h, s); };
    auto floatImage = [](int w, int h, int* s) -> void* { return ov::AllocFloatImage(w, h, s); };
    auto floatPlane = [](int w, int h, int* s) -> void* { return ov::AllocFloatPlane(w, h, s); };
    const Row rows[] = {
        {"image 1 x 1", image, 1, 1, 32},           {"image 100 x 10", image, 100, 10, 320},
        {"image 11 x 3", image, 11, 3, 64},          {"image 640 x 480", image, 640, 480, 1920},
        {"float image 3 x 2", floatImage, 3, 2, 64}, {"float image 8 x 1", floatImage, 8, 1, 96},
        {"float plane 9 x 2", floatPlane, 9, 2, 64}, {"float plane 1 x 1", floatPlane, 1, 1, 32},
    };
    for (const Row& r : rows) {
        int step = -1;
        void* block = r.alloc(r.width, r.height, &step);
        ASSERT_NE(block, nullptr) << r.what;
        EXPECT_EQ(step, r.step) << r.what;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 32, 0u) << r.what;
        // Filling step * height bytes shows that the whole block is writable, up to the last row's
        // padding.
        std::memset(block, 0x5A, static_cast<std::size_t>(step) * r.height);  // the whole block is ours
        ov::FreeImage(block);
    }
}

TEST(Alloc, BadArgumentsGiveNull) {
    // Starts at 77 so that the reset to 0 on refusal can be seen.
    int step = 77;
    EXPECT_EQ(ov::AllocImage(0, 10, &step), nullptr);
    EXPECT_EQ(step, 0);
    step = 77;
    EXPECT_EQ(ov::AllocFloatImage(10, -1, &step), nullptr);
    EXPECT_EQ(step, 0);
    step = 77;
    EXPECT_EQ(ov::AllocFloatPlane(-5, 5, &step), nullptr);
    EXPECT_EQ(step, 0);
    EXPECT_EQ(ov::AllocImage(10, 10, nullptr), nullptr);
    EXPECT_EQ(ov::AllocFloatImage(10, 10, nullptr), nullptr);
    EXPECT_EQ(ov::AllocFloatPlane(10, 10, nullptr), nullptr);
    // Freeing null is accepted.
    ov::FreeImage(nullptr);
}

// A row step that would not fit an int gives null rather than a wrapped step.
TEST(Alloc, OverflowingStepGivesNull) {
    struct Row {
        const char* what;
        void* (*alloc)(int, int, int*);
        int width;
    };
    const Row rows[] = {
        {"image", [](int w, int h, int* s) -> void* { return ov::AllocImage(w, h, s); }, INT_MAX / 3 + 1},
        {"float image", [](int w, int h, int* s) -> void* { return ov::AllocFloatImage(w, h, s); }, INT_MAX / 12 + 1},
        {"float plane", [](int w, int h, int* s) -> void* { return ov::AllocFloatPlane(w, h, s); }, INT_MAX / 4 + 1},
        {"image INT_MAX", [](int w, int h, int* s) -> void* { return ov::AllocImage(w, h, s); }, INT_MAX},
    };
    for (const Row& r : rows) {
        int step = 77;
        EXPECT_EQ(r.alloc(r.width, 1, &step), nullptr) << r.what;
        EXPECT_EQ(step, 0) << r.what;
    }
}

TEST(Version, RecordNamesTheKernelsInUse) {
    const PrimitiveVersion* v = ov::GetPrimitiveVersion();
    ASSERT_NE(v, nullptr);
    // Each call returns the same record.
    EXPECT_EQ(v, ov::GetPrimitiveVersion());
    ASSERT_NE(v->name, nullptr);
    // The name and CPU code are the ones in the kernel table chosen at run time.
    EXPECT_STREQ(v->name, ov::ActiveKernels().name);
    EXPECT_STREQ(v->targetCpu, ov::ActiveKernels().targetCpu);
    ASSERT_NE(v->version, nullptr);
    ASSERT_NE(v->buildDate, nullptr);
    EXPECT_GT(std::strlen(v->buildDate), 0u);
}

// The record's fields in their order: four 32-bit numbers, four code characters, three texts.
TEST(Version, RecordLayout) {
    static_assert(std::is_same_v<decltype(PrimitiveVersion::major), std::int32_t>);
    static_assert(std::is_same_v<decltype(PrimitiveVersion::build), std::int32_t>);
    static_assert(sizeof(PrimitiveVersion::targetCpu) == 4);
    EXPECT_EQ(offsetof(PrimitiveVersion, major), 0u);
    EXPECT_EQ(offsetof(PrimitiveVersion, minor), 4u);
    EXPECT_EQ(offsetof(PrimitiveVersion, majorBuild), 8u);
    EXPECT_EQ(offsetof(PrimitiveVersion, build), 12u);
    EXPECT_EQ(offsetof(PrimitiveVersion, targetCpu), 16u);
    const std::size_t p = alignof(const char*);
    // name follows the 20 bytes of numbers and code, rounded up to pointer alignment; with 8-byte
    // pointers that is 24.
    EXPECT_EQ(offsetof(PrimitiveVersion, name), (20 + p - 1) / p * p);
    EXPECT_EQ(offsetof(PrimitiveVersion, version), offsetof(PrimitiveVersion, name) + sizeof(const char*));
    EXPECT_EQ(offsetof(PrimitiveVersion, buildDate), offsetof(PrimitiveVersion, version) + sizeof(const char*));
    // The code is NUL-padded to its four characters.
    const PrimitiveVersion* v = ov::GetPrimitiveVersion();
    // strnlen with a limit of 4, because a four-character code fills the array with no terminating
    // NUL.
    const std::size_t length = strnlen(v->targetCpu, 4);
    EXPECT_GT(length, 0u);
    for (std::size_t i = length; i < 4; ++i) EXPECT_EQ(v->targetCpu[i], '\0');
}

}  // namespace
