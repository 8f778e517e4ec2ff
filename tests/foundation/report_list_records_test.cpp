/*
 * Checks a ReportList whose rows are record ids and whose cell texts are fetched from a
 * ReportRowSource on demand. The tests change the records inside PeerSource directly, report that
 * with recordChanged, and then look at what reaches the views: dataChanged signals, row order,
 * selection and lookups by id. Repaints and re-sorts are queued, so a test either waits for the
 * event loop or forces them with flushChanges and sortNow. Expected orders come from
 * std::stable_sort over the same rates, and several tests attach a QAbstractItemModelTester that
 * aborts on an inconsistent model signal.
 */
#include "foundation/report_list/report_list.h"
#include "foundation/report_list/sort_rules.h"
#include "locale_pin.h"
#include "support/test_support.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace torvane;
using torvane::test::LocalePin;
using torvane::test::waitUntil;

namespace {

// The values are positions in the column list that makeList builds, so both must keep the same
// order.
enum Col { IdCol, NameCol, RateCol, NoteCol };

// What a subsystem keeps per record: numbers and names, no texts for the list.
struct Peer {
    QString name;
    int rate = 0;
    int colour = 0;  // 0: none
};

// Stands in for a subsystem that owns the records. Lookups use at(), which throws for an unknown
// id, so a list that asks for a record the test never stored makes the test fail.
class PeerSource : public ReportRowSource {
public:
    // Tests write here behind the list's back; the list learns of a new value through
    // recordChanged or a new source.
    std::map<qint64, Peer> peers;
    // Mutable because cellText is const; the counts show how many cells the list really asked for.
    mutable int formatted = 0;                // cellText calls so far
    mutable std::map<int, int> formattedCols;  // column -> calls

    QString cellText(qint64 id, int column) const override {
        ++formatted;
        ++formattedCols[column];
        const Peer& p = peers.at(id);
        switch (column) {
        case IdCol: return QString::number(id);
        case NameCol: return p.name;
        case RateCol: return QString::number(p.rate) + QStringLiteral(" kb/s");
        }
        // NoteCol has no text of its own, so it reads as an empty string.
        return {};
    }
    // A negative column asks about the row as a whole. Colour 0 falls through to an invalid
    // QVariant, which is how a row without a colour ends up with no background.
    QVariant cellData(qint64 id, int column, int role) const override {
        const Peer& p = peers.at(id);
        if (column < 0 && role == ReportList::RowColourRole && p.colour) return p.colour;
        if (column == NameCol && role == ReportList::CellIconRole) return QStringLiteral("icon-") + p.name;
        return {};
    }
};

std::unique_ptr<ReportList> makeList(const ReportRowSource& source) {
    auto list = std::make_unique<ReportList>(
        QStringLiteral("peers"),
        QList<ReportList::Column>{{"ID", 40}, {"Name", 100}, {"Rate", 60}, {"Note", 60}});
    // Each column gets its own comparison rule; the rate texts carry a unit, yet the tests expect
    // them in numeric order.
    list->setColumnOrder(IdCol, cellOrderFor(SortRule::Size));
    list->setColumnOrder(NameCol, cellOrderFor(SortRule::Text));
    list->setColumnOrder(RateCol, cellOrderFor(SortRule::BuiltIn));
    list->setSortStyle(ReportList::SortStyle::Toggle);
    // The list goes on reading this object later, so the tests declare the source before the list
    // and it is destroyed after it.
    list->setRowSource(&source);
    return list;
}

// Meant for lists of record rows: a text row would show up as -1.
QList<qint64> idsInRows(const ReportList& list) {
    QList<qint64> ids;
    for (int r = 0; r < list.count(); ++r) ids << list.recordId(r);
    return ids;
}

// `ids` as a stable sort by rate would leave them.
QList<qint64> stableByRate(QList<qint64> ids, const PeerSource& source, bool descending) {
    std::stable_sort(ids.begin(), ids.end(), [&](qint64 a, qint64 b) {
        const int x = source.peers.at(a).rate, y = source.peers.at(b).rate;
        // Descending swaps the comparison instead of reversing the result, so equal rates keep
        // their earlier order in both directions: ids 1, 2 with the same rate stay 1, 2.
        return descending ? x > y : x < y;
    });
    return ids;
}

}  // namespace

