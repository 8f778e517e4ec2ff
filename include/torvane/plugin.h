/*
 * Torvane plug-in interface.
 *
 * A plug-in is a shared library (file name ending in ".so", any letter case) in the
 * "plugins" folder of the program's folder. The program loads every such library at
 * start-up, asks it for its interface version, starts it, shows one item per plug-in in
 * its "Plugins" menu and stops and unloads it when it closes. A plug-in may ask at any
 * time for one of the program's lists (peer clients, downloads, shared files, search
 * results); the program answers by calling the plug-in's PluginSetList.
 *
 * Everything happens on the program's main thread: every entry point is called there, and
 * the host callbacks must be called there too. A call from another thread is ignored.
 *
 * This header is self-contained (C11 or C++11 and later) and is all a plug-in needs.
 */
#ifndef TORVANE_PLUGIN_H
#define TORVANE_PLUGIN_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#ifdef __cplusplus
#define TORVANE_PLUGIN_C_LINKAGE extern "C"
#define TORVANE_PLUGIN_STATIC_ASSERT(condition, message) static_assert(condition, message)
#else
#define TORVANE_PLUGIN_C_LINKAGE
#define TORVANE_PLUGIN_STATIC_ASSERT(condition, message) _Static_assert(condition, message)
#endif

/* Put in front of the definitions of the entry points so they are exported. */
#if defined(__GNUC__) || defined(__clang__)
#define TORVANE_PLUGIN_EXPORT TORVANE_PLUGIN_C_LINKAGE __attribute__((visibility("default")))
#else
#define TORVANE_PLUGIN_EXPORT TORVANE_PLUGIN_C_LINKAGE
#endif

/* The interface version the program passes to PluginGetVersion; a plug-in that accepts it
 * returns the same number. */
#define TORVANE_PLUGIN_VERSION 1

/* ---------------------------------------------------------------------------------------
 * Host side
 * ------------------------------------------------------------------------------------ */

/* The plug-in's identity, handed to PluginStart. Opaque: pass it back unchanged. */
typedef struct torvane_plugin_identity_tag* torvane_plugin_handle;

/* The host callback: asks the program for the list called `list_name`
 * ("user", "files", "upload" or "results", exactly so). The program answers, before the
 * call returns, by calling PluginSetList of the plug-in whose identity is given. */
typedef void (*torvane_plugin_callback_fn)(void* host, torvane_plugin_handle identity,
                                           const char* list_name);
typedef struct torvane_plugin_callback {
    torvane_plugin_callback_fn call;
    void* host; /* pass as the first argument of `call` */
} torvane_plugin_callback;

/* Adds one line (UTF-8, without line break) to the program's console. */
typedef void (*torvane_plugin_console_fn)(void* host, const char* line);
typedef struct torvane_plugin_console {
    torvane_plugin_console_fn add_line;
    void* host; /* pass as the first argument of `add_line` */
} torvane_plugin_console;

/* A list handed to PluginSetList: `count` pointers to records of the list's type
 * (torvane_client_info for "user", torvane_file_info for "files", torvane_shared_info for
 * "upload", torvane_result_info for "results"). The records, and everything they refer
 * to, exist only until PluginSetList returns: copy what you need. */
typedef struct torvane_plugin_table {
    int32_t count;
    const void* const* records;
} torvane_plugin_table;

/* ---------------------------------------------------------------------------------------
 * Entry points. A plug-in defines them with TORVANE_PLUGIN_EXPORT; PluginGetVersion and
 * PluginStart are required, the other three are called only when they are exported.
 * ------------------------------------------------------------------------------------ */

/* Called once while loading with TORVANE_PLUGIN_VERSION. Return it to be loaded. */
TORVANE_PLUGIN_C_LINKAGE int32_t PluginGetVersion(int32_t host_version);

