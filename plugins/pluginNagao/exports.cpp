// The four exports of the Nagao plug-in. It keeps no settings, so it does nothing at load or unload.
#include "include/ov/plugin_interface.h"
#include "plugins/pluginNagao/Nagao.h"
#include "plugins/pluginNagao/NagaoDialog.h"

extern "C" {

OV_PLUGIN_EXPORT const char* OvPluginAppName(void) { return "Ovelio"; }

OV_PLUGIN_EXPORT int32_t OvPluginInfo(PluginDescription* description) {
    if (description == nullptr) return 1;
    description->version = "0.3.0";
    description->parameterLabel = "";
    description->name = "filtre de Nagao";
    description->description = "filtre de lissage de Nagao";
    return 0;
}

OV_PLUGIN_EXPORT int32_t OvPluginFunction(const unsigned char* src, int32_t srcStep, unsigned char* dst,
                                          int32_t dstStep, int32_t width, int32_t height, int32_t /*option*/,
                                          int32_t /*level*/) {
    return nagao::Process(src, srcStep, dst, dstStep, width, height);
}

OV_PLUGIN_EXPORT int32_t OvPluginDialog(void* /*module*/, void* parent) {
    // Nothing thrown may cross into the host.
    try {
        return nagao::RunDialog(parent);
    } catch (...) {
        return 1;
    }
}

}  // extern "C"
