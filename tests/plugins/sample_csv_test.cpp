// The sample plug-in that comes with the program, loaded from a temporary program folder:
// its menu item writes the download list to downloads.csv there.
#include "downloads/file_info.h"
#include "plugins/plugins.h"
#include "plugins/temp_program_folder.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace torvane;

namespace {

// Runs the CSV export plug-in as the program would: SetUp copies the library into a temporary
// plugins folder, loads it through Plugins and empties the log, then a test chooses the download
// list and triggers the one menu item. The list is fetched through a callback, so files alone
// decides what the plug-in sees: null for no connection, or a table with or without rows. The
// outcome is checked in downloads.csv and in the log lines.
std::unique_ptr<file_info> download(qint32 num, qint32 network, QList<QByteArray> names, qint32 nameIndex,
                                    QByteArray ownName, quint32 size, quint32 downloaded, char state,
                                    QByteArray rate, QByteArray md4, QList<qint32> sources) {
    auto f = std::make_unique<file_info>();
    f->num = num;
    f->network = network;
    f->names = std::move(names);
    f->name_index = nameIndex;
    f->name = std::move(ownName);
    f->size = size;
    f->downloaded = downloaded;
    f->state = state;
    f->rate = std::move(rate);
    f->md4 = std::move(md4);
    f->sources = std::move(sources);
    return f;
}

class SampleCsv : public ::testing::Test {
protected:
    test::TempProgramFolder folder;
    QStringList lines;
    std::unique_ptr<FileTable> files;
    // Declared last and so destroyed first, while the folder, lines and files, which its callbacks
    // use, still exist.
    std::unique_ptr<Plugins> plugins;

    void SetUp() override {
        ASSERT_TRUE(folder.valid());
        ASSERT_TRUE(folder.put(QStringLiteral(TORVANE_SAMPLE_PLUGIN), QStringLiteral("sample_csv.so"), 0700));
        PluginLists lists;
        // Captures this and not the current pointer, since files is still null here and tests fill
        // it after loading.
        lists.files = [this] { return files.get(); };
        plugins = std::make_unique<Plugins>(programFolder(), lists, [this](const QString& l) { lines.append(l); });
        plugins->LoadPlugins();
        ASSERT_EQ(lines, QStringList({"Plugin loaded: Export downloads to CSV (sample_csv.so)"}));
        ASSERT_EQ(plugins->menuItems().size(), 1);
        // Drops the load message, so tests can compare lines with the menu item's output alone.
        lines.clear();
    }

    QString programFolder() const { return folder.programFolder(); }
    QString csvPath() const { return programFolder() + QStringLiteral("downloads.csv"); }
};

TEST_F(SampleCsv, WritesTheDownloadListAndSaysSo) {
    files = std::make_unique<FileTable>();
    files->append(download(1, 1, {"plain.avi"}, 0, "plain.avi", 1000, 500, '0', "12.5",
                           "0123456789ABCDEF0123456789ABCDEF", {4, 5}));
    // name_index 1 picks the second name over the file's own. Its comma and quotes need a quoted
    // field with the inner quotes doubled, and the size is above the int32 range.
    files->append(download(2, 2, {"other.mp3", "comma, and \"quote\".mp3"}, 1, "other.mp3", 4000000000u, 0, '1',
                           "0", "", {}));
    // There are no names for index 0 to pick from, so the file's own name is written.
    files->append(download(30, 0, {}, 0, "own name.iso", 2000, 2000, '2', "", "FFEEDDCCBBAA99887766554433221100", {9}));

    plugins->menuItems().at(0).trigger();

    EXPECT_EQ(lines, QStringList({QStringLiteral("Sample CSV: 3 downloads written to %1").arg(csvPath())}));
    QFile csv(csvPath());
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_EQ(csv.readAll().toStdString(),
              "ID,Network,Filename,Size,Downloaded,State,Rate,MD4,Sources\r\n"
              "1,1,plain.avi,1000,500,0,12.5,0123456789ABCDEF0123456789ABCDEF,2\r\n"
              "2,2,\"comma, and \"\"quote\"\".mp3\",4000000000,0,1,0,,0\r\n"
              "30,0,own name.iso,2000,2000,2,,FFEEDDCCBBAA99887766554433221100,1\r\n");
}

TEST_F(SampleCsv, WithoutAConnectionNothingIsWritten) {
    plugins->menuItems().at(0).trigger();
    EXPECT_EQ(lines, QStringList({"Sample CSV: not connected to the core, nothing written"}));
    EXPECT_FALSE(QFile::exists(csvPath()));
}

// An empty table still counts as connected, unlike the null pointer in the test above, so the file
// is created.
TEST_F(SampleCsv, AnEmptyListGivesTheHeaderLineOnly) {
    files = std::make_unique<FileTable>();
    plugins->menuItems().at(0).trigger();
    QFile csv(csvPath());
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_EQ(csv.readAll(), "ID,Network,Filename,Size,Downloaded,State,Rate,MD4,Sources\r\n");
    EXPECT_EQ(lines, QStringList({QStringLiteral("Sample CSV: 0 downloads written to %1").arg(csvPath())}));
}

}  // namespace
