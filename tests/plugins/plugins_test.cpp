// Loading real plug-in libraries from a temporary program folder: which are loaded, which
// are refused and the exact console lines, the menu items, the lists handed over on a
// plug-in's request, and stopping.
#include "clients/client_info.h"
#include "downloads/file_info.h"
#include "plugins/plugins.h"
#include "plugins/probe_library.h"
#include "plugins/temp_program_folder.h"
#include "uploads/shared_table.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <thread>

using namespace torvane;
using torvane::test::module;
using torvane::test::Probe;
using torvane::test::TempProgramFolder;

namespace {

class PluginFolder : public ::testing::Test {
protected:
    TempProgramFolder folder;
    QStringList lines;
    // The lists as the program would offer them; null while "not connected".
    std::unique_ptr<FileTable> files;
    std::unique_ptr<ClientTable> clients;
    std::unique_ptr<SharedTable> shared;
    // No value stands for not connected; an empty vector would be a connection without results.
    std::optional<std::vector<PluginResult>> results;

    void SetUp() override { ASSERT_TRUE(folder.valid()); }

    QString programFolder() const { return folder.programFolder(); }
    QString pluginsFolder() const { return folder.pluginsFolder(); }
    QString inFolder(const QString& name) const { return folder.inPlugins(name); }

    // The default mode lets nobody but the owner write, as loading demands. A failed assertion
    // leaves only this helper, not the test that called it.
    void put(const QString& from, const QString& as, mode_t mode = 0600) {
        ASSERT_TRUE(folder.put(from, as, mode)) << as.toStdString();
    }