/* Called once after the version was accepted. `program_folder` is the program's folder
 * (UTF-8, ending in '/'); it, `callback` and `console` stay valid until PluginStop has
 * returned. Returns the plug-in's name, shown as its menu item (UTF-8, at most 255
 * characters are used), or NULL to refuse being loaded. */
TORVANE_PLUGIN_C_LINKAGE const char* PluginStart(torvane_plugin_handle self,
                                                 torvane_plugin_callback callback,
                                                 const char* program_folder,
                                                 torvane_plugin_console console);

/* Called once when the program closes, before the library is unloaded. */
TORVANE_PLUGIN_C_LINKAGE void PluginStop(void);

/* Called every time the user clicks the plug-in's menu item. */
TORVANE_PLUGIN_C_LINKAGE void PluginSettings(void);

/* The answer to the host callback. `list_name` is the text the plug-in asked with.
 * `table` is NULL while the program is not connected to its core (the lists do not exist
 * then); a name the program does not know gets a table with no records. */
TORVANE_PLUGIN_C_LINKAGE void PluginSetList(const char* list_name, const torvane_plugin_table* table);

/* The entry points' types, as the program looks them up. */
typedef int32_t (*torvane_plugin_get_version_fn)(int32_t);
typedef const char* (*torvane_plugin_start_fn)(torvane_plugin_handle, torvane_plugin_callback,
                                               const char*, torvane_plugin_console);
typedef void (*torvane_plugin_stop_fn)(void);
typedef void (*torvane_plugin_settings_fn)(void);
typedef void (*torvane_plugin_set_list_fn)(const char*, const torvane_plugin_table*);

/* ---------------------------------------------------------------------------------------
 * Records. Packed, little-endian, exactly the sizes and offsets checked below.
 *
 * textN: a length byte (0..N) and N bytes; only the first `length` bytes count, the rest
 * is zero. Texts are the core's bytes, mostly UTF-8 but not always.
 *
 * A list or text reference (int32) is the number of bytes from the start of the record
 * to a block: an int32 count, then the elements (a text's elements are its bytes,
 * followed by one zero byte that is not counted). 0 stands for an empty list or text.
 * Use torvane_plugin_count and torvane_plugin_items to read them.
 * ------------------------------------------------------------------------------------ */

#pragma pack(push, 1)

typedef struct torvane_text1 {
    uint8_t length;
    char bytes[1];
} torvane_text1;

typedef struct torvane_text32 {
    uint8_t length;
    char bytes[32];
} torvane_text32;

typedef struct torvane_text255 {
    uint8_t length;
    char bytes[255];
} torvane_text255;

/* An element of a tag list: a name and its value as text. */
typedef struct torvane_tag {
    torvane_text255 name;
    torvane_text255 value;
} torvane_tag;

/* A download ("files"). */
typedef struct torvane_file_info {
    int32_t num;                       /* the core's file number */
    int32_t network;                   /* network number */
    int32_t names;                     /* list of torvane_text255: every known name */
    torvane_text32 md4;                /* 32 upper-case hexadecimal digits */
    uint32_t size;                     /* bytes */
    uint32_t downloaded;               /* bytes downloaded so far */
    int32_t core_count1;
    int32_t core_count2;
    torvane_text1 state;               /* '0' downloading, '1' paused, '2' done, '3' shared */
    torvane_text255 chunks;            /* one character per chunk */
    torvane_text255 availability;      /* per chunk: number of sources that have it */
    int32_t chunk_age_count;
    torvane_text255 rate;              /* bytes per second, decimal text */
    uint8_t reserved1[256];
    int32_t chunk_ages;                /* list of torvane_text255 */
    torvane_text255 age;
    uint8_t reserved2[256];
    int32_t sources;                   /* list of int32: client numbers */
    int32_t reserved_list;             /* list of int32, always empty */
    torvane_text255 name;              /* the file's own name */
    int32_t last_info_time;            /* seconds since 1970 of the last information */
    int32_t refresh_count;
    int32_t source_count;              /* sources that are not in state "6" */
    int32_t connected_count;           /* sources in state "3" */
    int32_t name_index;                /* index into `names` of the name shown */
    int32_t chunk_image;               /* always 0: the program's picture is not handed over */
    torvane_text255 image_availability;
    torvane_text255 image_chunks;
} torvane_file_info;

