#include "foundation/report_list/report_list.h"
#include "foundation/report_list/sort_rules.h"
#include "locale_pin.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <map>

using namespace torvane;

namespace {

enum Col { IdCol, NameCol, RateCol };

struct Peer {
    QString name;
    int rate = 0;
};

class PeerSource : public ReportRowSource {
public:
    std::map<qint64, Peer> peers;
    QString cellText(qint64 id, int column) const override {
        const Peer& p = peers.at(id);
        switch (column) {
        case IdCol: return QString::number(id);
        case NameCol: return p.name;
        case RateCol: return QString::number(p.rate) + QStringLiteral(" kb/s");
        }
        return {};
    }
};

std::unique_ptr<ReportList> makeList() {
    auto list = std::make_unique<ReportList>(QStringLiteral("peers"),
                                             QList<ReportList::Column>{{"ID", 40}, {"Name", 100}, {"Rate", 60}});
    list->setColumnOrder(IdCol, cellOrderFor(SortRule::Size));
    list->setColumnOrder(NameCol, cellOrderFor(SortRule::Text));
    list->setColumnOrder(RateCol, cellOrderFor(SortRule::Size));
    list->setSortStyle(ReportList::SortStyle::Toggle);
    return list;
}

// What the views see: column `c` of every model row, top to bottom.
QStringList shownColumn(const ReportList& list, int c) {
    QStringList out;
    for (int r = 0; r < list.rowCount(); ++r) out << list.data(list.index(r, c), Qt::DisplayRole).toString();
    return out;
}

// Column `c` of the list rows that match `text` in any column, in list order: what a
// filter must show, worked out the slow way.
QStringList expectedShown(const ReportList& list, const QString& text, int c) {
    QStringList out;
    for (int r = 0; r < list.count(); ++r) {
        const QStringList cells = list.rowTexts(r);
        const bool hit = text.isEmpty() || std::any_of(cells.begin(), cells.end(), [&](const QString& cell) {
                             return cell.contains(text, Qt::CaseInsensitive);
                         });
        if (hit) out << list.text(r, c);
    }
    return out;
}

}  // namespace

