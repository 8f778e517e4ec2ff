/* A plug-in that accepts the version and then refuses to start. */
#include <torvane/plugin.h>

TORVANE_PLUGIN_EXPORT int32_t PluginGetVersion(int32_t host_version) { return host_version; }

TORVANE_PLUGIN_EXPORT const char* PluginStart(torvane_plugin_handle identity, torvane_plugin_callback callback,
                                              const char* program_folder, torvane_plugin_console console) {
    (void)identity, (void)callback, (void)program_folder, (void)console;
    return NULL;
}
