// A C++ plug-in whose start fails with an exception.
#include <torvane/plugin.h>

#include <stdexcept>

TORVANE_PLUGIN_EXPORT int32_t PluginGetVersion(int32_t host_version) { return host_version; }

TORVANE_PLUGIN_EXPORT const char* PluginStart(torvane_plugin_handle, torvane_plugin_callback, const char*,
                                              torvane_plugin_console) {
    throw std::runtime_error("no configuration found");
}