    // The functions look at the fixture's members when called, not now, so a test can connect and
    // disconnect after the plug-ins are loaded. They capture this, so the Plugins must not outlive
    // the fixture.
    std::unique_ptr<Plugins> makePlugins() {
        PluginLists lists;
        lists.files = [this] { return files.get(); };
        lists.user = [this] { return clients.get(); };
        lists.upload = [this] { return shared.get(); };
        lists.results = [this] { return results; };
        return std::make_unique<Plugins>(programFolder(), lists, [this](const QString& line) { lines.append(line); });
    }
};

QStringList captions(const Plugins& plugins) {
    QStringList out;
    for (const PluginMenuItem& item : plugins.menuItems()) out.append(item.caption);
    return out;
}

// Lines are expected by byte value of the file name: G is 71 and a is 97, so GAMMA.SO comes before
// alpha.so. An order blind to case would put it after declines.so.
TEST_F(PluginFolder, LoadsTheGoodOnesAndSaysWhyTheOthersWereNot) {
    put(module("probe_gamma"), QStringLiteral("GAMMA.SO"));
    put(module("probe_alpha"), QStringLiteral("alpha.so"));
    put(module("probe_beta"), QStringLiteral("beta.so"));
    put(module("declines"), QStringLiteral("declines.so"));
    // An empty file, made by opening it; it gets the same line as a library without
    // PluginGetVersion.
    ASSERT_TRUE(QFile(inFolder(QStringLiteral("junk.so"))).open(QIODevice::WriteOnly));
    // The target is the good alpha.so, so being a link is the only reason to refuse it.
    ASSERT_TRUE(QFile::link(inFolder(QStringLiteral("alpha.so")), inFolder(QStringLiteral("link.so"))));
    put(module("no_version"), QStringLiteral("noversion.so"));
    // 0620 adds the group write bit, 020, to a library that loads under the name beta.so.
    put(module("probe_beta"), QStringLiteral("open.so"), 0620);
    put(module("throws"), QStringLiteral("throws.so"));
    put(module("version_two"), QStringLiteral("version2.so"));
    // Not looked at: hidden, another extension, a folder.
    put(module("probe_beta"), QStringLiteral(".hidden.so"));
    put(module("probe_beta"), QStringLiteral("readme.txt"));
    ASSERT_TRUE(QDir(pluginsFolder()).mkdir(QStringLiteral("sub.so")));

    auto plugins = makePlugins();
    QSignalSpy menuChanged(plugins.get(), &Plugins::menuChanged);
    plugins->LoadPlugins();

    EXPECT_EQ(lines, QStringList({
                         "Plugin loaded: Gamma (GAMMA.SO)",
                         "Plugin loaded: Alpha (alpha.so)",
                         "Plugin loaded: Beta (beta.so)",
                         "PluginError: \"declines.so\" declined to start.",
                         "PluginError: Can't load \"junk.so\" illegal Plugin Version or not a TRVN Plugin.",
                         "PluginError: Skipped \"link.so\": a symbolic link.",
                         "PluginError: Can't load \"noversion.so\" illegal Plugin Version or not a TRVN Plugin.",
                         "PluginError: Skipped \"open.so\": writable by group or others.",
                         "PluginError: \"throws.so\" failed while loading: no configuration found",
                         "PluginError: Can't load \"version2.so\" Plugin Version don't match with TRVN!",
                     }));
    EXPECT_EQ(plugins->names(), QStringList({"Gamma", "Alpha", "Beta"}));
    EXPECT_EQ(plugins->fileNames(), QStringList({"GAMMA.SO", "alpha.so", "beta.so"}));
    EXPECT_EQ(captions(*plugins), plugins->names());
    // One signal for the whole load, not one per plug-in.
    EXPECT_EQ(menuChanged.count(), 1);

    // Opening a library file that is already loaded gives the same copy, static data included, so
    // the probe shows the calls Plugins made.
    Probe alpha(inFolder(QStringLiteral("alpha.so")));
    EXPECT_EQ(alpha.state().start_calls, 1);
    EXPECT_EQ(QString::fromUtf8(alpha.state().folder), programFolder());

    plugins->LoadPlugins();  // once only
    EXPECT_EQ(plugins->names().size(), 3);
    EXPECT_EQ(alpha.state().start_calls, 1);
}

// Empty lines and names together mean the file is passed over without a word.
struct SingleFileCase {
    const char* module;
    const char* as;
    mode_t mode;
    QStringList lines;
    QStringList names;
};

TEST_F(PluginFolder, SingleFiles) {
    // A mode is refused for its write bits: 0660 has 020 for the group and 0602 has 002 for
    // others, while 0700 adds only the owner's execute bit. The extension may be in upper or lower
    // case but must end the name, so plugin.so.1 is passed over.
    const SingleFileCase cases[] = {
        {"probe_alpha", "plugin.SO", 0600, {"Plugin loaded: Alpha (plugin.SO)"}, {"Alpha"}},
        {"probe_alpha", "plugin.So", 0700, {"Plugin loaded: Alpha (plugin.So)"}, {"Alpha"}},
        {"version_two", "later.so", 0600, {"PluginError: Can't load \"later.so\" Plugin Version don't match with TRVN!"}, {}},
        {"no_version", "old.so", 0600,
         {"PluginError: Can't load \"old.so\" illegal Plugin Version or not a TRVN Plugin."}, {}},
        {"probe_alpha", "group.so", 0660, {"PluginError: Skipped \"group.so\": writable by group or others."}, {}},
        {"probe_alpha", "world.so", 0602, {"PluginError: Skipped \"world.so\": writable by group or others."}, {}},
        {"probe_alpha", "plugin.so.1", 0600, {}, {}},
    };
    for (const SingleFileCase& c : cases) {
        SCOPED_TRACE(c.as);
        folder.emptyPlugins();
        lines.clear();
        put(module(c.module), QString::fromUtf8(c.as), c.mode);
        auto plugins = makePlugins();
        QSignalSpy menuChanged(plugins.get(), &Plugins::menuChanged);
        plugins->LoadPlugins();
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(plugins->names(), c.names);
        EXPECT_EQ(captions(*plugins), c.names);
        EXPECT_EQ(menuChanged.count(), c.names.isEmpty() ? 0 : 1);  // the menu stays hidden without plug-ins
    }
}

TEST_F(PluginFolder, NoFolderLoadsNothingQuietly) {
    ASSERT_TRUE(QDir(pluginsFolder()).removeRecursively());
    auto plugins = makePlugins();
    plugins->LoadPlugins();
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_TRUE(plugins->menuItems().isEmpty());
}

TEST_F(PluginFolder, AFolderOthersMayWriteToIsNotUsed) {
    put(module("probe_alpha"), QStringLiteral("alpha.so"));
    ASSERT_TRUE(folder.setPluginsMode(0770));
    auto plugins = makePlugins();
    plugins->LoadPlugins();
    // Only the folder is reported: alpha.so itself has mode 0600, and it gets no line of its own.
    EXPECT_EQ(lines, QStringList({QStringLiteral("PluginError: Plugins in \"%1/\" not loaded: writable by group or others.")
                                      .arg(pluginsFolder())}));
    EXPECT_TRUE(plugins->names().isEmpty());
}

class LoadedProbes : public PluginFolder {
protected:
    std::unique_ptr<Plugins> plugins;
    std::unique_ptr<Probe> alpha, beta;

