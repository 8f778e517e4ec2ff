/* A well-behaved plug-in that remembers every call, so the tests can see what the program
 * did. PROBE_NAME is its name. ProbeRequest and ProbeSay let a test act as the plug-in. */
#include "probe.h"

#include <stdio.h>

/* Keeps one static record of what the host did, and static copies of the handle, callback and
   console given to PluginStart. ProbeState lends the record out by pointer, so a test sees later
   changes without asking again. ProbeRequest and ProbeSay use the stored copies, so PluginStart
   must have run first. */
static probe_state state;
static torvane_plugin_handle self;
static torvane_plugin_callback callback;
static torvane_plugin_console console;

/* Cuts to room - 1 bytes and adds the zero: 300 bytes into 256 leave 255. room must be at least 1. */
static void copy_text(char* to, size_t room, const char* from, size_t length) {
    if (length >= room) length = room - 1;
    memcpy(to, from, length);
    to[length] = 0;
}

TORVANE_PLUGIN_EXPORT int32_t PluginGetVersion(int32_t host_version) { return host_version; }

TORVANE_PLUGIN_EXPORT const char* PluginStart(torvane_plugin_handle identity, torvane_plugin_callback host_callback,
                                              const char* program_folder, torvane_plugin_console host_console) {
    self = identity;
    callback = host_callback;
    console = host_console;
    ++state.start_calls;
    copy_text(state.folder, sizeof state.folder, program_folder, strlen(program_folder));
    return PROBE_NAME;
}

TORVANE_PLUGIN_EXPORT void PluginStop(void) { ++state.stop_calls; }

TORVANE_PLUGIN_EXPORT void PluginSettings(void) { ++state.settings_calls; }

TORVANE_PLUGIN_EXPORT void PluginSetList(const char* list_name, const torvane_plugin_table* table) {
    int32_t i;
    ++state.set_list_calls;
    copy_text(state.list, sizeof state.list, list_name, strlen(list_name));
    state.table_given = table != NULL;
    /* -1 tells a missing table from an empty one, which gives 0. */
    state.count = table ? table->count : -1;
    memset(state.nums, 0, sizeof state.nums);
    state.first_name[0] = 0;
    if (!table) return;
    /* A record of any list starts with its 32-bit num, so no record type is needed here. */
    for (i = 0; i < table->count && i < 8; ++i) memcpy(&state.nums[i], table->records[i], sizeof(int32_t));
    if (strcmp(list_name, "files") == 0 && table->count > 0) {
        const torvane_file_info* file = (const torvane_file_info*)table->records[0];
        /* The name carries its own length, which is used instead of looking for a closing zero. */
        const torvane_text255* name = (const torvane_text255*)torvane_plugin_items(file, file->names);
        if (name) copy_text(state.first_name, sizeof state.first_name, name->bytes, name->length);
    }
}

TORVANE_PLUGIN_EXPORT const probe_state* ProbeState(void) { return &state; }

TORVANE_PLUGIN_EXPORT void ProbeRequest(const char* list_name) { callback.call(callback.host, self, list_name); }

TORVANE_PLUGIN_EXPORT void ProbeSay(const char* line) { console.add_line(console.host, line); }
