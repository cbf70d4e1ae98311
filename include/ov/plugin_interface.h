/* Interface of an Ovelio processing plug-in: a shared library in the folder "plugins" beside
 * the program that exports the four functions below under exactly these names. Plain C, no
 * other header of the viewer needed.
 *
 * OvPluginAppName   returns the constant text "Ovelio"; the host accepts the library when
 *                   that text in upper case is "OVELIO".
 * OvPluginInfo      fills a PluginDescription with the plug-in's four constant texts and
 *                   returns 0; returns 1 and writes nothing when the pointer is null.
 * OvPluginFunction  processes one frame (24-bit blue-green-red rows, bottom-up, each row
 *                   padded to a multiple of 4 bytes); the host passes the same row step for
 *                   both buffers, option -1 and level 0..100; returns 0. The source is never
 *                   changed; only the pixel bytes of the destination rows are written. The
 *                   delivered plug-ins read the source with srcStep and write the destination
 *                   with dstStep, so a different destination step never sends a write past
 *                   its rows; a step shorter than a row of pixels, a size of 0 or a null
 *                   pointer leaves the destination untouched.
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

/* What a plug-in defines, each with OV_PLUGIN_EXPORT. Build it with hidden visibility so that
 * nothing else leaves the library; on Linux the host loads it with dlopen(RTLD_NOW | RTLD_LOCAL)
 * and finds these names with dlsym. The module handle given to OvPluginDialog is that dlopen
 * handle, the parent the host's main window as a QWidget* (the host is a Qt 6 Widgets program;
 * a dialog uses its application object and never makes one). A plug-in with settings reads
 * them from "Ovelio.ini" beside the program in a constructor function and writes them in a
 * destructor function: Linux tells a library nothing about the threads of its process. */
OV_PLUGIN_EXPORT const char* OvPluginAppName(void);
OV_PLUGIN_EXPORT int32_t OvPluginInfo(PluginDescription* description);
OV_PLUGIN_EXPORT int32_t OvPluginFunction(const unsigned char* src, int32_t srcStep, unsigned char* dst,
                                          int32_t dstStep, int32_t width, int32_t height, int32_t option,
                                          int32_t level);
OV_PLUGIN_EXPORT int32_t OvPluginDialog(void* module, void* parent);

#ifdef __cplusplus
}
#endif

#endif /* OV_PLUGIN_INTERFACE_H */