/* A peer client ("user"). */
typedef struct torvane_client_info {
    int32_t num;                       /* the core's client number */
    int32_t network;
    torvane_text255 location_name;     /* empty for an address-and-port location */
    torvane_text1 state;               /* connection state digit, "0".."8" */
    int32_t client_type;               /* 1 = friend */
    int32_t tags;                      /* list of torvane_tag */
    torvane_text255 name;              /* user name */
    int32_t browsed;                   /* list of int32: result numbers of its shared files */
} torvane_client_info;

/* A file the core shares ("upload"). */
typedef struct torvane_shared_info {
    int32_t num;
    int32_t network;
    torvane_text255 name;
    uint32_t size;
    uint32_t uploaded;                 /* low 32 bits of the bytes uploaded */
    int32_t requests;
    torvane_text32 md4;
} torvane_shared_info;

/* A file found by a search or on a browsed client ("results"). */
typedef struct torvane_result_info {
    int32_t num;                       /* the core's result number */
    int32_t search_num;                /* -1 when it belongs to no search */
    int32_t network;
    int32_t names;                     /* list of torvane_text255 */
    int32_t md4;                       /* text: 32 upper-case hexadecimal digits */
    uint32_t size;
    int32_t format;                    /* text */
    int32_t media;                     /* text */
    int32_t tags;                      /* list of torvane_tag */
    int32_t reserved_text;             /* always 0 */
    uint8_t reserved;                  /* always 0 */
} torvane_result_info;

#pragma pack(pop)

/* Number of elements (or bytes of a text) behind a reference of `record`. */
static inline int32_t torvane_plugin_count(const void* record, int32_t reference) {
    int32_t count = 0;
    if (reference != 0) memcpy(&count, (const char*)record + reference, sizeof count);
    return count;
}

/* The first element (or byte of a text) behind a reference; NULL for an empty one. */
static inline const void* torvane_plugin_items(const void* record, int32_t reference) {
    return reference != 0 ? (const void*)((const char*)record + reference + 4) : NULL;
}

/* The i-th int32 of an int32 list. */
static inline int32_t torvane_plugin_int32_at(const void* record, int32_t reference, int32_t i) {
    int32_t value;
    memcpy(&value, (const char*)torvane_plugin_items(record, reference) + 4 * (size_t)i, sizeof value);
    return value;
}

TORVANE_PLUGIN_STATIC_ASSERT(sizeof(torvane_text1) == 2, "text1 is 2 bytes");
TORVANE_PLUGIN_STATIC_ASSERT(sizeof(torvane_text32) == 33, "text32 is 33 bytes");
TORVANE_PLUGIN_STATIC_ASSERT(sizeof(torvane_text255) == 256, "text255 is 256 bytes");
TORVANE_PLUGIN_STATIC_ASSERT(sizeof(torvane_tag) == 512, "a tag is 512 bytes");

