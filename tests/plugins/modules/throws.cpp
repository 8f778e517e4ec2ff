// A C++ plug-in that fails with exceptions: at start when THROW_AT_START is defined;
// otherwise it loads and then fails in every later call.
#include <torvane/plugin.h>

#include <stdexcept>

TORVANE_PLUGIN_EXPORT int32_t PluginGetVersion(int32_t host_version) { return host_version; }

#ifdef THROW_AT_START

TORVANE_PLUGIN_EXPORT const char* PluginStart(torvane_plugin_handle, torvane_plugin_callback, const char*,
                                              torvane_plugin_console) {
    throw std::runtime_error("no configuration found");
}

#else

static torvane_plugin_handle self;
static torvane_plugin_callback callback;

TORVANE_PLUGIN_EXPORT const char* PluginStart(torvane_plugin_handle identity, torvane_plugin_callback host_callback,
                                              const char*, torvane_plugin_console) {
    self = identity;
    callback = host_callback;
    return "Thrower";
}

// Asks for a list (whose answer fails), then fails itself.
TORVANE_PLUGIN_EXPORT void PluginSettings(void) {
    callback.call(callback.host, self, "files");
    throw std::runtime_error("settings broke");
}

TORVANE_PLUGIN_EXPORT void PluginSetList(const char*, const torvane_plugin_table*) { throw 42; }

TORVANE_PLUGIN_EXPORT void PluginStop(void) { throw std::logic_error("stop broke"); }

#endif
