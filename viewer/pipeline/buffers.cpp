/*
 * Sizes and allocates processing buffers within maxBufferBytes.
 */
#include "viewer/pipeline/buffers.h"

#include <new>

std::int64_t tailleBuffer(std::int64_t width, std::int64_t height)
{
    if (width <= 0 || height <= 0 || width > maxBufferBytes || height >= maxBufferBytes)
        return 0;
    const std::int64_t step = ov::frameRowStep(width);
    // Dividing by height + 1 keeps (height + 1) * step from overflowing.
    if (step > maxBufferBytes / (height + 1))
        return 0;
    return (height + 1) * step;
}

ByteBuffer allouerBuffer(std::int64_t size)
{
    if (size <= 0 || size > maxBufferBytes)
        return nullptr;
    // The () zero-fills the block; nothrow turns exhaustion into null.
    return ByteBuffer(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(size)]());
}