TEST(ReportListRecords, CellsComeFromTheSource) {
    PeerSource source;
    source.peers = {{7, {"seven", 12, 0}}, {3, {"three", 5, 0xff0000}}};
    auto list = makeList(source);
    // The result is the row of the first record added, 0 in an empty list.
    EXPECT_EQ(list->addRecordRows({7, 3, 7}), 0);  // the repeated id is not added again
    ASSERT_EQ(list->count(), 2);
    // The source has nothing for this cell and role, so the value stored in the list itself must
    // show through.
    list->setCellData(0, NoteCol, ReportList::CellImageRole, QStringLiteral("set here"));

    // The rows cover the ways a value is found: text from the source, the same text as tooltip, a
    // role the source answers, the row colour reaching a cell as its background, and data set on
    // the list.
    const struct {
        int row, column, role;
        QVariant expected;
    } cases[] = {
        {0, IdCol, Qt::DisplayRole, QStringLiteral("7")},
        {0, NameCol, Qt::DisplayRole, QStringLiteral("seven")},
        {1, RateCol, Qt::ToolTipRole, QStringLiteral("5 kb/s")},
        {1, NoteCol, Qt::DisplayRole, QString()},
        {0, NameCol, ReportList::CellIconRole, QStringLiteral("icon-seven")},
        {1, RateCol, Qt::BackgroundRole, 0xff0000},  // the row's colour
        {1, IdCol, ReportList::RowColourRole, 0xff0000},
        {0, RateCol, Qt::BackgroundRole, QVariant()},
        {0, NoteCol, ReportList::CellImageRole, QStringLiteral("set here")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(list->data(list->index(c.row, c.column), c.role), c.expected)
            << c.row << "," << c.column << " role " << c.role;

    EXPECT_EQ(list->rowTexts(1), (QStringList{"3", "three", "5 kb/s", ""}));
    EXPECT_EQ(list->rowData(1, ReportList::RowColourRole), QVariant(0xff0000));
    EXPECT_EQ(list->cellData(0, NameCol, ReportList::CellIconRole), QVariant(QStringLiteral("icon-seven")));
    EXPECT_EQ(list->recordId(1), 3);
    EXPECT_TRUE(list->isRecordRow(0));

    // Text rows live beside record rows; each is found its own way, and a record row's
    // texts cannot be overwritten.
    list->addRow(QStringLiteral("7"), {"text row"});
    EXPECT_FALSE(list->isRecordRow(2));
    EXPECT_EQ(list->recordId(2), -1);
    // Caption "7" and record 7 coexist: findRow matches the text row and findRecord the record
    // row.
    EXPECT_EQ(list->findRow(QStringLiteral("7")), 2);
    EXPECT_EQ(list->findRecord(7), 0);
    list->setText(0, NameCol, QStringLiteral("ignored"));
    EXPECT_EQ(list->text(0, NameCol), QStringLiteral("seven"));
    EXPECT_EQ(list->text(2, NameCol), QStringLiteral("text row"));

    // Without a source a record row is blank.
    list->setRowSource(nullptr);
    EXPECT_EQ(list->text(0, NameCol), QString());
    EXPECT_FALSE(list->rowData(1, ReportList::RowColourRole).isValid());
}

TEST(ReportListRecords, FormatsOnlyTheCellsThatAreAskedFor) {
    LocalePin pin(test::dotLocale());
    PeerSource source;
    QList<qint64> ids;
    for (int i = 0; i < 500; ++i) {
        // The rates run from 0 to 100, far below the 1000 given to the changed records later, so
        // those must sort last.
        source.peers[i] = {QStringLiteral("p%1").arg(i), (i * 37) % 101, 0};
        ids << i;
    }
    auto list = makeList(source);
    list->addRecordRows(ids);
    // Adding 500 rows must not format a single cell.
    EXPECT_EQ(source.formatted, 0);

    list->data(list->index(10, NameCol), Qt::DisplayRole);
    EXPECT_EQ(source.formatted, 1);

    // A sort reads the sort column of every row once, and nothing else.
    source.formattedCols.clear();
    list->sortBy(RateCol, false);
    EXPECT_EQ(source.formattedCols, (std::map<int, int>{{RateCol, 500}}));

    // A re-sort reads the changed rows only; they go to the end in the order they stood.
    QList<qint64> changed{4, 9, 200};
    // All three will share rate 1000, so a stable sort leaves them in their present row order.
    // Their rates are 47, 30 and 27, which makes that order 200, 9, 4. It has to be worked out
    // before the re-sort moves the rows.
    std::sort(changed.begin(), changed.end(), [&](qint64 a, qint64 b) { return list->findRecord(a) < list->findRecord(b); });
    source.formattedCols.clear();
    for (qint64 id : changed) {
        source.peers[id].rate = 1000;
        list->recordChanged(id);
    }
    list->recordChanged(5, NameCol);  // not the sort column: no sort key to remake
    list->sortNow();
    EXPECT_EQ(source.formattedCols, (std::map<int, int>{{RateCol, 3}}));
    // The three changed records fill rows 497 to 499.
    EXPECT_EQ(idsInRows(*list).mid(497), changed);
}

TEST(ReportListRecords, RecordChangedRepaintsAndReSortsLikeAStableSort) {
    LocalePin pin(test::dotLocale());
    QRandomGenerator rng(11);
    for (const bool descending : {false, true}) {
        PeerSource source;
        QList<qint64> ids;
        for (int i = 0; i < 800; ++i) {
            // Thirty possible rates over 800 rows give many ties, so an unstable sort would be
            // noticed.
            source.peers[1000 + i] = {QString(), int(rng.bounded(30)), 0};
            ids << 1000 + i;
        }
        auto list = makeList(source);
        list->addRecordRows(ids);
        list->sortBy(RateCol, descending);
        ASSERT_EQ(idsInRows(*list), stableByRate(ids, source, descending));
        QSignalSpy repaints(list.get(), &QAbstractItemModel::dataChanged);
        for (int round = 0; round < 40; ++round) {
            // Single changes, small bursts, and bursts past the point where the changed
            // rows are listed apart or the whole list is sorted again.
            const int changes = 1 + rng.bounded(round % 3 == 0 ? 150 : 5);
            for (int k = 0; k < changes; ++k) {
                // The same row may come up twice in a burst; its last rate is the one that counts.
                const int row = rng.bounded(list->count());
                const qint64 id = list->recordId(row);
                source.peers[id].rate = rng.bounded(30);
                // Drops the signals of earlier changes and sorts, so the one counted below belongs
                // to this change.
                repaints.clear();
                if (k % 2) list->recordChanged(id, RateCol);
                else list->recordChanged(id);
                // Sends the queued repaint now rather than in the next turn of the event loop.
                list->flushChanges();
                ASSERT_EQ(repaints.size(), 1);
                const QModelIndex from = repaints[0][0].value<QModelIndex>();
                const QModelIndex to = repaints[0][1].value<QModelIndex>();
                // The record still stands in its old row, because the sort is requested after
                // these checks and runs later.
                EXPECT_EQ(from.row(), row);
                EXPECT_EQ(to.row(), row);
                // The signal may span more columns than the changed one, as it must when the whole
                // record was reported.
                EXPECT_LE(from.column(), RateCol);
                EXPECT_GE(to.column(), RateCol);
                list->requestSort();
            }
            // Taken before the wait, while the rows still have their old order: ties are settled
            // by where the rows stood before the sort.
            const QList<qint64> expected = stableByRate(idsInRows(*list), source, descending);
            ASSERT_TRUE(waitUntil([&] { return !list->sortPending(); }));
            ASSERT_EQ(idsInRows(*list), expected) << "round " << round;
        }
    }
}

// A burst of changes reaches the views once, in the next turn: one dataChanged per run of
// neighbouring rows, in the rows where the changed records stand by then, none for rows
// that went or are hidden meanwhile.
TEST(ReportListRecords, ChangesOfOneTurnReachTheViewsTogether) {
    LocalePin pin(test::dotLocale());
    PeerSource source;
    QList<qint64> ids;
    for (int i = 0; i < 20; ++i) {
        source.peers[i] = {QStringLiteral("peer %1").arg(i), i, 0};
        ids << i;
    }
    auto list = makeList(source);
    QAbstractItemModelTester tester(list.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    list->addRecordRows(ids);
    QSignalSpy repaints(list.get(), &QAbstractItemModel::dataChanged);
    // Even rounds report NameCol and odd ones RateCol, so the merged repaint has to span both
    // columns.
    for (int round = 0; round < 50; ++round)
        for (qint64 id : {3, 4, 5, 9, 15, 16})
            list->recordChanged(id, round % 2 ? RateCol : NameCol);
    list->recordChanged(17, RateCol);
    // Record 17 moves from row 17 to row 16 and so becomes the neighbour of record 15 in row 15.
    list->removeRecord(16);  // rows below move up by one
    list->recordChanged(17, RateCol);
    // Neither the changes nor the removal may send the queued repaints early.
    EXPECT_TRUE(repaints.isEmpty());
    EXPECT_TRUE(list->changesPending());
    ASSERT_TRUE(waitUntil([&] { return !list->changesPending(); }));
    QList<std::pair<int, int>> runs;
    for (const QList<QVariant>& signal : repaints) {
        const auto from = signal[0].value<QModelIndex>(), to = signal[1].value<QModelIndex>();
        // Record 17 was reported for RateCol alone, yet the run it shares with record 15 starts at
        // NameCol: one signal covers the widest span of its rows.
        EXPECT_EQ(from.column(), std::min<int>(NameCol, RateCol));
        EXPECT_EQ(to.column(), std::max<int>(NameCol, RateCol));
        runs.append({from.row(), to.row()});
    }
    // 3-5, 9 and 15 stay; 16 went; 17 now stands in row 16.
    EXPECT_EQ(runs, (QList<std::pair<int, int>>{{3, 5}, {9, 9}, {15, 16}}));
    list->flushChanges();  // nothing more
    EXPECT_EQ(repaints.size(), 3);
}

TEST(ReportListRecords, FindsRecordsThroughSortsAndRemovals) {
    LocalePin pin(test::dotLocale());
    PeerSource source;
    QList<qint64> ids;
    for (int i = 0; i < 300; ++i) {
        // Rates fall as ids rise, so sorting upwards reverses the list: id 0 goes to row 299 and
        // id 1495 to row 0. Ids are multiples of 5, which leaves id 1 free as one that does not
        // exist.
        source.peers[5 * i] = {QString(), 300 - i, 0};
        ids << 5 * i;
    }
    auto list = makeList(source);
    QAbstractItemModelTester tester(list.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    list->addRecordRows(ids);
    list->sortBy(RateCol, false);
    EXPECT_EQ(list->findRecord(0), 299);
    EXPECT_EQ(list->findRecord(5 * 299), 0);
    EXPECT_EQ(list->findRecord(1), -1);

    list->removeRecord(5 * 299);
    list->removeRecord(1);  // not there: nothing goes
    EXPECT_EQ(list->count(), 299);
    EXPECT_EQ(list->findRecord(5 * 299), -1);
    // Row 0 went, so the lookup has to follow each later row up by one.
    EXPECT_EQ(list->findRecord(0), 298);

    for (const int every : {40, 3}) {  // few runs, one removal each; many runs, one compaction
        // With 40 this drops 8 scattered rows (i = 1, 41, ... 281); with 3 it drops 97 more, since
        // 1, 121 and 241 are already gone. The predicate gets row numbers, so recordId must still
        // answer for them while the pass runs.
        list->removeRowsIf([&](int r) { return (list->recordId(r) / 5) % every == 1; });
        for (int r = 0; r < list->count(); ++r) {
            ASSERT_NE((list->recordId(r) / 5) % every, 1);
            // Lookup by id must agree with the new row of each survivor after either way of
            // removing.
            ASSERT_EQ(list->findRecord(list->recordId(r)), r);
        }
        EXPECT_EQ(list->findRecord(5), -1);
    }
    // A removed id can come back.
    list->addRecordRow(5);
    // The record goes to the end although its rate belongs elsewhere; adding does not sort.
    EXPECT_EQ(list->findRecord(5), list->count() - 1);
    list->clear();
    EXPECT_EQ(list->findRecord(0), -1);
    // Clearing must forget the ids as well, or record 0 would be taken for a repeat and not added.
    EXPECT_EQ(list->addRecordRow(0), 0);
}

TEST(ReportListRecords, ReSortKeepsSelectionCurrentRowAndHeldIndexes) {
    LocalePin pin(test::dotLocale());
    PeerSource source;
    // The position in the array is the record id.
    const int rates[] = {5, 12, 1, 9, 30, 0};
    for (int i = 0; i < 6; ++i) source.peers[i] = {QString(), rates[i], 0};
    auto list = makeList(source);
    QAbstractItemModelTester tester(list.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    list->addRecordRows({0, 1, 2, 3, 4, 5});
    list->selectRow(list->findRecord(1));
    list->selectRow(list->findRecord(3));
    list->setCurrentRow(list->findRecord(3));
    // A persistent index has to be moved along by the model whenever its row moves.
    QPersistentModelIndex held(list->index(list->findRecord(4), NameCol));
    const auto selectedIds = [&] {
        QList<qint64> out;
        for (int r : list->selectedRows()) out << list->recordId(r);
        return out;
    };

    // The first click on a column sorts upwards, and at once: rates 0, 1, 5, 9, 12, 30 belong to
    // ids 5, 2, 0, 3, 1, 4.
    list->headerClicked(RateCol);
    EXPECT_EQ(idsInRows(*list), (QList<qint64>{5, 2, 0, 3, 1, 4}));
    source.peers[5].rate = 100;
    source.peers[1].rate = 2;
    list->recordChanged(5);
    list->recordChanged(1);
    list->requestSort();
    ASSERT_TRUE(waitUntil([&] { return !list->sortPending(); }));
    // The rates are now 1, 2, 5, 9, 30, 100. Record 1 moved from row 4 to row 1 and record 5 from
    // first to last, so selection, current row and held index must follow records, not row
    // numbers.
    EXPECT_EQ(idsInRows(*list), (QList<qint64>{2, 1, 0, 3, 4, 5}));
    EXPECT_EQ(selectedIds(), (QList<qint64>{1, 3}));
    EXPECT_EQ(list->recordId(list->currentRow()), 3);
    EXPECT_EQ(held.row(), list->findRecord(4));
    EXPECT_EQ(held.column(), int(NameCol));
}

TEST(ReportListRecords, ANewSourceRepaintsEveryRowAndReSorts) {
    LocalePin pin(test::dotLocale());
    // One source sorts the ids upwards and the other downwards, with no ties, so the second order
    // is the exact reverse of the first.
    PeerSource rising, falling;
    QList<qint64> ids;
    for (int i = 0; i < 50; ++i) {
        rising.peers[i] = {QString(), i, 0};
        falling.peers[i] = {QString(), 100 - i, 0};
        ids << i;
    }
    auto list = makeList(rising);
    list->addRecordRows(ids);
    list->sortBy(RateCol, false);
    ASSERT_EQ(idsInRows(*list), ids);
    QSignalSpy repaints(list.get(), &QAbstractItemModel::dataChanged);
    list->setRowSource(&falling);
    // The swap repaints immediately, with one signal from the first cell to the last, without
    // waiting for a flush.
    ASSERT_EQ(repaints.size(), 1);
    EXPECT_EQ(repaints[0][0].value<QModelIndex>(), list->index(0, 0));
    EXPECT_EQ(repaints[0][1].value<QModelIndex>(), list->index(49, NoteCol));
    // Sort keys made from the old source must not be reused, or the order would stay as it was.
    list->sortNow();
    std::reverse(ids.begin(), ids.end());
    EXPECT_EQ(idsInRows(*list), ids);
}

// Random inserts, removals, changes and sorts on a list of record and text rows, checked
// after every step against a plain vector that follows the same operations.
TEST(ReportListRecords, RandomOperationsMatchALinearModel) {
    LocalePin pin(test::dotLocale());
    PeerSource source;
    auto list = makeList(source);
    QAbstractItemModelTester tester(list.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QRandomGenerator rng(20261216);
    // The expected rows: ids of record rows, and text rows as ids from TextRows on (their
    // caption is "t<id>"; their rate lives in `source` too, for the expected order).
    constexpr qint64 TextRows = 1'000'000;
    std::vector<qint64> model;
    // At most 5 records are added per step, 7,500 in 1,500 steps, so record ids never reach
    // TextRows.
    qint64 nextId = 0, nextText = TextRows;
    bool descending = false;
    const auto rateText = [](int rate) { return QString::number(rate) + QStringLiteral(" kb/s"); };
    // Ties depend on the order before the sort, so the model must match the list's rows when this
    // is called.
    const auto stableSort = [&] {
        std::stable_sort(model.begin(), model.end(), [&](qint64 a, qint64 b) {
            const int x = source.peers.at(a).rate, y = source.peers.at(b).rate;
            return descending ? x > y : x < y;
        });
    };
    // Sorting the empty list sets the column and direction that later requests and header clicks
    // build on.
    list->sortBy(RateCol, descending);
    for (int step = 0; step < 1500; ++step) {
        const int n = int(model.size());
        switch (rng.bounded(10)) {
        case 0:
        case 1: {  // a batch of new records somewhere
            // n itself is allowed and means appending.
            const int at = rng.bounded(n + 1);
            QList<qint64> ids;
            for (int k = rng.bounded(1, 6); k > 0; --k) {
                source.peers[nextId] = {QString(), int(rng.bounded(20)), 0};
                ids << nextId++;
            }
            // The model takes the ids before a repeat may be added to them, so it holds each one
            // once. The new rows stay where they were put until the next sort.
            model.insert(model.begin() + at, ids.begin(), ids.end());
            if (rng.bounded(2)) ids << ids.front();  // a repeat: not added again
            EXPECT_EQ(list->insertRecordRows(at, ids), at);
            break;
        }
        case 2: {  // a text row
            const int at = rng.bounded(n + 1);
            const int rate = rng.bounded(20);
            source.peers[nextText] = {QString(), rate, 0};
            list->insertRow(at, QStringLiteral("t%1").arg(nextText), {"text", rateText(rate)});
            model.insert(model.begin() + at, nextText++);
            break;
        }
        case 3:
            if (n) {
                const int row = rng.bounded(n);
                // Text rows go by row number and records by id, which exercises both ways of
                // removing.
                if (model[row] >= TextRows) list->removeRow(row);
                else list->removeRecord(model[row]);
                model.erase(model.begin() + row);
            }
            break;
        case 4: {
            const int mod = 2 + rng.bounded(5);
            const auto drop = [&](qint64 id) { return id % mod == 0; };
            // The predicate reads the model by row, so the list has to be thinned out before the
            // model is.
            list->removeRowsIf([&](int r) { return drop(model[r]); });
            model.erase(std::remove_if(model.begin(), model.end(), drop), model.end());
            break;
        }
        case 5:
        case 6:
        case 7:  // a burst of changes, sorted when the event loop turns or at once
            // With no rows the loop does nothing, which also keeps bounded(n) from being called
            // with 0.
            for (int k = rng.bounded(1, 8); k > 0 && n; --k) {
                const qint64 id = model[rng.bounded(n)];
                Peer& p = source.peers[id];
                p.rate = rng.bounded(20);
                // A text row keeps its own texts, so the new rate must be written into it; a
                // record row is merely reported and read again from the source.
                if (id >= TextRows) list->setText(list->findRow(QStringLiteral("t%1").arg(id)), RateCol, rateText(p.rate));
                else if (rng.bounded(2)) list->recordChanged(id, RateCol);
                else list->recordChanged(id);
                list->requestSort();
            }
            stableSort();
            // The immediate sort and the queued one must give the same order.
            if (rng.bounded(2)) list->sortNow();
            else ASSERT_TRUE(waitUntil([&] { return !list->sortPending(); }));
            break;
        case 8:  // a change to another column; the sort places rows added since the last one
            if (n) {
                const qint64 id = model[rng.bounded(n)];
                // For a text row this name is stored but not compared: the check below reads names
                // of record rows alone.
                source.peers[id].name = QStringLiteral("n%1").arg(step);
                if (id < TextRows) list->recordChanged(id, NameCol);
            }
            list->sortNow();
            stableSort();
            break;
        case 9:  // a header click: the other direction
            descending = !descending;
            // The list is already sorted by this column, so the click flips the direction and
            // sorts without waiting for the event loop.
            list->headerClicked(RateCol);
            ASSERT_EQ(list->sortDescending(), descending);
            stableSort();
            break;
        }
        ASSERT_EQ(list->count(), int(model.size())) << "step " << step;
        // Rows are checked in both directions, row to id and id to row, so a stale lookup entry is
        // caught in the step that caused it.
        for (int r = 0; r < list->count(); ++r) {
            const qint64 id = model[r];
            if (id >= TextRows) {
                ASSERT_FALSE(list->isRecordRow(r)) << "step " << step;
                ASSERT_EQ(list->findRow(QStringLiteral("t%1").arg(id)), r) << "step " << step;
            } else {
                ASSERT_EQ(list->recordId(r), id) << "step " << step;
                ASSERT_EQ(list->findRecord(id), r) << "step " << step;
                ASSERT_EQ(list->text(r, NameCol), source.peers.at(id).name) << "step " << step;
            }
            ASSERT_EQ(list->text(r, RateCol), rateText(source.peers.at(id).rate)) << "step " << step;
        }
    }
}
