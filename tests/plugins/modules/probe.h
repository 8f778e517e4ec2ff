/* What the probe plug-in saw, read by the tests through ProbeState(). */
#ifndef TORVANE_TEST_PROBE_H
#define TORVANE_TEST_PROBE_H

#include <torvane/plugin.h>

typedef struct probe_state {
    int start_calls;
    int stop_calls;
    int settings_calls;
    int set_list_calls;
    int table_given;       /* the last PluginSetList had a table */
    int32_t count;         /* its record count */
    int32_t nums[8];       /* `num` of its first records */
    char list[32];         /* the list name it was called with */
    char folder[512];      /* the program folder PluginStart was given */
    char first_name[256];  /* for "files": the first name of the first record */
} probe_state;

typedef const probe_state* (*probe_state_fn)(void);
typedef void (*probe_request_fn)(const char* list_name);
typedef void (*probe_say_fn)(const char* line);

#endif
