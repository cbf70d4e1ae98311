// One small plug-in, built once per variant with these definitions:
//   TEST_APP_NAME   the text OvPluginAppName answers (a string literal, or nullptr); without
//                   it the library exports no OvPluginAppName
//   TEST_THROWS     OvPluginAppName throws instead of answering
//   TEST_NO_INFO, TEST_NO_FUNCTION, TEST_NO_DIALOG   the export left out
//   TEST_CAPTION    the name OvPluginInfo gives
// The processing inverts every pixel byte; OvPluginInfo counts its calls for
// TestPluginInfoCalls, the dialog its calls with its arguments for TestPluginDialogCalls. At
// unload the library appends its caption and a line break to the file named by
// OV_TEST_PLUGIN_LOG, if set; as it loads, to the file named by OV_TEST_LIBRARY_RAN, if set.
#include "include/ov/plugin_interface.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#define TEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

int infoCalls = 0;
int dialogCalls = 0;
void* dialogModule = nullptr;
void* dialogParent = nullptr;

void appendCaption(const char* variable) {
    const char* log = std::getenv(variable);
    if (log == nullptr || *log == '\0') return;
    if (std::FILE* file = std::fopen(log, "a")) {
        std::fputs(TEST_CAPTION "\n", file);
        std::fclose(file);
    }
}

__attribute__((constructor)) void Loaded() { appendCaption("OV_TEST_LIBRARY_RAN"); }

__attribute__((destructor)) void Unloaded() { appendCaption("OV_TEST_PLUGIN_LOG"); }

}  // namespace

#ifdef TEST_APP_NAME
TEST_EXPORT const char* OvPluginAppName(void) {
#ifdef TEST_THROWS
    throw std::runtime_error("no name");
#else
    return TEST_APP_NAME;
#endif
}
#endif

#ifndef TEST_NO_INFO
TEST_EXPORT int32_t OvPluginInfo(PluginDescription* description) {
    ++infoCalls;
    if (description == nullptr) return 1;
    description->version = "1.0";
    description->parameterLabel = "niveau";
    description->name = TEST_CAPTION;
    description->description = "test plug-in";
    return 0;
}
#endif

#ifndef TEST_NO_FUNCTION
TEST_EXPORT int32_t OvPluginFunction(const unsigned char* src, int32_t srcStep, unsigned char* dst, int32_t dstStep,
                                     int32_t width, int32_t height, int32_t, int32_t) {
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < 3 * width; ++x)
            dst[y * dstStep + x] = static_cast<unsigned char>(255 - src[y * srcStep + x]);
    return 0;
}
#endif

#ifndef TEST_NO_DIALOG
TEST_EXPORT int32_t OvPluginDialog(void* module, void* parent) {
    ++dialogCalls;
    dialogModule = module;
    dialogParent = parent;
    return 0;
}
#endif

// How often OvPluginInfo was called.
TEST_EXPORT int TestPluginInfoCalls(void) { return infoCalls; }

// What the dialog received last; its count of calls.
TEST_EXPORT int TestPluginDialogCalls(void** module, void** parent) {
    *module = dialogModule;
    *parent = dialogParent;
    return dialogCalls;
}
