// The input of a fuzz target read front to back, so that hand-written seeds stay readable:
// numbers take the bytes they need (zeros once the input runs out), texts run to a separator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool Empty() const { return at_ >= size_; }

    std::uint8_t Byte() { return Empty() ? 0 : data_[at_++]; }

    // The bytes of a T as they come (an int of any value, a float or double of any bits).
    template <class T>
    T Raw() {
        unsigned char bytes[sizeof(T)] = {};
        for (auto& b : bytes) b = Byte();
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }

    // lo ... hi from one byte, or from four when the range is wider than a byte.
    int Int(int lo, int hi) {
        const auto range = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo) + 1;
        const std::uint64_t raw = range <= 256 ? Byte() : Raw<std::uint32_t>();
        return static_cast<int>(lo + static_cast<std::int64_t>(raw % range));
    }

    // Bytes up to `separator` (dropped) or the end of the input.
    std::string Until(char separator) {
        std::string text;
        while (!Empty()) {
            const char c = static_cast<char>(data_[at_++]);
            if (c == separator) break;
            text += c;
        }
        return text;
    }

    std::string Rest() {
        std::string text(reinterpret_cast<const char*>(data_) + at_, size_ - at_);
        at_ = size_;
        return text;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};
