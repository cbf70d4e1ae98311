// The four exports of the green-board plug-in and its load and unload work.
#include "include/ov/plugin_interface.h"
#include "plugins/pluginTableauVert/TableauVert.h"
#include "plugins/pluginTableauVert/TableauVertDialog.h"

namespace {

// Linux has no loader notifications for threads: the contrast table is built and the settings
// read when the library is loaded, and the settings written when it is unloaded.
__attribute__((constructor)) void Loaded() { tableauvert::OnLoad(); }
__attribute__((destructor)) void Unloaded() { tableauvert::OnUnload(); }

}  // namespace

extern "C" {

OV_PLUGIN_EXPORT const char* OvPluginAppName(void) { return "Ovelio"; }

OV_PLUGIN_EXPORT int32_t OvPluginInfo(PluginDescription* description) {
    if (description == nullptr) return 1;
    description->version = "0.5.0";
    description->parameterLabel = "seuil";
    description->name = "tableau vert";
    description->description = "traitement pour tableau vert";
    return 0;
}

OV_PLUGIN_EXPORT int32_t OvPluginFunction(const unsigned char* src, int32_t srcStep, unsigned char* dst,
                                          int32_t dstStep, int32_t width, int32_t height, int32_t /*option*/,
                                          int32_t level) {
    return tableauvert::Process(src, srcStep, dst, dstStep, width, height, level);
}

OV_PLUGIN_EXPORT int32_t OvPluginDialog(void* /*module*/, void* parent) {
    // Nothing thrown may cross into the host.
    try {
        return tableauvert::RunDialog(parent);
    } catch (...) {
        return 1;
    }
}

}  // extern "C"
