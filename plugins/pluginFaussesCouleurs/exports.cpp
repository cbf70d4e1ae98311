// The four exports of the false-colour plug-in and its load and unload work.
#include "include/ov/plugin_interface.h"
#include "plugins/pluginFaussesCouleurs/FaussesCouleurs.h"
#include "plugins/pluginFaussesCouleurs/FaussesCouleursDialog.h"

namespace {

// Linux has no loader notifications for threads: the settings are read (and written back) when
// the library is loaded and written when it is unloaded.
__attribute__((constructor)) void Loaded() { faussescouleurs::OnLoad(); }
__attribute__((destructor)) void Unloaded() { faussescouleurs::OnUnload(); }

}  // namespace

extern "C" {

OV_PLUGIN_EXPORT const char* OvPluginAppName(void) { return "Ovelio"; }

OV_PLUGIN_EXPORT int32_t OvPluginInfo(PluginDescription* description) {
    if (description == nullptr) return 1;
    description->version = "0.4.0";
    description->parameterLabel = "contraste";
    description->name = "fausses couleurs";
    description->description = "application d'une LUT sur image de luminance";
    return 0;
}

OV_PLUGIN_EXPORT int32_t OvPluginFunction(const unsigned char* src, int32_t srcStep, unsigned char* dst,
                                          int32_t dstStep, int32_t width, int32_t height, int32_t /*option*/,
                                          int32_t level) {
    return faussescouleurs::Process(src, srcStep, dst, dstStep, width, height, level);
}

OV_PLUGIN_EXPORT int32_t OvPluginDialog(void* /*module*/, void* parent) {
    // Nothing thrown may cross into the host.
    try {
        return faussescouleurs::RunDialog(parent);
    } catch (...) {
        return 1;
    }
}

}  // extern "C"
