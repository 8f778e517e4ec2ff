/* A plug-in written for a later interface: it answers 2 whatever it is asked. */
#include <torvane/plugin.h>

TORVANE_PLUGIN_EXPORT int32_t PluginGetVersion(int32_t host_version) {
    (void)host_version;
    return 2;
}

TORVANE_PLUGIN_EXPORT const char* PluginStart(torvane_plugin_handle identity, torvane_plugin_callback callback,
                                              const char* program_folder, torvane_plugin_console console) {
    (void)identity, (void)callback, (void)program_folder, (void)console;
    return "Later";
}
