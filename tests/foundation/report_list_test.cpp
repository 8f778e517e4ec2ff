/*
 * Drives ReportList through inserts, edits, removals, selection and sorting, and compares it with
 * answers worked out the slow way: linear scans for caption lookup and std::stable_sort for the
 * order. makeList builds the four-column list that the tests share, with column 0 as the caption
 * that findRow searches. Sorting takes two paths: headerClicked, sortBy and sortNow reorder at
 * once, while requestSort only marks the list until the event loop turns, so tests wait for
 * sortPending to drop before they look. Tests that check a sorted order pin the locale first,
 * since it decides how cells are read.
 */
#include "foundation/report_list/report_list.h"
#include "foundation/report_list/sort_rules.h"
#include "locale_pin.h"
#include "support/test_support.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

using namespace torvane;
using torvane::test::LocalePin;
using torvane::test::waitUntil;

namespace {

// A list with an ID column sorted by size, a name by text and a rate by the built-in rule.
std::unique_ptr<ReportList> makeList(ReportList::SortStyle style = ReportList::SortStyle::Toggle) {
    // Note gets no cell order below, which leaves it as the column whose header click must do
    // nothing.
    auto list = std::make_unique<ReportList>(
        QStringLiteral("test"), QList<ReportList::Column>{{"ID", 40}, {"Name", 100}, {"Rate", 60}, {"Note", 60}});
    list->setColumnOrder(0, cellOrderFor(SortRule::Size));
    list->setColumnOrder(1, cellOrderFor(SortRule::Text));
    list->setColumnOrder(2, cellOrderFor(SortRule::BuiltIn));
    list->setSortStyle(style);
    return list;
}

// Reads only count() and caption(), so it does not lean on findRow and can serve as its reference.
// It gives -1 for a missing caption, as findRow does, so absent captions can be compared too.
int bruteFirst(const ReportList& list, const QString& caption) {
    for (int r = 0; r < list.count(); ++r)
        if (list.caption(r) == caption) return r;
    return -1;
}

int bruteLast(const ReportList& list, const QString& caption) {
    // Scanning from the end makes the first hit the highest row, which differs from bruteFirst
    // only where a caption occurs more than once.
    for (int r = list.count() - 1; r >= 0; --r)
        if (list.caption(r) == caption) return r;
    return -1;
}

QStringList column(const ReportList& list, int c) {
    QStringList out;
    for (int r = 0; r < list.count(); ++r) out << list.text(r, c);
    return out;
}

// Keeps the order of rows as given, so a caller can check the order of selectedRows() as well as
// its content.
QStringList captionsOf(const ReportList& list, const QList<int>& rows) {
    QStringList out;
    for (int r : rows) out << list.caption(r);
    return out;
}

// The rows as a stable sort of the current order would leave them.
QStringList stableSorted(const ReportList& list, int c, SortRule rule, bool descending) {
    const CellOrder order = cellOrderFor(rule);
    std::vector<int> rows(list.count());
    std::iota(rows.begin(), rows.end(), 0);
    std::vector<CellKey> keys;
    // keys[r] belongs to row r of the untouched list. The sort below moves only row numbers, so
    // these lookups stay valid while rows is being permuted.
    for (int r : rows) keys.push_back(order.key(list.text(r, c), LocaleCollator()));
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        const int x = order.compare(keys[a], keys[b]);
        // Descending tests for x > 0 instead of reversing an ascending result, which would turn
        // ties around. With rates 3, 5, 3 in rows 0, 1, 2 it gives 1, 0, 2, where a reversal would
        // give 1, 2, 0.
        return descending ? x > 0 : x < 0;
    });
    QStringList out;
    for (int r : rows) out << list.caption(r);
    return out;
}

}  // namespace

