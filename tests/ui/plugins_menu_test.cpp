// The "Plugins" menu of the main window, filled by the plug-ins the program loads from its
// folder at start-up: one item per plug-in after a separator, each calling its own plug-in,
// hidden without any, emptied when the program shuts down. And the sample plug-in end to
// end: a core's downloads, its menu item clicked, the file it writes.
#include "downloads/downloads.h"
#include "downloads/file_info.h"
#include "fakecore/big_core.h"
#include "plugins/plugins.h"
#include "plugins/probe_library.h"
#include "plugins/temp_program_folder.h"
#include "program/lifecycle.h"
#include "shell_fixture.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <optional>

using namespace torvane;
using namespace torvane::test;

namespace {

const QString SampleCaption = QStringLiteral("Export downloads to CSV");

class PluginsInWindow : public ShellTest {
protected:
    std::optional<TempProgramFolder> folder;

    void SetUp() override {
        ShellTest::SetUp();
        // Set up again for each case of a table: the folder starts empty.
        folder.emplace(program->programDir());
        ASSERT_TRUE(folder->valid());
    }

    QString programFolder() const { return program->programDir(); }
    QString inPlugins(const QString& name) const { return folder->inPlugins(name); }
    void put(const QString& from, const QString& as, mode_t mode) {
        ASSERT_TRUE(folder->put(from, as, mode)) << as.toStdString();
    }

    // The items after the separator.
    QList<QAction*> pluginItems() const {
        QList<QAction*> items = window->pluginsMenu()->actions();
        if (items.isEmpty() || !items.first()->isSeparator()) {
            ADD_FAILURE() << "the menu does not begin with a separator";
            return items;
        }
        items.removeFirst();
        return items;
    }
    QStringList captions() const {
        QStringList out;
        for (QAction* a : pluginItems()) out.append(a->text());
        return out;
    }
    QAction* item(const QString& caption) const {
        for (QAction* a : pluginItems())
            if (a->text() == caption) return a;
        return nullptr;
    }
    bool menuShown() const { return window->pluginsMenu()->menuAction()->isVisible(); }

