// Processing buffers: zero-filled byte blocks sized in 64-bit arithmetic.
#pragma once

#include "include/ov/frame.h"

#include <cstdint>
#include <memory>

using ByteBuffer = std::unique_ptr<std::uint8_t[]>;

// Largest block: sizes and row steps reach the library as 32-bit signed values.
inline constexpr std::int64_t maxBufferBytes = 0x7FFFFFFF;

// (height + 1) rows: the processing buffers carry one spare row. 0 when the size is refused
// (zero, negative, or beyond maxBufferBytes).
std::int64_t tailleBuffer(std::int64_t width, std::int64_t height);
// A zero-filled block of size bytes, or null when it cannot be had (size 0, negative, beyond
// maxBufferBytes, or out of memory).
ByteBuffer allouerBuffer(std::int64_t size);
