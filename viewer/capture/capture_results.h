// Result codes of the capture object: 0 for success, the failing step's code otherwise. The
// values are those the program has always reported, so its traces read the same.
#pragma once

#include <cstdint>
#include <string>

namespace capture_result {

inline constexpr std::int32_t kOk = 0;
inline constexpr std::int32_t kNoPreviewPin = 0x0004027E;  // preview rendered through a tee
inline constexpr std::int32_t kNoInterface = static_cast<std::int32_t>(0x80004002u);
inline constexpr std::int32_t kPointer = static_cast<std::int32_t>(0x80004003u);
inline constexpr std::int32_t kFail = static_cast<std::int32_t>(0x80004005u);
inline constexpr std::int32_t kCannotConnect = static_cast<std::int32_t>(0x8004025Fu);
inline constexpr std::int32_t kInvalidArg = static_cast<std::int32_t>(0x80070057u);

// The trace text of a result; empty for success (nothing is traced).
inline std::string text(std::int32_t result)
{
    switch (result) {
    case kOk: return {};
    case kNoPreviewPin: return "Preview was rendered through the Smart Tee Filter";
    case kNoInterface: return "No such interface supported";
    case kPointer: return "NULL pointer argument";
    case kFail: return "Failure";
    case kCannotConnect: return "ps de connexion possible";
    case kInvalidArg: return "Invalid argument.";
    default: return "Unknown code";
    }
}

}  // namespace capture_result
