#include "foundation/report_list/report_list.h"
#include "foundation/report_list/sort_rules.h"
#include "ui/report_list_view.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace torvane;

namespace {

enum Col { IdCol, NameCol, SizeCol };

constexpr int Rows = 50'000;

// The name of row i: one of a few kinds of file, numbered.
QString nameOf(int i) {
    static const char* kinds[] = {"movie %1.mkv", "Song %1.mp3", "disk image %1.iso", "notes %1.txt"};
    return QString::fromLatin1(kinds[i % 4]).arg(i);
}

std::unique_ptr<ReportList> makeList(int rows) {
    auto list = std::make_unique<ReportList>(
        QStringLiteral("files"), QList<ReportList::Column>{{"ID", 60}, {"Name", -1}, {"Size", 80}});
    list->setColumnOrder(IdCol, cellOrderFor(SortRule::Size));
    list->setColumnOrder(NameCol, cellOrderFor(SortRule::Text));
    list->setColumnOrder(SizeCol, cellOrderFor(SortRule::Size));
    list->setFilterColumns({NameCol});
    QList<QStringList> texts;
    texts.reserve(rows);
    for (int i = 0; i < rows; ++i)
        texts << QStringList{QString::number(i), nameOf(i), QStringLiteral("%1 KB").arg((i * 7919) % 10'000)};
    list->appendRowTexts(texts);
    return list;
}

// A window holding a text box (which has the keyboard first) and list views side by
// side, shown and active, with Ctrl+F wired.
struct Window {
    QWidget window;
    QLineEdit* field = new QLineEdit(&window);
    QList<ReportListView*> views;
    explicit Window(const QList<ReportList*>& lists) {
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(field);
        for (ReportList* list : lists) {
            views << new ReportListView(*list, &window);
            views.last()->setSelectionMode(QAbstractItemView::ExtendedSelection);
            layout->addWidget(views.last());
        }
        addQuickFilterShortcut(&window);
        window.resize(900, 500);
        window.show();
        window.activateWindow();
    }
    bool active() { return QTest::qWaitForWindowActive(&window, 2000); }
};

QStringList shownNames(const ReportList& list) {
    QStringList out;
    for (int r = 0; r < list.rowCount(); ++r) out << list.data(list.index(r, NameCol), Qt::DisplayRole).toString();
    return out;
}

}  // namespace

// Ctrl+F, typing, sorting and clicking the filtered rows, then Escape, on 50,000 rows.
TEST(QuickFilter, FiltersSortsAndSelectsAmong50000RowsAndEscapeClears) {
    auto list = makeList(Rows);
    Window w({list.get()});
    ASSERT_TRUE(w.active());
    ReportListView* view = w.views.first();
    view->setFocus();
    QLineEdit* bar = view->filterBar();
    ASSERT_TRUE(bar->isHidden());

    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->placeholderText(), QStringLiteral("Filter"));
    EXPECT_TRUE(bar->hasFocus());
    // The bar sits above the header; the rows start below both.
    EXPECT_LE(bar->geometry().bottom(), view->header()->geometry().top());
    EXPECT_LE(view->header()->geometry().bottom(), view->viewport()->geometry().top());

    QSignalSpy applied(&view->filterDelay(), &QTimer::timeout);
    QTest::keyClicks(bar, QStringLiteral("MKV"));
    EXPECT_EQ(list->rowCount(), Rows);  // nothing filtered while typing goes on
    ASSERT_TRUE(applied.wait(5000));
    EXPECT_EQ(list->filterText(), QStringLiteral("MKV"));
    ASSERT_EQ(list->rowCount(), Rows / 4);
    QStringList names = shownNames(*list);
    EXPECT_TRUE(std::all_of(names.begin(), names.end(), [](const QString& n) { return n.endsWith(".mkv"); }));
    EXPECT_EQ(names.first(), nameOf(0));
    EXPECT_EQ(names.last(), nameOf(Rows - 4));

    bar->setText(QStringLiteral("movie 4999"));  // 4999 itself is a text file
    ASSERT_TRUE(applied.wait(5000));
    EXPECT_EQ(shownNames(*list), (QStringList{"movie 49992.mkv", "movie 49996.mkv"}));

    // Sorting by ID descending sorts the shown rows; the hidden ones sort along unseen.
    bar->setText(QStringLiteral("movie 4"));
    ASSERT_TRUE(applied.wait(5000));
    const int shown = list->rowCount();
    ASSERT_GT(shown, 1000);
    emit view->header()->sectionClicked(IdCol);  // ascending
    emit view->header()->sectionClicked(IdCol);  // and back, descending
    ASSERT_TRUE(list->sortDescending());
    EXPECT_EQ(list->rowCount(), shown);
    EXPECT_EQ(list->caption(0), QString::number(Rows - 1));  // the whole list sorted
    names = shownNames(*list);
    EXPECT_EQ(names.first(), QStringLiteral("movie 49996.mkv"));
    EXPECT_EQ(names.last(), QStringLiteral("movie 4.mkv"));
    for (int r = 1; r < shown; ++r)
        ASSERT_GT(list->data(list->index(r - 1, IdCol), Qt::DisplayRole).toString().toInt(),
                  list->data(list->index(r, IdCol), Qt::DisplayRole).toString().toInt());

    // Clicks on the shown rows select list rows.
    const auto clickRow = [&](int shownRow, Qt::KeyboardModifiers modifiers) {
        const QRect cell = view->visualRect(list->index(shownRow, NameCol));
        ASSERT_TRUE(cell.isValid());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, cell.center());
    };
    clickRow(1, Qt::NoModifier);
    clickRow(3, Qt::ControlModifier);
    QList<int> selected = list->selectedRows();
    ASSERT_EQ(selected.size(), 2);
    EXPECT_EQ(list->text(selected[0], NameCol), names[1]);
    EXPECT_EQ(list->text(selected[1], NameCol), names[3]);
    EXPECT_EQ(list->text(list->currentRow(), NameCol), names[3]);

