// The link manager's list and its file default.lst.

#include "links/link_list_file.h"
#include "links/link_manager_list.h"
#include "links/link_test_support.h"
#include "protocol/commands.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace torvane;

namespace {
using test::ReadAll;
using test::WriteAll;
}  // namespace

// Each row goes through the parser alone, then through a file, and then back out and in again, so
// reading and writing are held to the same idea of an entry.
TEST(LinkListFile, LinesAndLineBreaks) {
    struct Case {
        const char* name;
        QByteArray content;
        QList<QByteArray> entries;
        QByteArray written;  // what saving those entries writes back
    };
    // CR LF, a lone LF and a lone CR each end one entry. A break ends an entry and does not start
    // another, so "a\r\n" is one entry and "\r\n" is one empty entry. Writing puts CR LF after
    // each entry, the last one included, so the bytes may change while the entries stay the same.
    const Case cases[] = {
        {"empty file", "", {}, ""},
        {"one line", "a\r\n", {"a"}, "a\r\n"},
        {"no break after the last line", "a\r\nb", {"a", "b"}, "a\r\nb\r\n"},
        {"empty line kept", "a\r\n\r\nb\r\n", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
        {"only a line break", "\r\n", {""}, "\r\n"},
        {"bare LF and bare CR", "a\nb\rc", {"a", "b", "c"}, "a\r\nb\r\nc\r\n"},
        {"LF CR is two breaks", "a\n\rb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
        {"bytes kept", "ed2k://|file|\xe9t\xe9.avi|1|H|\r\n", {"ed2k://|file|\xe9t\xe9.avi|1|H|"},
         "ed2k://|file|\xe9t\xe9.avi|1|H|\r\n"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("default.lst");
    for (const Case& c : cases) {
        EXPECT_EQ(ParseLinkList(c.content), c.entries) << c.name;
        WriteAll(path, c.content);
        // The optional tells an empty file, which is a list without entries, from a file that
        // cannot be read, which is std::nullopt.
        EXPECT_EQ(ReadLinkListFile(path), std::optional(c.entries)) << c.name;
        ASSERT_TRUE(WriteLinkListFile(path, c.entries)) << c.name;
        EXPECT_EQ(ReadAll(path), c.written) << c.name;
        // Reading the saved form again must give the same entries, or a list would change a little
        // with each save.
        EXPECT_EQ(ReadLinkListFile(path), std::optional(c.entries)) << c.name;
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"default.lst"});  // no temporary left behind
}

TEST(LinkListFile, MissingFileAndUnwritableFolder) {
    QTemporaryDir dir;
    EXPECT_EQ(ReadLinkListFile(dir.filePath("default.lst")), std::nullopt);
    QString error;
    // The folders do not exist and are not created, so the write fails and fills in the error
    // text.
    EXPECT_FALSE(WriteLinkListFile(dir.filePath("no/such/folder/default.lst"), {"a"}, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(LinkManagerList, LoadKeepsTheListWhenTheFileIsMissingAndReplacesItOtherwise) {
    QTemporaryDir dir;
    const QString path = dir.filePath("default.lst");
    LinkManagerList list;
    list.append("kept");
    list.load(path);
    // A missing file leaves the list as it was; "kept" disappears only with the next load, which
    // finds a file.
    EXPECT_EQ(list.links(), QList<QByteArray>{"kept"});
    WriteAll(path, "x\r\n\r\ny");
    list.load(path);
    EXPECT_EQ(list.links(), (QList<QByteArray>{"x", "", "y"}));
    EXPECT_EQ(list.data(list.index(2)).toString(), "y");
    ASSERT_TRUE(list.save(path));
    EXPECT_EQ(ReadAll(path), "x\r\n\r\ny\r\n");
    // Saving an empty list has to empty the file too, or the old entries would return with the
    // next load.
    list.replaceAll({});
    ASSERT_TRUE(list.save(path));
    EXPECT_EQ(ReadAll(path), "");
}

TEST(LinkManagerList, SendAndRemoveSelected) {
    struct Case {
        const char* name;
        QList<int> selected;
        // Row order, not the order of selecting: rows picked as 3, 0, 1 are sent as a, b, d.
        QList<QByteArray> sent;       // AddLink texts, in order
        QList<QByteArray> remaining;  // after "Remove selected link from list"
    };
    // "every second" catches removal that lets rows shift under it: once row 1 is gone, the old
    // row 3 is at 2, so removing by the old numbers from the top would hit the wrong entries.
    const Case cases[] = {
        {"nothing", {}, {}, {"a", "b", "", "d", "e", "f"}},
        {"three, picked out of order", {3, 0, 1}, {"a", "b", "d"}, {"", "e", "f"}},
        {"every second", {1, 3, 5}, {"b", "d", "f"}, {"a", "", "e"}},
        {"the empty entry", {2}, {""}, {"a", "b", "d", "e", "f"}},
        {"all", {0, 1, 2, 3, 4, 5}, {"a", "b", "", "d", "e", "f"}, {}},
    };
    for (const Case& c : cases) {
        LinkManagerList list;
        list.replaceAll({"a", "b", "", "d", "e", "f"});
        for (int row : c.selected) list.setSelected(row, true);
        EXPECT_EQ(list.hasSelection(), !c.selected.isEmpty()) << c.name;

        test::RecordingCore core;
        Commands commands(core);
        list.sendSelected(commands);
        QList<QByteArray> sent;
        for (const auto& [op, payload] : core.sent) {
            EXPECT_EQ(op, opcode::AddLink);
            sent << WireReader(payload).string();
        }
        EXPECT_EQ(sent, c.sent) << c.name;
        // Sending changes neither the list nor the selection, so the same entries can be removed
        // afterwards, as happens below.
        EXPECT_EQ(list.selectedLinks(), c.sent) << c.name << ": entries stay selected";
        EXPECT_EQ(list.rowCount(), 6) << c.name;

        list.removeSelected();
        EXPECT_EQ(list.links(), c.remaining) << c.name;
        EXPECT_FALSE(list.hasSelection()) << c.name;
    }
}
