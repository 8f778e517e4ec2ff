// The link items over a list's selection: which rows count, in which order, and which
// row the look-up takes.

#include "foundation/report_list/list_definition.h"
#include "foundation/report_list/report_list.h"
#include "links/list_links.h"

#include <QHash>
#include <gtest/gtest.h>
#include <memory>

using namespace torvane;

namespace {

// Checks the functions that turn a list's selection into copied links or a look-up address. The
// fixture fills a five-row list and a table from numeric row id to file fields. A test selects
// rows, then passes the list and the callback from fileOf to the function it checks. That callback
// turns a row into an id with RowId and finds the id in the table, so a row counts only if both
// steps succeed.
const QByteArray Hash = "00112233445566778899AABBCCDDEEFF";
// The digits of Hash in lower case: copied links are expected in this form, the look-up address
// with Hash as it stands.
const QString Lower = QStringLiteral("00112233445566778899aabbccddeeff");

class ListLinks : public ::testing::Test {
protected:
    void SetUp() override {
        list.reset(MakeReportList({"files", {{"ID", 50}, {"Filename", FillWidth}}}, nullptr));
        for (const char* id : {"7", "x", "8", "9", "-3"}) list->addRow(QString::fromLatin1(id), {QStringLiteral("shown")});
        files = {{7, {"seven.avi", 7, Hash}}, {9, {"nine.avi", 9, Hash}}, {-3, {"minus.avi", 3, Hash}}};
    }
    void select(const QList<int>& rows) {
        // Without this, rows from the previous case in a loop would stay selected.
        list->clearSelection();
        for (int row : rows) list->selectRow(row);
    }
    RowFile fileOf() const {
        return [this](int row) -> std::optional<FileLinkFields> {
            const std::optional<qint32> id = RowId(*list, row);
            // Checking contains first matters: value() on an absent id would give default fields,
            // not "no file".
            if (!id || !files.contains(*id)) return std::nullopt;
            return files.value(*id);
        };
    }

    std::unique_ptr<ReportList> list;
    QHash<qint32, FileLinkFields> files;
};

TEST_F(ListLinks, RowIdsAreTheCaptionsAsNumbers) {
    const std::optional<qint32> expected[] = {7, std::nullopt, 8, 9, -3};
    for (int row = 0; row < list->count(); ++row) EXPECT_EQ(RowId(*list, row), expected[row]) << row;
}

TEST_F(ListLinks, CopyWalksTheSelectionInListOrderAndSkipsRowsWithoutAFile) {
    struct Case {
        QList<int> rows;
        QStringList lines;
    };
    const QString seven = "ed2k://|file|seven.avi|7|" + Lower + "|";
    const QString nine = "ed2k://|file|nine.avi|9|" + Lower + "|";
    const Case cases[] = {
        {{3, 0}, {seven, nine}},           // list order, not the order of selecting
        {{0, 1, 2, 3}, {seven, nine}},     // "x" is no number, 8 has no file
        {{1, 2}, {}},
        {{}, {}},
        {{4}, {"ed2k://|file|minus.avi|3|" + Lower + "|"}},  // the table decides what matches
    };
    for (const Case& c : cases) {
        select(c.rows);
        const CopiedLinks copied = CopySelectedLinks(*list, CopyForm::Plain, fileOf());
        // In the last case the id is -3 but the link says 3: the number comes from the file's
        // fields, not from the row's caption.
        EXPECT_EQ(copied.consoleLines, c.lines);
        EXPECT_EQ(copied.clipboard, c.lines.join("\r\n"));
    }
}

TEST_F(ListLinks, LookupTakesTheFirstSelectedRow) {
    const LookupSite site{"Example", "http://files.example"};
    const QString tail = "&ma=1&d=1&a=0&l=10&t=7&x=&sl=1&su=&kw=0&v=1";
    struct Case {
        QList<int> rows;
        std::optional<QString> address;
    };
    const Case cases[] = {
        {{3}, "http://files.example/search?p=ed2k%3A9%3A" + QString::fromLatin1(Hash) + tail},
        {{0, 3}, "http://files.example/search?p=ed2k%3A7%3A" + QString::fromLatin1(Hash) + tail},
        {{2, 3}, std::nullopt},  // the first has no file: no look-up, not the next one
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        select(c.rows);
        EXPECT_EQ(SelectedLookupAddress(*list, site, fileOf()), c.address);
    }
}

}  // namespace