    QStringList pluginLines() const {
        QStringList out;
        for (const QString& line : program->console().lines())
            if (line.startsWith(QLatin1String("Plugin"))) out.append(line);
        return out;
    }
};

struct FolderCase {
    const char* what;
    QList<std::tuple<QString, QString, mode_t>> files;  // from, as, mode
    QStringList items;
    QStringList lines;
};

TEST_F(PluginsInWindow, StartUpFillsTheMenuWithTheLoadedPlugins) {
    const QString sample = QStringLiteral(TORVANE_SAMPLE_PLUGIN);
    const QList<FolderCase> cases{
        {"no plug-ins", {}, {}, {}},
        {"the sample, and a copy others may change",
         {{sample, "export.so", 0644}, {sample, "shared.so", 0664}},
         {SampleCaption},
         {"Plugin loaded: Export downloads to CSV (export.so)",
          "PluginError: Skipped \"shared.so\": writable by group or others."}},
        {"two plug-ins and one of another interface version",
         {{module("probe_beta"), "b.so", 0600}, {module("version_two"), "two.so", 0600},
          {module("probe_alpha"), "a.so", 0600}},
         {"Alpha", "Beta"},
         {"Plugin loaded: Alpha (a.so)", "Plugin loaded: Beta (b.so)",
          "PluginError: Can't load \"two.so\" Plugin Version don't match with TRVN!"}},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        for (const auto& [from, as, mode] : c.files) put(from, as, mode);
        EXPECT_FALSE(menuShown()) << "nothing is loaded before start-up";

        program->lifecycle().startUp();

        EXPECT_EQ(captions(), c.items);
        EXPECT_EQ(menuShown(), !c.items.isEmpty());
        EXPECT_EQ(pluginLines(), c.lines);
    }
}

TEST_F(PluginsInWindow, EachItemCallsItsOwnPluginUntilShutDown) {
    put(module("probe_alpha"), "a.so", 0600);
    put(module("probe_beta"), "b.so", 0600);
    program->lifecycle().startUp();
    ASSERT_EQ(captions(), QStringList({"Alpha", "Beta"}));
    Probe alpha(inPlugins("a.so"));
    Probe beta(inPlugins("b.so"));

    item("Beta")->trigger();
    item("Beta")->trigger();
    item("Alpha")->trigger();
    EXPECT_EQ(alpha.state().settings_calls, 1);
    EXPECT_EQ(beta.state().settings_calls, 2);

    // The window closing for good: the plug-ins are stopped, their items go, the menu hides.
    program->settings().set(S::closetotray, false);
    window->show();
    ASSERT_TRUE(window->close());
    program->lifecycle().shutDown(window->size());
    EXPECT_EQ(alpha.state().stop_calls, 1);
    EXPECT_EQ(beta.state().stop_calls, 1);
    EXPECT_TRUE(pluginItems().isEmpty());
    EXPECT_FALSE(menuShown());
    EXPECT_TRUE(program->plugins().names().isEmpty());
}

// One CSV field as a spreadsheet reads it back.
QByteArray csvField(const QByteArray& bytes) {
    if (!bytes.contains(',') && !bytes.contains('"') && !bytes.contains('\r') && !bytes.contains('\n')) return bytes;
    QByteArray quoted = bytes;
    quoted.replace('"', "\"\"");
    return '"' + quoted + '"';
}

// The download list as the sample is meant to write it: the name the list shows, texts as
// far as a plug-in record holds them (255 bytes).
QByteArray expectedCsv(const FileTable& files) {
    QByteArray out = "ID,Network,Filename,Size,Downloaded,State,Rate,MD4,Sources\r\n";
    for (int i = 0; i < files.count(); ++i) {
        const file_info& f = files.at(i);
        const bool chosen = f.name_index >= 0 && f.name_index < f.names.size();
        const QByteArray shown = (chosen ? f.names.at(f.name_index) : f.name).left(255);
        out += QByteArray::number(f.num) + ',' + QByteArray::number(f.network) + ',' + csvField(shown) + ',' +
               QByteArray::number(f.size) + ',' + QByteArray::number(f.downloaded) + ',' + QByteArray(1, f.state) +
               ',' + csvField(f.rate.left(255)) + ',' + f.md4 + ',' + QByteArray::number(f.sources.size()) + "\r\n";
    }
    return out;
}

TEST_F(PluginsInWindow, SampleMenuItemWritesTheCoresDownloads) {
    put(QStringLiteral(TORVANE_SAMPLE_PLUGIN), "sample_csv.so", 0644);
    ASSERT_TRUE(configureCoreForStartUp());
    // The core answers the login with a burst: downloads, clients that are their sources,
    // and one console line last.
    ASSERT_TRUE(core.playScenario("wait-for 5\nbigcore seed=3 downloads=400 chunks=12 servers=0 clients=300 "
                                  "sources=2 results=0 options=0 console=64\n"))
        << qPrintable(core.lastError());

    // Start-up loads the plug-in; the start-up timer then connects, since this is no first run.
    program->lifecycle().startUp();
    QAction* exportItem = item(SampleCaption);
    ASSERT_NE(exportItem, nullptr);
    EXPECT_TRUE(menuShown());
    const QString last = QString::fromLatin1(fakecore::consoleAnswerLine(fakecore::consoleAnswerLines(64) - 1));
    ASSERT_TRUE(waitUntil([&] { return program->console().contains(last); }, 30000));
    const FileTable& files = program->downloads().files();
    ASSERT_EQ(files.count(), 400);

    exportItem->trigger();

    const QString csvPath = programFolder() + "downloads.csv";
    EXPECT_TRUE(program->console().contains(QStringLiteral("Sample CSV: 400 downloads written to %1").arg(csvPath)));
    QFile csv(csvPath);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QByteArray written = csv.readAll();
    EXPECT_EQ(written.count("\r\n"), 401);
    EXPECT_EQ(written.toStdString(), expectedCsv(files).toStdString());
    int withSources = 0;
    for (int i = 0; i < files.count(); ++i) withSources += files.at(i).sources.isEmpty() ? 0 : 1;
    EXPECT_GT(withSources, 0) << "the burst gave the downloads sources, so that column is tried";
}

TEST_F(PluginsInWindow, SampleWritesNothingWhileNotConnected) {
    put(QStringLiteral(TORVANE_SAMPLE_PLUGIN), "sample_csv.so", 0644);
    program->lifecycle().startUp();
    ASSERT_NE(item(SampleCaption), nullptr);

    item(SampleCaption)->trigger();

    EXPECT_TRUE(program->console().contains("Sample CSV: not connected to the core, nothing written"));
    EXPECT_FALSE(QFile::exists(programFolder() + "downloads.csv"));
}

}  // namespace