TORVANE_PLUGIN_STATIC_ASSERT(sizeof(torvane_file_info) == 2407, "file_info is 2407 bytes");
TORVANE_PLUGIN_STATIC_ASSERT(offsetof(torvane_file_info, names) == 8, "file_info.names");
TORVANE_PLUGIN_STATIC_ASSERT(offsetof(torvane_file_info, md4) == 12, "file_info.md4");
TORVANE_PLUGIN_STATIC_ASSERT(offsetof(torvane_file_info, size) == 45, "file_info.size");
TORVANE_PLUGIN_STATIC_ASSERT(offsetof(torvane_file_info, state) == 61, "file_info.state");
TORVANE_PLUGIN_STATIC_ASSERT(offsetof(torvane_file_info, chunks) == 63, "file_info.chunks");
TORVANE_PLUGIN_STATIC_ASSERT(offsetof(torvane_file_info, chunk_age_count) == 575, "file_info.chunk_age_count");
TORVANE_PLUGIN_STATIC_ASSERT(offsetof(torvane_file_info, rate) == 579, "file_info.rate");
TORVANE_PLUGIN_STATIC_ASSERT(offsetof(torvane_file_info, chunk_ages) == 1091, "file_info.chunk_ages");
TORVANE_PLUGIN_STATIC_ASSERT(offsetof(torvane_file_info, age) == 1095, "file_info.age");
TORVANE_PLUGIN_STATIC_ASSERT(offsetof(torvane_file_info, sources) == 1607, "file_info.sources");
TORVANE_PLUGIN_STATIC_ASSERT(offsetof(torvane_file_info, name) == 1615, "file_info.name");
TORVANE_PLUGIN_STATIC_ASSERT(offsetof(torvane_file_info, last_info_time) == 1871, "file_info.last_info_time");
TORVANE_PLUGIN_STATIC_ASSERT(offsetof(torvane_file_info, name_index) == 1887, "file_info.name_index");
TORVANE_PLUGIN_STATIC_ASSERT(offsetof(torvane_file_info, chunk_image) == 1891, "file_info.chunk_image");
TORVANE_PLUGIN_STATIC_ASSERT(offsetof(torvane_file_info, image_chunks) == 2151, "file_info.image_chunks");

TORVANE_PLUGIN_STATIC_ASSERT(sizeof(torvane_client_info) == 534, "client_info is 534 bytes");
TORVANE_PLUGIN_STATIC_ASSERT(offsetof(torvane_client_info, location_name) == 8, "client_info.location_name");
TORVANE_PLUGIN_STATIC_ASSERT(offsetof(torvane_client_info, state) == 264, "client_info.state");
TORVANE_PLUGIN_STATIC_ASSERT(offsetof(torvane_client_info, client_type) == 266, "client_info.client_type");
TORVANE_PLUGIN_STATIC_ASSERT(offsetof(torvane_client_info, tags) == 270, "client_info.tags");
TORVANE_PLUGIN_STATIC_ASSERT(offsetof(torvane_client_info, name) == 274, "client_info.name");
TORVANE_PLUGIN_STATIC_ASSERT(offsetof(torvane_client_info, browsed) == 530, "client_info.browsed");

TORVANE_PLUGIN_STATIC_ASSERT(sizeof(torvane_shared_info) == 309, "shared_info is 309 bytes");
TORVANE_PLUGIN_STATIC_ASSERT(offsetof(torvane_shared_info, name) == 8, "shared_info.name");
TORVANE_PLUGIN_STATIC_ASSERT(offsetof(torvane_shared_info, size) == 264, "shared_info.size");
TORVANE_PLUGIN_STATIC_ASSERT(offsetof(torvane_shared_info, requests) == 272, "shared_info.requests");
TORVANE_PLUGIN_STATIC_ASSERT(offsetof(torvane_shared_info, md4) == 276, "shared_info.md4");

TORVANE_PLUGIN_STATIC_ASSERT(sizeof(torvane_result_info) == 41, "result_info is 41 bytes");
TORVANE_PLUGIN_STATIC_ASSERT(offsetof(torvane_result_info, names) == 12, "result_info.names");
TORVANE_PLUGIN_STATIC_ASSERT(offsetof(torvane_result_info, md4) == 16, "result_info.md4");
TORVANE_PLUGIN_STATIC_ASSERT(offsetof(torvane_result_info, size) == 20, "result_info.size");
TORVANE_PLUGIN_STATIC_ASSERT(offsetof(torvane_result_info, tags) == 32, "result_info.tags");
TORVANE_PLUGIN_STATIC_ASSERT(offsetof(torvane_result_info, reserved) == 40, "result_info.reserved");

#endif /* TORVANE_PLUGIN_H */
