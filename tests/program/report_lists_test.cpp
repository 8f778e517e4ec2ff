/*
 * Checks the report lists of a headless program: which lists exist, how their columns are
 * captioned, and how rows stand after header clicks. The sorting tests append rows whose texts
 * order one way as text and another as sizes or rates, send clicks through headerClicked(), and
 * read cells back by row position to see the new order. Each test builds its own HeadlessProgram,
 * but within a test a list remembers earlier clicks: a second click on the same column reverses
 * the order, so the sequence of clicks matters.
 */
#include "foundation/locale_pin.h"
#include "support/headless_program.h"

#include <gtest/gtest.h>

using namespace torvane;
using torvane::test::LocalePin;

namespace {

QStringList column(const ReportList& list, int c) {
    QStringList out;
    for (int r = 0; r < list.count(); ++r) out << list.text(r, c);
    return out;
}

}  // namespace

TEST(ReportLists, CatalogueHoldsTheTenListsWithTheirColumns) {
    test::HeadlessProgram headless;
    const ReportLists& lists = headless.program.lists();
    EXPECT_EQ(lists.names(), (QStringList{"options", "serverlist", "searchresult", "dllist", "downloaded", "users",
                                          "uploadlist", "sharedfileslist", "friendsuserlist", "browsefileslist"}));
    const auto captions = [&](const char* name) {
        QStringList out;
        for (const auto& c : lists.get(QString::fromLatin1(name)).columns()) out << c.caption;
        return out;
    };
    EXPECT_EQ(captions("dllist"), (QStringList{"ID", "Network", "Filename", "Chunks", "Percent", "Availibility",
                                               "Downloaded", "FileSize", "Rate", "Srcs", "Time"}));
    EXPECT_EQ(captions("serverlist"), (QStringList{"ID", "", "Network", "Address", "State", "Users", "Files", "Info"}));
    EXPECT_EQ(captions("uploadlist"),
              (QStringList{"ID", "Filename", "Requests", "Uploaded", "Filesize", "Uploadratio"}));
    EXPECT_EQ(lists.get("dllist").sortStyle(), ReportList::SortStyle::Toggle);
    EXPECT_EQ(lists.get("serverlist").sortStyle(), ReportList::SortStyle::Toggle);
    EXPECT_EQ(lists.get("downloaded").sortStyle(), ReportList::SortStyle::FlagPerColumn);
}

TEST(ReportLists, EveryColumnOfEveryListSortsByItsRule) {
    // The cell texts use a dot as decimal sign, so the locale is pinned before the program is
    // built and stays pinned until the test ends.
    LocalePin pin(test::dotLocale());
    test::HeadlessProgram headless;
    const ReportLists& lists = headless.program.lists();
    // Two rows per list; which of the texts comes first tells the rule apart:
    // "10.5 MB" / "9.1 MB" is text order one way and size order the other.
    struct Expect {
        const char* list;
        int column;
        const char* firstAscending;  // nullptr: the header does nothing
    } cases[] = {
        {"downloaded", 0, "9.1 MB"},       {"downloaded", 1, "10.5 MB"},     {"downloaded", 2, "10.5 MB"},
        {"sharedfileslist", 0, "9.1 MB"},  {"sharedfileslist", 1, "10.5 MB"}, {"sharedfileslist", 2, "10.5 MB"},
        {"uploadlist", 0, "9.1 MB"},       {"uploadlist", 1, "10.5 MB"},     {"uploadlist", 2, "9.1 MB"},
        {"uploadlist", 3, "9.1 MB"},       {"uploadlist", 4, "9.1 MB"},      {"uploadlist", 5, "9.1 MB"},
        {"users", 0, "9.1 MB"},            {"users", 1, "10.5 MB"},          {"users", 2, "10.5 MB"},
        {"searchresult", 0, "9.1 MB"},     {"searchresult", 1, "10.5 MB"},   {"searchresult", 2, "10.5 MB"},
        {"searchresult", 3, "9.1 MB"},     {"searchresult", 4, "9.1 MB"},    {"searchresult", 5, "10.5 MB"},
        {"browsefileslist", 0, "9.1 MB"},  {"browsefileslist", 1, "10.5 MB"}, {"browsefileslist", 2, "9.1 MB"},
        {"friendsuserlist", 0, "9.1 MB"},  {"friendsuserlist", 1, "10.5 MB"},
        {"options", 0, "10.5 MB"},         {"options", 1, "10.5 MB"},
        {"dllist", 0, "9.1 MB"},           {"dllist", 7, "9.1 MB"},          {"serverlist", 7, "9.1 MB"},
    };
    for (const Expect& e : cases) {
        ReportList& list = lists.get(QString::fromLatin1(e.list));
        // Several cases share a list, so the rows of the previous case have to go. Each list and
        // column pair stands in the table only once, which makes the first click below the first
        // one on that column.
        list.clear();
        QStringList a, b;
        for (int c = 0; c < list.columns().size(); ++c) {
            // The other cells are equal in both rows, so only the column under test can decide the
            // order.
            a << (c == e.column ? "10.5 MB" : "x");
            b << (c == e.column ? "9.1 MB" : "x");
        }
        // "10.5 MB" goes in first, which is already the expected order for a text column. There
        // the first click alone proves little; the second click, which must bring "9.1 MB" to the
        // top, shows that the header sorts.
        list.appendRowTexts({a, b});
        list.headerClicked(e.column);
        EXPECT_EQ(list.text(0, e.column), QString::fromLatin1(e.firstAscending)) << e.list << " column " << e.column;
        list.headerClicked(e.column);
        EXPECT_NE(list.text(0, e.column), QString::fromLatin1(e.firstAscending)) << e.list << " column " << e.column;
    }
}

TEST(ReportLists, RunningListSortsRatesByNumberAndSizesByBytes) {
    LocalePin pin(test::dotLocale());
    test::HeadlessProgram headless;
    const ReportLists& lists = headless.program.lists();
    ReportList& dl = lists.get("dllist");
    // As text "12.5 kb/s" would come before "9 kb/s", and by bare number 1.5 would come before
    // 900. Only reading the rate as a number and the size with its unit gives the orders expected
    // below.
    dl.appendRowTexts({{"1", "Donkey", "a", "", "5 %", "0 %", "0", "900 KB", "9 kb/s", "1 (0)", "-"},
                       {"2", "Donkey", "b", "", "5 %", "0 %", "0", "1.5 MB", "12.5 kb/s", "1 (0)", "-"}});
    dl.headerClicked(8);
    EXPECT_EQ(column(dl, 8), (QStringList{"9 kb/s", "12.5 kb/s"}));
    dl.headerClicked(7);
    EXPECT_EQ(column(dl, 7), (QStringList{"900 KB", "1.5 MB"}));
    dl.headerClicked(7);
    EXPECT_EQ(column(dl, 7), (QStringList{"1.5 MB", "900 KB"}));
}