    void SetUp() override {
        PluginFolder::SetUp();
        put(module("probe_alpha"), QStringLiteral("alpha.so"));
        put(module("probe_beta"), QStringLiteral("beta.so"));
        plugins = makePlugins();
        plugins->LoadPlugins();
        ASSERT_EQ(plugins->names(), QStringList({"Alpha", "Beta"}));
        alpha = std::make_unique<Probe>(inFolder(QStringLiteral("alpha.so")));
        beta = std::make_unique<Probe>(inFolder(QStringLiteral("beta.so")));
        // Drops the two loading lines, so a test sees only what comes later.
        lines.clear();
    }

    // Destroys Plugins while both probes still hold their libraries; left to the members' reverse
    // order, the probes would go first.
    void TearDown() override { plugins.reset(); }

    void connect() {
        files = std::make_unique<FileTable>();
        // 12 before 5, so a list that came back sorted would fail the test.
        for (qint32 num : {12, 5}) {
            auto f = std::make_unique<file_info>();
            f->num = num;
            f->names = {QByteArray("file ") + QByteArray::number(num)};
            files->append(std::move(f));
        }
        clients = std::make_unique<ClientTable>();
        auto c = std::make_unique<client_info>();
        c->num = 8;
        clients->append(std::move(c));
        shared = std::make_unique<SharedTable>();
        shared_info s;
        s.num = 21;
        shared->add(s);
        s.num = 22;
        shared->add(s);
        PluginResult r;
        r.num = 300;
        results = std::vector<PluginResult>{r};
    }
};

// tableGiven false means PluginSetList gets NULL; true with no nums means a table with count 0.
struct ListCase {
    const char* list;
    bool connected;
    bool tableGiven;
    std::vector<qint32> nums;
};

TEST_F(LoadedProbes, TheCallerGetsTheListItAskedFor) {
    const ListCase cases[] = {
        {"files", true, true, {12, 5}},
        {"user", true, true, {8}},
        {"upload", true, true, {21, 22}},
        {"results", true, true, {300}},
        {"Files", true, true, {}},  // names are exact: an unknown one gets an empty list
        {"servers", false, true, {}},
        {"files", false, false, {}},
        {"user", false, false, {}},
        {"upload", false, false, {}},
        {"results", false, false, {}},
    };
    // The probe's counter runs on through the cases, so the expected value does too.
    int calls = 0;
    for (const ListCase& c : cases) {
        SCOPED_TRACE(std::string(c.list) + (c.connected ? " connected" : " not connected"));
        files.reset();
        clients.reset();
        shared.reset();
        results.reset();
        if (c.connected) connect();
        // The answer arrives inside this call, so the state can be read at once without waiting.
        alpha->request(c.list);
        const probe_state& seen = alpha->state();
        EXPECT_EQ(seen.set_list_calls, ++calls);
        EXPECT_STREQ(seen.list, c.list);
        EXPECT_EQ(bool(seen.table_given), c.tableGiven);
        if (!c.tableGiven) continue;
        ASSERT_EQ(seen.count, qint32(c.nums.size()));
        for (size_t i = 0; i < c.nums.size(); ++i) EXPECT_EQ(seen.nums[i], c.nums[i]);
    }
    // The last case, results without a connection, went through PluginSetList, which clears the
    // name each time.
    EXPECT_STREQ(alpha->state().first_name, "");
    connect();
    alpha->request("files");
    EXPECT_STREQ(alpha->state().first_name, "file 12");
    EXPECT_EQ(beta->state().set_list_calls, 0);  // only the caller is answered
    EXPECT_TRUE(lines.isEmpty());
}

TEST_F(LoadedProbes, AnUnknownIdentityGetsNothing) {
    connect();
    // Called directly, because a probe can only send the handle it was given at start.
    plugins->PluginCallback(reinterpret_cast<torvane_plugin_handle>(quintptr(999)), "files");
    plugins->PluginCallback(nullptr, "files");
    EXPECT_EQ(alpha->state().set_list_calls, 0);
    EXPECT_EQ(beta->state().set_list_calls, 0);
}

TEST_F(LoadedProbes, CallsFromAnotherThreadAreIgnored) {
    connect();
    // The tables are connected, so a missing answer is down to the calling thread. The join comes
    // before the state is read, which keeps the two threads from racing on it.
    std::thread other([this] {
        alpha->request("files");
        alpha->say("from a thread");
    });
    other.join();
    EXPECT_EQ(alpha->state().set_list_calls, 0);
    EXPECT_TRUE(lines.isEmpty());

    // The same call from the test's own thread gets through, split at the line break into two
    // console lines.
    alpha->say("two\r\nlines");
    EXPECT_EQ(lines, QStringList({"two", "lines"}));
}

TEST_F(LoadedProbes, AMenuClickReachesItsPluginOnly) {
    // Positions count the separator as 0, so Alpha is 1, Beta is 2 and 3 is past the end;
    // menuItems() leaves the separator out, which makes its entry 0 Alpha.
    plugins->click(2);
    EXPECT_EQ(alpha->state().settings_calls, 0);
    EXPECT_EQ(beta->state().settings_calls, 1);
    plugins->menuItems().at(0).trigger();
    EXPECT_EQ(alpha->state().settings_calls, 1);
    plugins->click(0);  // the separator
    plugins->click(3);
    EXPECT_EQ(alpha->state().settings_calls + beta->state().settings_calls, 2);
}

TEST_F(LoadedProbes, StoppingStopsEachOnceAndEmptiesTheMenu) {
    QSignalSpy menuChanged(plugins.get(), &Plugins::menuChanged);
    plugins->StopPlugins();
    // Still readable after the stop, since the probe holds the library open itself.
    EXPECT_EQ(alpha->state().stop_calls, 1);
    EXPECT_EQ(beta->state().stop_calls, 1);
    EXPECT_TRUE(plugins->menuItems().isEmpty());
    EXPECT_TRUE(plugins->names().isEmpty());
    EXPECT_EQ(menuChanged.count(), 1);

    connect();
    alpha->request("files");  // a stopped plug-in is no longer answered
    EXPECT_EQ(alpha->state().set_list_calls, 0);
    plugins->click(1);
    EXPECT_EQ(alpha->state().settings_calls, 0);

    plugins.reset();  // nothing left to stop
    EXPECT_EQ(alpha->state().stop_calls, 1);
}

TEST_F(PluginFolder, AFailingPluginIsReportedAndTheOthersCarryOn) {
    put(module("probe_alpha"), QStringLiteral("alpha.so"));
    put(module("throws_later"), QStringLiteral("thrower.so"));
    auto plugins = makePlugins();
    plugins->LoadPlugins();
    ASSERT_EQ(plugins->names(), QStringList({"Alpha", "Thrower"}));
    Probe alpha(inFolder(QStringLiteral("alpha.so")));
    lines.clear();

    // PluginSettings first asks for files, and the PluginSetList called in answer throws the int
    // 42, which carries no text, hence the bare first line. That exception is stopped before it
    // reaches PluginSettings, which goes on to throw its own error and gives the second line.
    plugins->click(2);
    EXPECT_EQ(lines, QStringList({"PluginError: \"thrower.so\" failed.",  // its PluginSetList
                                  "PluginError: \"thrower.so\" failed: settings broke"}));
    plugins->click(1);
    EXPECT_EQ(alpha.state().settings_calls, 1);

    lines.clear();
    // The thrower's PluginStop throws, yet its name goes from the list like Alpha's, and Alpha is
    // still stopped once.
    plugins->StopPlugins();
    EXPECT_EQ(lines, QStringList({"PluginError: \"thrower.so\" failed while stopping: stop broke"}));
    EXPECT_EQ(alpha.state().stop_calls, 1);
    EXPECT_TRUE(plugins->names().isEmpty());
}

}  // namespace
