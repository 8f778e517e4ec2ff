/*
 * Sample plug-in: its menu item writes the download list to downloads.csv in the program's
 * folder, one line per download, and tells on the console what it did.
 */
#include <torvane/plugin.h>

#include <stdio.h>
#include <stdlib.h>

/* Set in PluginStart and read by the later entry points. There is no locking because the program
   calls every entry point on its main thread. */
static torvane_plugin_handle self;
static torvane_plugin_callback callback;
static torvane_plugin_console console;
/* Owned here: allocated in PluginStart, freed in PluginStop, and read by PluginSetList in between. */
static char* csv_path;

static void say(const char* line) {
    if (console.add_line) console.add_line(console.host, line);
}

TORVANE_PLUGIN_EXPORT int32_t PluginGetVersion(int32_t host_version) {
    return host_version == TORVANE_PLUGIN_VERSION ? TORVANE_PLUGIN_VERSION : 0;
}

TORVANE_PLUGIN_EXPORT const char* PluginStart(torvane_plugin_handle identity, torvane_plugin_callback host_callback,
                                              const char* program_folder, torvane_plugin_console host_console) {
    static const char file_name[] = "downloads.csv";
    const size_t folder_length = strlen(program_folder);
    /* sizeof counts the closing zero, so the name takes 14 bytes and the second memcpy also ends
       the string. No separator is added because the folder already ends in '/'. */
    csv_path = malloc(folder_length + sizeof file_name);
    if (!csv_path) return NULL;
    memcpy(csv_path, program_folder, folder_length);
    memcpy(csv_path + folder_length, file_name, sizeof file_name);
    self = identity;
    callback = host_callback;
    console = host_console;
    return "Export downloads to CSV";
}

TORVANE_PLUGIN_EXPORT void PluginStop(void) {
    free(csv_path);
    csv_path = NULL;
}

/* The click asks for the download list; the answer arrives in PluginSetList. */
TORVANE_PLUGIN_EXPORT void PluginSettings(void) {
    /* PluginSetList runs inside this call, so the export is finished when it returns. */
    callback.call(callback.host, self, "files");
}

/* One CSV field: quoted when it holds a comma, a quote or a line break. */
static void write_field(FILE* out, const char* bytes, size_t length) {
    /* The length decides where the field ends, since a full text has no closing zero. */
    int quote = 0;
    size_t i;
    for (i = 0; i < length; ++i)
        if (bytes[i] == ',' || bytes[i] == '"' || bytes[i] == '\r' || bytes[i] == '\n') quote = 1;
    if (!quote) {
        fwrite(bytes, 1, length, out);
        return;
    }
    fputc('"', out);
    for (i = 0; i < length; ++i) {
        /* A quote inside a quoted field is doubled: a"b is written as "a""b". */
        if (bytes[i] == '"') fputc('"', out);
        fputc(bytes[i], out);
    }
    fputc('"', out);
}

static void write_text(FILE* out, const torvane_text255* text) { write_field(out, text->bytes, text->length); }

/* The name the download list shows: the chosen one of all names, else the file's own. */
static const torvane_text255* shown_name(const torvane_file_info* file) {
    const int32_t count = torvane_plugin_count(file, file->names);
    const int32_t index = file->name_index;
    /* An empty list has count 0, so no index passes and the NULL from torvane_plugin_items is
       never used. The index steps in whole 256-byte records. */
    if (index >= 0 && index < count) return (const torvane_text255*)torvane_plugin_items(file, file->names) + index;
    return &file->name;
}

static void write_file(FILE* out, const torvane_file_info* file) {
    fprintf(out, "%ld,%ld,", (long)file->num, (long)file->network);
    write_text(out, shown_name(file));
    fprintf(out, ",%lu,%lu,", (unsigned long)file->size, (unsigned long)file->downloaded);
    write_field(out, file->state.bytes, file->state.length);
    fputc(',', out);
    write_text(out, &file->rate);
    fputc(',', out);
    write_field(out, file->md4.bytes, file->md4.length);
    /* Counts the whole source list, whereas source_count leaves out sources in state "6". */
    fprintf(out, ",%ld\r\n", (long)torvane_plugin_count(file, file->sources));
}

TORVANE_PLUGIN_EXPORT void PluginSetList(const char* list_name, const torvane_plugin_table* table) {
    char line[4200];
    FILE* out;
    int32_t i;
    if (strcmp(list_name, "files") != 0) return;
    /* Checked before the file is opened, so a click while disconnected leaves an earlier export
       untouched. */
    if (!table) {
        say("Sample CSV: not connected to the core, nothing written");
        return;
    }
    /* Binary mode keeps each "\r\n" as written; "w" replaces the previous export. */
    out = fopen(csv_path, "wb");
    if (!out) {
        snprintf(line, sizeof line, "Sample CSV: can't write %s", csv_path);
        say(line);
        return;
    }
    fputs("ID,Network,Filename,Size,Downloaded,State,Rate,MD4,Sources\r\n", out);
    for (i = 0; i < table->count; ++i) write_file(out, (const torvane_file_info*)table->records[i]);
    /* Buffered output may reach the disk only here, so a full disk can first show as a failed
       close. */
    if (fclose(out) != 0) {
        snprintf(line, sizeof line, "Sample CSV: can't write %s", csv_path);
        say(line);
        return;
    }
    snprintf(line, sizeof line, "Sample CSV: %ld downloads written to %s", (long)table->count, csv_path);
    say(line);
}