TEST(ReportListFilter, ShowsTheRowsWhoseCellsContainTheText) {
    auto list = makeList();
    QAbstractItemModelTester tester(list.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    list->appendRowTexts({{"1", "Alpha.iso", "10 kb/s"},
                          {"2", "beta.MKV", "20 kb/s"},
                          {"3", "Gamma", "alpha"},
                          {"12", "delta.mkv", "0 kb/s"},
                          {"Ünï", "épsilon", ""}});
    const struct {
        QString text;
        QList<int> columns;
        QStringList captions;
    } cases[] = {
        {"", {}, {"1", "2", "3", "12", "Ünï"}},
        {"alpha", {}, {"1", "3"}},        // any column, case ignored
        {"ALPHA", {NameCol}, {"1"}},      // only the name column
        {"mkv", {}, {"2", "12"}},
        {"1", {}, {"1", "12"}},           // "10 kb/s" of row 1 holds a 1 too
        {"1", {IdCol}, {"1", "12"}},
        {"kb/s", {RateCol}, {"1", "2", "12"}},
        {"ÉPS", {}, {"Ünï"}},             // beyond ASCII
        {"ünï", {}, {"Ünï"}},
        {"nothing", {}, {}},
        {"a", {IdCol}, {}},
        {"alpha", {7, -1}, {}},           // columns the list does not have match nothing
    };
    for (const auto& c : cases) {
        list->setFilter(c.text, c.columns);
        EXPECT_EQ(list->filterText(), c.text);
        EXPECT_EQ(shownColumn(*list, IdCol), c.captions) << c.text.toStdString();
        EXPECT_EQ(list->count(), 5);  // the list itself keeps every row
        int shown = 0;
        for (int r = 0; r < list->count(); ++r) {
            const bool in = c.captions.contains(list->caption(r));
            EXPECT_EQ(list->isShown(r), in) << c.text.toStdString() << " row " << r;
            if (in) {
                EXPECT_EQ(list->shownRow(r), shown);
                EXPECT_EQ(list->listRow(shown), r);
                ++shown;
            }
        }
    }
}

// Inserts, updates, removals and sorts at random, with the filter changed now and then
// (often by typing on); after each step the views see exactly the matching rows in list
// order, and the model tester checks every signal.
TEST(ReportListFilter, KeepsShowingTheMatchingRowsThroughEveryChange) {
    test::LocalePin pin(test::dotLocale());
    PeerSource source;
    auto list = makeList();
    list->setRowSource(&source);
    QAbstractItemModelTester tester(list.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QRandomGenerator rng(20261216);
    const QStringList words{"ab", "abc", "b", "c7", "x", ""};
    qint64 nextId = 1;
    const auto randomName = [&] {
        static const char* parts[] = {"ab", "bc", "ca", "c7", "xy", "Ab"};
        return QString::fromLatin1(parts[rng.bounded(6)]) + QString::fromLatin1(parts[rng.bounded(6)]);
    };
    for (int step = 0; step < 800; ++step) {
        const int n = list->count();
        switch (rng.bounded(8)) {
        case 0:
        case 1: {
            QList<qint64> ids;
            for (int k = int(rng.bounded(1, 6)); k > 0; --k) {
                source.peers[nextId] = {randomName(), int(rng.bounded(100))};
                ids << nextId++;
            }
            list->insertRecordRows(n ? int(rng.bounded(n + 1)) : 0, ids);
            break;
        }
        case 2:
            if (n) {
                const qint64 id = list->recordId(int(rng.bounded(n)));
                source.peers[id].name = randomName();
                list->recordChanged(id);
            }
            break;
        case 3:
            if (n) {
                const qint64 id = list->recordId(int(rng.bounded(n)));
                source.peers[id].rate = int(rng.bounded(100));
                list->recordChanged(id, RateCol);
                list->requestSort();
            }
            break;
        case 4:
            if (n) list->removeRowRange(int(rng.bounded(n)), int(rng.bounded(1, 4)));
            break;
        case 5:
            if (n) {
                const int mod = int(rng.bounded(2, 5));
                list->removeRowsIf([&](int r) { return list->recordId(r) % mod == 0 && rng.bounded(3) == 0; });
            }
            break;
        case 6:
            list->headerClicked(int(rng.bounded(3)));
            break;
        case 7: {
            // Typing on mostly, sometimes a fresh word or clearing it.
            const QString next = rng.bounded(3) ? list->filterText() + QChar::fromLatin1("abc7"[rng.bounded(4)])
                                                : words[rng.bounded(words.size())];
            list->setFilter(next.size() > 3 ? QString() : next);
            break;
        }
        }
        if (list->sortPending()) list->sortNow();
        list->filterNow();
        ASSERT_EQ(shownColumn(*list, IdCol), expectedShown(*list, list->filterText(), IdCol)) << "step " << step;
    }
}

TEST(ReportListFilter, AnUpdateShowsOrHidesItsRowInTheNextTurn) {
    PeerSource source;
    source.peers = {{1, {"red", 1}}, {2, {"blue", 2}}, {3, {"green", 3}}};
    auto list = makeList();
    list->setRowSource(&source);
    list->addRecordRows({1, 2, 3});
    list->setFilter(QStringLiteral("re"));  // red, green
    ASSERT_EQ(shownColumn(*list, NameCol), (QStringList{"red", "green"}));

    QSignalSpy filtered(list.get(), &ReportList::filtered);
    source.peers[2].name = QStringLiteral("grey");  // now matches
    source.peers[1].name = QStringLiteral("black"); // no longer
    list->recordChanged(2);
    list->recordChanged(1, NameCol);
    EXPECT_EQ(shownColumn(*list, NameCol), (QStringList{"black", "green"}));  // not yet moved
    ASSERT_TRUE(filtered.wait(2000));
    EXPECT_EQ(filtered.count(), 1);  // both in one go
    EXPECT_EQ(shownColumn(*list, NameCol), (QStringList{"grey", "green"}));
    EXPECT_FALSE(list->isShown(0));
    EXPECT_EQ(list->shownRow(1), 0);
}

TEST(ReportListFilter, HiddenRowsLeaveTheSelectionAndSortingKeepsWorking) {
    auto list = makeList();
    QAbstractItemModelTester tester(list.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (int i = 0; i < 20; ++i)
        list->addRow(QString::number(i), {i % 2 ? QStringLiteral("odd %1").arg(i) : QStringLiteral("even %1").arg(i)});
    for (int r : {2, 3, 4, 5}) list->selectRow(r);
    list->setCurrentRow(3);
    const QPersistentModelIndex held = list->index(5, NameCol);
    QSignalSpy selectionChanged(list->selectionModel(), &QItemSelectionModel::selectionChanged);

    list->setFilter(QStringLiteral("odd"));
    EXPECT_EQ(selectionChanged.count(), 1);  // those who follow the selection look again
    EXPECT_EQ(list->rowCount(), 10);
    EXPECT_EQ(list->selectedRows(), (QList<int>{3, 5}));  // list rows; the even ones dropped
    EXPECT_FALSE(list->isSelected(2));
    EXPECT_EQ(list->currentRow(), 3);
    ASSERT_TRUE(held.isValid());
    EXPECT_EQ(held.row(), 2);  // odd 5 is the third row shown
    EXPECT_EQ(held.data().toString(), QStringLiteral("odd 5"));

    // A hidden row cannot be selected or made current.
    list->selectRow(4);
    list->setCurrentRow(4);
    EXPECT_EQ(list->selectedRows(), (QList<int>{3, 5}));
    EXPECT_EQ(list->currentRow(), -1);
    list->setCurrentRow(3);
    selectionChanged.clear();

    // Sorting the shown rows by ID descending: the selection stays on its rows.
    list->sortBy(IdCol, true);
    EXPECT_EQ(shownColumn(*list, IdCol), (QStringList{"19", "17", "15", "13", "11", "9", "7", "5", "3", "1"}));
    const auto selectedCaptions = [&] {
        QStringList out;
        for (int r : list->selectedRows()) out << list->caption(r);
        return out;
    };
    EXPECT_EQ(selectedCaptions(), (QStringList{"5", "3"}));
    EXPECT_EQ(list->caption(list->currentRow()), QStringLiteral("3"));
    EXPECT_EQ(held.row(), 7);
    EXPECT_EQ(held.data().toString(), QStringLiteral("odd 5"));

    EXPECT_EQ(selectionChanged.count(), 0);  // the same rows stay selected through the sort

    // Clearing the filter shows every row again, still sorted; the selection stays.
    list->setFilter(QString());
    EXPECT_EQ(list->rowCount(), 20);
    EXPECT_EQ(list->caption(0), QStringLiteral("19"));
    EXPECT_EQ(selectedCaptions(), (QStringList{"5", "3"}));
    EXPECT_EQ(held.row(), list->findRow(QStringLiteral("5")));
    list->selectRow(list->findRow(QStringLiteral("4")));
    EXPECT_EQ(selectedCaptions(), (QStringList{"5", "4", "3"}));
}
