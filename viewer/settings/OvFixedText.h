// A text field of fixed width in a settings record: at most N - 1 bytes and a terminating zero,
// so a block stays a plain record that a dialog copies as one unit.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

template <std::size_t N>
struct OvFixedText {
    static_assert(N >= 2, "a text field holds at least one character");
    static constexpr std::size_t kMaxLength = N - 1;

    char chars[N] = {};

    std::string_view View() const {
        std::size_t n = 0;
        while (n < kMaxLength && chars[n] != '\0') ++n;
        return {chars, n};
    }
    const char* CStr() const { return chars; }
    std::string Str() const { return std::string(View()); }

    // Copies `text` up to its first zero byte, cut to kMaxLength bytes without splitting a
    // UTF-8 character.
    void Assign(std::string_view text) {
        text = text.substr(0, text.find('\0'));
        std::size_t n = text.size() < kMaxLength ? text.size() : kMaxLength;
        // Back off over continuation bytes (10xxxxxx) so the cut falls before a lead byte.
        while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
        Store(text.substr(0, n));
    }

    // Copies `text` only when it fits whole (a cut path would name another folder); returns
    // false and leaves the field unchanged otherwise.
    bool AssignWhole(std::string_view text) {
        if (text.find('\0') != std::string_view::npos || text.size() > kMaxLength) return false;
        Store(text);
        return true;
    }

    friend bool operator==(const OvFixedText& a, const OvFixedText& b) { return a.View() == b.View(); }

private:
    void Store(std::string_view text) {
        std::memset(chars, 0, N);
        std::memcpy(chars, text.data(), text.size());
    }
};