TEST(ReportList, FindsFirstAndLastRowByCaptionThroughEveryChange) {
    auto list = makeList();
    // Checks the model's signals and indexes on each change and aborts on a breach, so a wrong
    // notification fails at the step that caused it.
    QAbstractItemModelTester tester(list.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The fixed seed makes a reported step number repeatable.
    QRandomGenerator rng(20261215);
    // Twelve captions over 600 steps make duplicates common, so the first and last row of a
    // caption often differ.
    const auto randomCaption = [&] { return QString::number(rng.bounded(12)); };
    // Chooses the sort column while the list is still empty; without one the sort requests below
    // would have nothing to do.
    list->sortBy(2, false);
    for (int step = 0; step < 600; ++step) {
        // Taken before the change: inserts may use positions 0 to n, with n appending, while
        // single-row edits and removals need a row from 0 to n - 1 and are skipped on an empty
        // list.
        const int n = list->count();
        switch (rng.bounded(8)) {
        case 0: list->addRow(randomCaption(), {"x", QString::number(rng.bounded(50))}); break;
        // The caption stands apart here and the list fills the columns from 1 on; insertRowTexts
        // and setRowTexts take the caption as their first text.
        case 1: list->insertRow(rng.bounded(n + 1), randomCaption(), {"y", QString::number(rng.bounded(50))}); break;
        case 2:
            list->insertRowTexts(rng.bounded(n + 1), {{randomCaption(), "a"}, {randomCaption(), "b", "3"}});
            break;
        case 3:
            if (n) list->removeRow(rng.bounded(n));
            break;
        case 4:
            if (n) list->setText(rng.bounded(n), 0, randomCaption());
            break;
        case 5:
            if (n) list->setText(rng.bounded(n), 2, QString::number(rng.bounded(50)) + " kb/s");
            // No event loop turns inside this loop, so the lookups are also checked with a sort
            // outstanding; case 7 sorts on the spot.
            list->requestSort();
            break;
        case 6: {
            const int mod = 2 + rng.bounded(4);
            // The second draw is made only for row numbers divisible by mod, so about a third of
            // those rows go, which can leave several separate gaps to close.
            list->removeRowsIf([&](int r) { return r % mod == 0 && rng.bounded(3) == 0; });
            break;
        }
        case 7:
            if (n) list->setRowTexts(rng.bounded(n), {randomCaption(), "z", QString::number(rng.bounded(9))});
            list->sortNow();
            break;
        }
        // Asks for every caption that can occur, also those with no row at present, where both
        // sides must give -1.
        for (int c = 0; c < 12; ++c) {
            const QString caption = QString::number(c);
            ASSERT_EQ(list->findRow(caption), bruteFirst(*list, caption)) << "step " << step;
            ASSERT_EQ(list->findLastRow(caption), bruteLast(*list, caption)) << "step " << step;
        }
    }
    // Whatever findRow looks up must be emptied with the rows, and a row added afterwards must be
    // found at 0 again.
    list->clear();
    EXPECT_EQ(list->findRow(QStringLiteral("1")), -1);
    list->addRow(QStringLiteral("1"));
    EXPECT_EQ(list->findRow(QStringLiteral("1")), 0);
}

TEST(ReportList, BatchInsertKeepsOrderAndFillsMissingCells) {
    auto list = makeList();
    list->addRow(QStringLiteral("a"));
    list->addRow(QStringLiteral("d"));
    // Returns the row of the first inserted entry. The b entry has two texts and is padded with
    // empty ones to four columns; the c entry has five and loses the last.
    EXPECT_EQ(list->insertRowTexts(1, {{"b", "B"}, {"c", "C", "1 kb/s", "n", "extra"}}), 1);
    EXPECT_EQ(column(*list, 0), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(list->rowTexts(1), (QStringList{"b", "B", "", ""}));
    EXPECT_EQ(list->rowTexts(2), (QStringList{"c", "C", "1 kb/s", "n"}));
    // Four rows are present, so the first appended one lands at row 4 and f at row 5.
    EXPECT_EQ(list->appendRowTexts({{"e"}, {"f"}}), 4);
    EXPECT_EQ(list->findRow(QStringLiteral("f")), 5);
}

TEST(ReportList, SelectedRowsComeInListOrder) {
    auto list = makeList();
    for (int i = 0; i < 8; ++i) list->addRow(QString::number(i));
    // The rows are selected as 5, 1, 3, 6, while the result must be ordered by row and not by time
    // of selection.
    for (int r : {5, 1, 3, 6}) list->selectRow(r);
    list->selectRow(6, false);
    EXPECT_EQ(list->selectedRows(), (QList<int>{1, 3, 5}));
    EXPECT_TRUE(list->isSelected(3));
    EXPECT_FALSE(list->isSelected(6));
    list->clearSelection();
    EXPECT_TRUE(list->selectedRows().isEmpty());
}

TEST(ReportList, SortKeepsSelectionAndCurrentRow) {
    LocalePin pin(test::dotLocale());
    auto list = makeList();
    QAbstractItemModelTester tester(list.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The position in this list becomes the caption. By text "12.5 kb/s" would come before "5
    // kb/s", so the order below also shows that rates are compared as numbers.
    const QStringList rates{"5 kb/s", "12.5 kb/s", "1 kb/s", "9 kb/s", "30 kb/s", "0 kb/s"};
    for (int i = 0; i < rates.size(); ++i) list->addRow(QString::number(i), {"n", rates[i]});
    list->selectRow(list->findRow("1"));
    list->selectRow(list->findRow("3"));
    list->setCurrentRow(list->findRow("3"));
    // Taken before the sort, on the row with 30 kb/s. It stays on caption 4 only if the model
    // updates its persistent indexes while reordering, as that row moves from 4 to 5.
    QPersistentModelIndex held(list->index(list->findRow("4"), 1));

    list->headerClicked(2);  // ascending by rate: 0 2 0 3 1 4
    EXPECT_EQ(column(*list, 0), (QStringList{"5", "2", "0", "3", "1", "4"}));
    // Caption 1 was selected first, but 3 now stands above it (9 against 12.5 kb/s), and the
    // result follows the list.
    EXPECT_EQ(captionsOf(*list, list->selectedRows()), (QStringList{"3", "1"}));
    EXPECT_EQ(list->caption(list->currentRow()), QStringLiteral("3"));
    EXPECT_EQ(held.row(), list->findRow("4"));

    // Caption 5 goes from the lowest rate to the highest, so it moves from row 0 to the end and
    // the other rows go up by one. The deferred sort must carry selection, current row and held
    // index just as the header click did.
    list->setText(list->findRow("5"), 2, QStringLiteral("100 kb/s"));
    list->requestSort();
    ASSERT_TRUE(waitUntil([&] { return !list->sortPending(); }));
    EXPECT_EQ(column(*list, 0), (QStringList{"2", "0", "3", "1", "4", "5"}));
    EXPECT_EQ(captionsOf(*list, list->selectedRows()), (QStringList{"3", "1"}));
    EXPECT_EQ(list->caption(list->currentRow()), QStringLiteral("3"));
    EXPECT_EQ(held.row(), list->findRow("4"));
}

TEST(ReportList, ReSortRequestsInOneTurnSortOnce) {
    LocalePin pin(test::dotLocale());
    auto list = makeList();
    for (int i = 0; i < 200; ++i) list->addRow(QString::number(i), {"n", QString::number(i) + " kb/s"});
    list->requestSort();  // no sort column chosen yet: nothing to do
    EXPECT_FALSE(list->sortPending());

    list->headerClicked(2);
    // Baseline after the click has sorted, so the checks below count only what the requests cause.
    const int runs = list->sortCount();
    int sortedSignals = 0;
    QObject::connect(list.get(), &ReportList::sorted, [&] { ++sortedSignals; });
    for (int i = 0; i < 200; ++i) {
        // Reverses the order: caption 0 gets 1000 kb/s and caption 199 gets 801, the lowest.
        // Caption i is still in row i here, as no request has moved a row yet.
        list->setText(list->findLastRow(QString::number(i)), 2, QString::number(1000 - i) + " kb/s");
        list->requestSort();
    }
    // The list does not re-sort by itself: nothing moves until the event loop turns.
    EXPECT_EQ(list->caption(0), QStringLiteral("0"));
    // 200 requests so far and no run; they collapse into a single one below, with one sorted
    // signal.
    EXPECT_EQ(list->sortCount(), runs);
    ASSERT_TRUE(waitUntil([&] { return !list->sortPending(); }));
    EXPECT_EQ(list->sortCount(), runs + 1);
    EXPECT_EQ(sortedSignals, 1);
    EXPECT_EQ(list->caption(0), QStringLiteral("199"));
    EXPECT_EQ(list->caption(199), QStringLiteral("0"));
}

TEST(ReportList, IncrementalReSortMatchesAStableSort) {
    LocalePin pin(test::dotLocale());
    QRandomGenerator rng(7);
    for (const bool descending : {false, true}) {
        auto list = makeList();
        // Only 40 different rates for 1000 rows give about 25 rows to a rate, so the order within
        // ties is tested along with the order of the rates.
        for (int i = 0; i < 1000; ++i)
            list->addRow(QString::number(i), {"n", QString::number(rng.bounded(40)) + " kb/s"});
        list->sortBy(2, descending);
        // Here the reference starts from the sorted list, so equality means that the rows are
        // already in order; the rounds below start from changed rows and check ties as well.
        EXPECT_EQ(column(*list, 0), stableSorted(*list, 2, SortRule::BuiltIn, descending));
        for (int round = 0; round < 60; ++round) {
            // Single changes, small bursts, and bursts past the point where the changed
            // rows are listed apart or the whole list is sorted again.
            const int changes = 1 + rng.bounded(round % 3 == 0 ? 200 : 5);
            // Draws may hit a row twice or give it the rate it already had, so fewer rows than
            // changes may really differ.
            for (int k = 0; k < changes; ++k)
                list->setText(rng.bounded(list->count()), 2, QString::number(rng.bounded(40)) + " kb/s");
            // The new row is appended at the end, out of place for its rate, and the next sort has
            // to put it behind the other rows of 3 kb/s.
            if (round % 7 == 0) list->addRow(QStringLiteral("new"), {"n", "3 kb/s"});
            // Must be computed after the edits and before requestSort(): a stable sort depends on
            // the order it starts from, and that order is gone once the list has sorted.
            const QStringList expected = stableSorted(*list, 2, SortRule::BuiltIn, descending);
            list->requestSort();
            ASSERT_TRUE(waitUntil([&] { return !list->sortPending(); }));
            ASSERT_EQ(column(*list, 0), expected) << "round " << round;
        }
    }
}

TEST(ReportList, RemoveRowsIfDropsTheRowsAndKeepsTheRest) {
    for (const int every : {50, 3}) {  // few runs, one removal each; many runs, one compaction
        auto list = makeList();
        QAbstractItemModelTester tester(list.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        for (int i = 0; i < 300; ++i) list->addRow(QString::number(i), {"n", "1"});
        list->selectRow(list->findRow("1"));
        list->selectRow(list->findRow("3"));
        // Caption 4 survives both divisors but changes its row: to 3 when only 0 goes before it,
        // and to 2 when 0 and 3 do.
        list->setCurrentRow(list->findRow("4"));
        QPersistentModelIndex dropped(list->index(list->findRow("0"), 0));

        // Captions 0 to 299 hold 6 multiples of 50 and 100 of 3. The predicate reads the caption
        // through the row number it is given, so that number must still name the row being judged
        // at each call.
        EXPECT_EQ(list->removeRowsIf([&](int r) { return list->caption(r).toInt() % every == 0; }), 300 / every);
        ASSERT_EQ(list->count(), 300 - 300 / every);
        for (int r = 0; r < list->count(); ++r) ASSERT_NE(list->caption(r).toInt() % every, 0);
        EXPECT_EQ(list->findRow("0"), -1);
        EXPECT_EQ(list->findRow("299"), list->count() - 1);
        EXPECT_EQ(list->findRow("1"), 0);
        // A persistent index to a removed row has to become invalid and not slide on to the row
        // that takes its place.
        EXPECT_FALSE(dropped.isValid());
        const QStringList selected = every == 3 ? QStringList{"1"} : QStringList{"1", "3"};  // 3 % 3 == 0 went
        EXPECT_EQ(captionsOf(*list, list->selectedRows()), selected);
        EXPECT_EQ(list->caption(list->currentRow()), QStringLiteral("4"));
    }
    auto list = makeList();
    for (int i = 0; i < 5; ++i) list->addRow(QString::number(i));
    // A caption that is not found gives -1; removing it must leave every row in place.
    list->removeRow(list->findRow("missing"));
    // One past the last row, since five rows end at 4; it must be ignored like -1.
    list->removeRow(5);
    EXPECT_EQ(list->count(), 5);
    EXPECT_EQ(list->caption(0), QStringLiteral("0"));
    EXPECT_EQ(list->removeRowsIf([](int) { return false; }), 0);
    EXPECT_EQ(list->removeRowsIf([](int) { return true; }), 5);
    EXPECT_EQ(list->count(), 0);
}

TEST(ReportList, HeaderClicksFlipAFlagPerColumnInPlainLists) {
    LocalePin pin(test::dotLocale());
    auto list = makeList(ReportList::SortStyle::FlagPerColumn);
    list->addRow("2", {"b"});
    list->addRow("10", {"a"});
    list->addRow("1", {"c"});
    // By size 10 follows 2; by text it would stand between 1 and 2.
    list->headerClicked(0);  // ascending by size
    EXPECT_EQ(column(*list, 0), (QStringList{"1", "2", "10"}));
    // The flag is true after an ascending click. It belongs to the column, so the click on column
    // 1 in between does not reset it and the next one on column 0 descends.
    EXPECT_TRUE(list->directionFlag(0));
    list->headerClicked(1);  // another column starts ascending
    EXPECT_EQ(column(*list, 1), (QStringList{"a", "b", "c"}));
    list->headerClicked(0);  // column 0 remembered: descending now
    EXPECT_EQ(column(*list, 0), (QStringList{"10", "2", "1"}));
    list->headerClicked(0);
    EXPECT_EQ(column(*list, 0), (QStringList{"1", "2", "10"}));
    list->headerClicked(1);
    EXPECT_EQ(column(*list, 1), (QStringList{"c", "b", "a"}));
    EXPECT_FALSE(list->showsSortArrow());

    list->headerClicked(3);  // no rule for this column: nothing happens
    EXPECT_EQ(column(*list, 1), (QStringList{"c", "b", "a"}));
    // The ignored click must not take over as sort column either.
    EXPECT_EQ(list->sortColumn(), 1);
}

TEST(ReportList, HeaderClicksToggleWithAnArrowInOwnerDrawnLists) {
    LocalePin pin(test::dotLocale());
    auto list = makeList(ReportList::SortStyle::Toggle);
    list->addRow("2", {"b", "1.5 MB"});
    list->addRow("10", {"a", "900 KB"});
    list->addRow("1", {"c", "2 GB"});
    EXPECT_FALSE(list->showsSortArrow());
    int arrowSignals = 0;
    // Connected before the first click, so each of the five clicks below counts.
    QObject::connect(list.get(), &ReportList::sorted, [&] { ++arrowSignals; });

    list->headerClicked(2);
    // In bytes these are 921600, 1572864 and 2147483648. As text 900 KB would come last.
    EXPECT_EQ(column(*list, 2), (QStringList{"900 KB", "1.5 MB", "2 GB"}));
    EXPECT_TRUE(list->showsSortArrow());
    EXPECT_FALSE(list->sortDescending());
    list->headerClicked(2);
    EXPECT_EQ(column(*list, 2), (QStringList{"2 GB", "1.5 MB", "900 KB"}));
    EXPECT_TRUE(list->sortDescending());
    list->headerClicked(1);  // a new column starts ascending
    EXPECT_EQ(list->sortColumn(), 1);
    EXPECT_FALSE(list->sortDescending());
    EXPECT_EQ(column(*list, 1), (QStringList{"a", "b", "c"}));
    list->headerClicked(1);
    EXPECT_TRUE(list->sortDescending());
    list->headerClicked(1);
    EXPECT_FALSE(list->sortDescending());
    EXPECT_EQ(arrowSignals, 5);  // also where no row moved, so the arrow follows every click
}

TEST(ReportList, RowAndCellDataAreKeptApartAndFollowTheirRow) {
    auto list = makeList();
    list->addRow("a", {"x"});
    list->addRow("b", {"y"});
    const int role = ReportList::OwnerRole;
    // Row data and the data of cell 0 use the same role but must not overwrite each other.
    list->setRowData(0, role, "row");
    list->setCellData(0, 0, role, "cell 0");
    list->setCellData(0, 1, role, "cell 1");
    list->setCellData(0, 1, role, "cell 1 again");  // replaces
    list->setCellData(0, 1, ReportList::CellIconRole, "icon");
    list->setCellData(0, -1, role, "nowhere");       // no such column: ignored
    // The four columns end at 3, so 4 is the first beyond them.
    list->setCellData(0, 4, role, "nowhere");
    EXPECT_EQ(list->rowData(0, role), "row");
    EXPECT_EQ(list->cellData(0, 0, role), "cell 0");
    EXPECT_EQ(list->cellData(0, 1, role), "cell 1 again");
    EXPECT_EQ(list->cellData(0, 1, ReportList::CellIconRole), "icon");
    EXPECT_FALSE(list->cellData(0, 2, role).isValid());
    EXPECT_FALSE(list->cellData(0, -1, role).isValid());
    EXPECT_FALSE(list->rowData(1, role).isValid());

    list->removeRow(0);  // the data goes with its row; a new row in its slot has none
    // Row 0 is now b, and c will take row 1; neither was given data, so anything found here would
    // have stayed behind with the slot.
    EXPECT_FALSE(list->rowData(0, role).isValid());
    list->addRow("c");
    EXPECT_FALSE(list->rowData(1, role).isValid());
    EXPECT_FALSE(list->cellData(1, 1, role).isValid());
}
