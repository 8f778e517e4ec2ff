// The program's own plug-ins: loaded at start-up from its folder, handed the connection's
// live tables on request (and none while not connected), stopped when it shuts down.
#include "clients/clients.h"
#include "downloads/downloads.h"
#include "downloads/file_info.h"
#include "plugins/plugins.h"
#include "plugins/probe_library.h"
#include "plugins/temp_program_folder.h"
#include "search/searches.h"
#include "program/lifecycle.h"
#include "support/program_on_core.h"
#include "support/test_support.h"
#include "uploads/shared_table.h"
#include "uploads/uploads.h"

#include <cstring>
#include <gtest/gtest.h>
#include <functional>
#include <optional>

using namespace torvane;
using namespace torvane::test;

namespace {

class ProgramPlugins : public ::testing::Test, protected ProgramOnCore {
protected:
    std::optional<TempProgramFolder> folder;
    std::optional<Probe> probe;

    void SetUp() override {
        buildProgram();
        folder.emplace(program->programDir());
        ASSERT_TRUE(folder->valid());
        ASSERT_TRUE(folder->put(module("probe_alpha"), QStringLiteral("alpha.so")));
        ASSERT_TRUE(configureCoreForStartUp());
    }
    void TearDown() override {
        probe.reset();
        program.reset();
    }

    // What the probe was handed for `list`: its record count, or -1 for no table.
    int handed(const char* list) {
        probe->request(list);
        EXPECT_STREQ(probe->state().list, list);
        return probe->state().table_given ? probe->state().count : -1;
    }
};

struct ListCase {
    const char* name;
    std::function<int(Program&)> count;  // the program's own table, -1: none is handed over
};

TEST_F(ProgramPlugins, HandsOverTheConnectionsTablesOnlyWhileConnected) {
    const QList<ListCase> lists{
        {"files", [](Program& p) { return p.downloads().files().count(); }},
        {"user", [](Program& p) { return p.clients().table().count(); }},
        {"upload", [](Program& p) { return p.uploads().sharedTable().count(); }},
        {"results", [](Program& p) { return p.searches().results().count(); }},
        {"Files", [](Program&) { return 0; }},  // names are exact: an unknown one gets an empty list
    };
    // The login burst, then a browsed peer's files and two shared files.
    ASSERT_TRUE(core.playScenario(
        "wait-for 5\n"
        "bigcore seed=5 downloads=40 chunks=4 servers=3 clients=25 sources=2 results=0 options=0 console=0\n"
        // Files of a browsed peer: results that belong to no search.
        "send 4 i32:501 i32:1 strs:[\"x.avi\"] md4:000102030405060708090A0B0C0D0E0F i32:700 s:\"\" s:\"Video\" i16:0\n"
        "send 4 i32:502 i32:2 strs:[\"y.mp3\",\"z.mp3\"] md4:0F0E0D0C0B0A09080706050403020100 i32:900 s:\"mp3\" "
        "s:\"Audio\" i16:1 tag:0:\"availability\":3\n"
        "send 4 i32:503 i32:1 strs:[] md4:00000000000000000000000000000000 i32:0 s:\"\" s:\"\" i16:0\n"
        "send 48 i32:71 i32:1 s:\"a.mp3\" i32:1000 i64:2500 i32:4 md4:00112233445566778899AABBCCDDEEFF\n"
        "send 48 i32:72 i32:1 s:\"b.ogg\" i32:2000 i64:0 i32:0 md4:FFEEDDCCBBAA99887766554433221100\n"))
        << qPrintable(core.lastError());

    program->lifecycle().startUp();
    ASSERT_EQ(program->plugins().names(), QStringList({"Alpha"})) << "loaded as start-up ends";
    probe.emplace(folder->inPlugins("alpha.so"));
    EXPECT_EQ(probe->state().start_calls, 1);
    EXPECT_STREQ(probe->state().folder, qPrintable(program->programDir()));
    for (const ListCase& list : lists) {
        SCOPED_TRACE(list.name);
        EXPECT_EQ(handed(list.name), std::strcmp(list.name, "Files") == 0 ? 0 : -1) << "before the first connection";
    }

    // The start-up timer connects.
    ASSERT_TRUE(waitUntil([&] { return program->uploads().sharedTable().count() == 2; }, 20000));
    ASSERT_EQ(program->downloads().files().count(), 40);
    ASSERT_EQ(program->clients().table().count(), 25);
    ASSERT_EQ(program->searches().results().count(), 3);
    for (const ListCase& list : lists) {
        SCOPED_TRACE(list.name);
        EXPECT_EQ(handed(list.name), list.count(*program));
    }
    handed("files");
    for (int i = 0; i < 8; ++i) EXPECT_EQ(probe->state().nums[i], program->downloads().files().at(i).num);
    handed("user");
    for (int i = 0; i < 8; ++i) EXPECT_EQ(probe->state().nums[i], program->clients().table().at(i).num);
    handed("results");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(probe->state().nums[i], program->searches().results().at(i).num);

    // The core goes away: the tables with it.
    core.closeClient();
    ASSERT_TRUE(waitUntil([&] { return !program->connection().isConnected(); }));
    for (const char* list : {"files", "user", "upload", "results"}) EXPECT_EQ(handed(list), -1) << list;

    program->lifecycle().shutDown(QSize(900, 600));
    EXPECT_EQ(probe->state().stop_calls, 1);
    EXPECT_TRUE(program->plugins().names().isEmpty());
    EXPECT_TRUE(program->plugins().menuItems().isEmpty());
}

}  // namespace
