// Aligned allocation of images and float planes.
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "enhance/primitives/primitives.h"

namespace ov {
namespace {

constexpr int kAlign = 32;

void* AllocRows(int width, int height, int bytesPerPixel, int* step) {
    if (step == nullptr) return nullptr;
    if (width <= 0 || height <= 0) {
        *step = 0;
        return nullptr;
    }
    // Row step: bytes of a row plus 31, rounded down to a multiple of 32; 64-bit so that a huge
    // width gives null instead of a wrapped step.
    const std::int64_t rowStep = (static_cast<std::int64_t>(width) * bytesPerPixel + kAlign - 1) & ~std::int64_t{kAlign - 1};
    if (rowStep > INT_MAX) {
        *step = 0;
        return nullptr;
    }
    *step = static_cast<int>(rowStep);
    const std::uint64_t bytes = static_cast<std::uint64_t>(rowStep) * static_cast<std::uint64_t>(height);
    if (bytes > static_cast<std::uint64_t>(PTRDIFF_MAX)) return nullptr;
    return std::aligned_alloc(kAlign, static_cast<std::size_t>(bytes));
}

}  // namespace

u8* AllocImage(int width, int height, int* step) { return static_cast<u8*>(AllocRows(width, height, 3, step)); }

float* AllocFloatImage(int width, int height, int* step) {
    return static_cast<float*>(AllocRows(width, height, 12, step));
}

float* AllocFloatPlane(int width, int height, int* step) {
    return static_cast<float*>(AllocRows(width, height, 4, step));
}

void FreeImage(void* block) { std::free(block); }

}  // namespace ov