    // Escape clears and hides the filter, the keyboard goes back to the rows, and the
    // selection and the sort stay.
    QTest::keyClick(bar, Qt::Key_Escape);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_TRUE(bar->text().isEmpty());
    EXPECT_TRUE(list->filterText().isEmpty());
    EXPECT_EQ(list->rowCount(), Rows);
    EXPECT_TRUE(view->hasFocus());
    EXPECT_EQ(list->selectedRows(), selected);
    EXPECT_EQ(list->caption(0), QString::number(Rows - 1));
    EXPECT_FALSE(view->filterDelay().isActive());
    EXPECT_EQ(view->header()->geometry().top(), view->frameWidth());  // the bar's room is given back
}

// Keys restart the delay; the text reaches the list once, when the delay runs out.
TEST(QuickFilter, TypingIsAppliedOnlyWhenTheDelayRunsOut) {
    auto list = makeList(40);
    Window w({list.get()});
    ReportListView* view = w.views.first();
    view->openFilter();
    QSignalSpy filtered(list.get(), &ReportList::filtered);
    QSignalSpy applied(&view->filterDelay(), &QTimer::timeout);
    EXPECT_EQ(view->filterDelay().interval(), 200);
    EXPECT_TRUE(view->filterDelay().isSingleShot());

    for (const char* typed : {"s", "so", "son"}) {
        view->filterBar()->setText(QString::fromLatin1(typed));
        EXPECT_TRUE(view->filterDelay().isActive()) << typed;
        EXPECT_TRUE(list->filterText().isEmpty()) << typed;
    }
    EXPECT_EQ(filtered.count(), 0);
    ASSERT_TRUE(applied.wait(5000));
    EXPECT_EQ(applied.count(), 1);
    EXPECT_EQ(filtered.count(), 1);
    EXPECT_EQ(list->filterText(), QStringLiteral("son"));
    EXPECT_EQ(list->rowCount(), 10);  // "Song N.mp3": every fourth row

    // Return applies at once and hands the keyboard to the rows.
    view->filterBar()->setText(QStringLiteral("notes"));
    QTest::keyClick(view->filterBar(), Qt::Key_Return);
    EXPECT_FALSE(view->filterDelay().isActive());
    EXPECT_EQ(list->filterText(), QStringLiteral("notes"));
    EXPECT_EQ(filtered.count(), 2);
}

// Ctrl+F opens the bar of the list holding the keyboard, else the one that held it last,
// else the biggest one shown.
TEST(QuickFilter, CtrlFOpensTheBarOfTheListInUse) {
    auto small = makeList(10), big = makeList(10), third = makeList(10);
    Window w({small.get(), big.get(), third.get()});
    ASSERT_TRUE(w.active());
    auto* layout = static_cast<QHBoxLayout*>(w.window.layout());
    layout->setStretch(1, 1);
    layout->setStretch(2, 3);
    layout->setStretch(3, 1);
    QLineEdit* elsewhere = w.field;  // somewhere that is no list
    QApplication::processEvents();
    ReportListView *a = w.views[0], *b = w.views[1], *c = w.views[2];
    ASSERT_GT(b->width(), a->width());

    const auto opened = [&] {
        QList<int> open;
        for (int i = 0; i < w.views.size(); ++i)
            if (!w.views[i]->filterBar()->isHidden()) open << i;
        for (ReportListView* v : w.views) v->closeFilter();
        return open;
    };
    elsewhere->setFocus();
    QTest::keyClick(elsewhere, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(opened(), QList<int>{1});  // none held the keyboard yet: the biggest

    c->setFocus();
    QTest::keyClick(c, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(opened(), QList<int>{2});

    a->setFocus();
    elsewhere->setFocus();
    QTest::keyClick(elsewhere, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(opened(), QList<int>{0});  // the last to hold it

    a->hide();
    QTest::keyClick(elsewhere, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(opened(), QList<int>{2});  // a hidden list is not in use
}

// The name column takes what the others leave, down to its minimum; the others keep
// their widths whatever the view's width.
TEST(ColumnFit, TheNameColumnTakesTheFreeWidth) {
    auto list = makeList(30);
    Window w({list.get()});
    ReportListView* view = w.views.first();
    ASSERT_EQ(view->fillColumn(), NameCol);
    QHeaderView* header = view->header();
    header->resizeSection(SizeCol, 90);
    const int minimum = view->minimumFillWidth();
    ASSERT_GT(minimum, 100);

    for (int width : {1200, 700, 300, 900}) {
        w.window.resize(width, 400);
        QApplication::processEvents();
        const int free = view->viewport()->width() - header->sectionSize(IdCol) - header->sectionSize(SizeCol);
        EXPECT_EQ(header->sectionSize(IdCol), 60) << width;
        EXPECT_EQ(header->sectionSize(SizeCol), 90) << width;
        EXPECT_EQ(header->sectionSize(NameCol), std::max(free, minimum)) << width;
        EXPECT_EQ(header->length() <= view->viewport()->width(), free >= minimum) << width;
    }
    // A column the user widens takes from the name column.
    const int before = header->sectionSize(NameCol);
    header->resizeSection(IdCol, 100);
    EXPECT_EQ(header->sectionSize(NameCol), before - 40);
    EXPECT_EQ(header->sectionResizeMode(NameCol), QHeaderView::Fixed);  // not dragged by hand
}
