// The host's record of an accepted plug-in.
#pragma once

#include <cstdint>
#include <string>

// OvPluginFunction: the processing call shared with the library's scene functions.
using OvPluginFunctionPtr = std::int32_t (*)(const unsigned char* src, std::int32_t srcStep, unsigned char* dst,
                                             std::int32_t dstStep, std::int32_t width, std::int32_t height,
                                             std::int32_t option, std::int32_t level);

struct PluginEntry {
    std::string fileName;
    void* module = nullptr;
    OvPluginFunctionPtr function = nullptr;
};
