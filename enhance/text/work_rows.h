// The two rows of background estimates that the serpentine enhancers carry from row to row.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace ov {

struct WorkRows {
    std::unique_ptr<int[]> block;
    int* above = nullptr;    // estimates of the row walked before, by column
    int* current = nullptr;  // estimates of the row being walked

    // False when the memory is not available.
    bool Allocate(int width) {
        block.reset(new (std::nothrow) int[2 * static_cast<std::size_t>(width)]);
        if (!block) return false;
        above = block.get();
        current = above + width;
        return true;
    }
    void Swap() { std::swap(above, current); }
};

}  // namespace ov
