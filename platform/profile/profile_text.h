// An ini file held byte for byte, read and changed by the private-profile rules that files made
// on Windows rely on. The text is split into lines once, when it is made; every lookup then
// takes a hash, and every change re-reads only the lines it touches.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Section and key names match without regard to letter case, ASCII and Latin-1 letters alike.
bool ProfileNamesEqual(std::string_view a, std::string_view b);

class ProfileText {
public:
    ProfileText();
    explicit ProfileText(std::string bytes);
    ProfileText(const ProfileText& other);
    ProfileText(ProfileText&& other) noexcept;
    ProfileText& operator=(const ProfileText& other);
    ProfileText& operator=(ProfileText&& other) noexcept;
    ~ProfileText();

    const std::string& Bytes() const { return bytes_; }

    // Value of the first matching key of the first matching section, one pair of surrounding
    // quotes removed; nullopt when the section or the key is missing.
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    bool HasSection(std::string_view section) const;

    // Replaces the value of the first matching key in place, or appends the key at the end of its
    // section, or appends the section at the end of the file; every other byte stays. A value
    // with blanks at either end, or with the same quote at both ends, is written inside double
    // quotes, so that it reads back as it was. Returns false, changing nothing, when a name or
    // the value holds CR or LF.
    bool Set(std::string_view section, std::string_view key, std::string_view value);

private:
    struct Index;

    void Splice(std::size_t firstLine, std::size_t endLine, std::size_t at, std::size_t erase,
                std::string_view insert);

    std::string bytes_;
    std::unique_ptr<Index> index_;  // null for an empty text
};

}  // namespace platform
