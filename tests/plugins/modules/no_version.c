/* A library with every entry point but PluginGetVersion. */
#include <torvane/plugin.h>

/* Supplies the other four entry points as stubs, so the absent PluginGetVersion is the one thing
   wrong; plugins_test.cpp expects the library refused with the illegal version line, before any
   name counts. */
TORVANE_PLUGIN_EXPORT const char* PluginStart(torvane_plugin_handle identity, torvane_plugin_callback callback,
                                              const char* program_folder, torvane_plugin_console console) {
    (void)identity, (void)callback, (void)program_folder, (void)console;
    return "Unversioned";
}

TORVANE_PLUGIN_EXPORT void PluginStop(void) {}
TORVANE_PLUGIN_EXPORT void PluginSettings(void) {}
TORVANE_PLUGIN_EXPORT void PluginSetList(const char* list_name, const torvane_plugin_table* table) {
    (void)list_name, (void)table;
}
