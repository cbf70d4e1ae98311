/* Interface of an Ovelio processing plug-in: a shared library in the folder "plugins" beside
 * the program that exports the four functions below under exactly these names. Plain C, no
 * other header of the viewer needed.
 *
 * OvPluginAppName   returns the constant text "Ovelio"; the host accepts the library when
 *                   that text in upper case is "OVELIO".
 * OvPluginInfo      fills a PluginDescription with the plug-in's four constant texts and
 *                   returns 0; returns 1 and writes nothing when the pointer is null.
 * OvPluginFunction  processes one frame (24-bit blue-green-red rows, bottom-up, each row
 *                   padded to a multiple of 4 bytes); srcStep is the row step of both
 *                   buffers, dstStep is not read, option is -1, level is 0..100; returns 0.
 * OvPluginDialog    runs the plug-in's modal dialog owned by parent; module is the handle
 *                   that loading the library gave the host. Returns 0 when the dialog ended,
 *                   1 when it could not be shown.
 */
#ifndef OV_PLUGIN_INTERFACE_H
#define OV_PLUGIN_INTERFACE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Four texts owned by the plug-in, valid while the library is loaded. */
typedef struct PluginDescription {
    const char* version;
    const char* parameterLabel; /* shown beside the processing level; empty: no level message */
    const char* name;           /* caption of the plug-in's processing entry */
    const char* description;
} PluginDescription;

typedef const char* (*OvPluginAppNameFn)(void);
typedef int32_t (*OvPluginInfoFn)(PluginDescription* description);
typedef int32_t (*OvPluginFunctionFn)(const unsigned char* src, int32_t srcStep, unsigned char* dst,
                                      int32_t dstStep, int32_t width, int32_t height, int32_t option,
                                      int32_t level);
typedef int32_t (*OvPluginDialogFn)(void* module, void* parent);

#if defined(__GNUC__)
#define OV_PLUGIN_EXPORT __attribute__((visibility("default")))
#else
#define OV_PLUGIN_EXPORT
#endif

#ifdef __cplusplus
}
#endif

#endif /* OV_PLUGIN_INTERFACE_H */
