/*
 * Keeps a tree view's columns, filter bar and grid lines in step with one ReportList, which does
 * the sorting and filtering itself. Width changes reach fitFillColumn from the header, from
 * resizes and from layout passes; typing reaches applyFilter through a delay timer. Two flags,
 * m_fitting and m_placing, stop resizing and layout from re-entering themselves. A counter shared
 * by the lists records focus order, from which QuickFilterTarget picks the list that Ctrl+F opens.
 */
#include "ui/report_list_view.h"

#include "foundation/report_list/report_list.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QStyle>

namespace torvane {

namespace {
quint64 s_focusCount = 0;  // orders the lists by when they last took the keyboard
}  // namespace

ReportListView::ReportListView(ReportList& list, QWidget* parent) : QTreeView(parent), m_list(list) {
    setObjectName(list.objectName());
    setModel(&list);
    // Must follow setModel, which gives the view a fresh selection model and would replace the
    // shared one.
    setSelectionModel(list.selectionModel());
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);  // the list sorts itself on header clicks
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(false);
    header()->setMinimumSectionSize(0);  // hidden number columns are 1 px wide
    connect(header(), &QHeaderView::sectionClicked, this, &ReportListView::onHeaderClicked);
    // A column the user drags (or a saved width) changes what the name column can have.
    connect(header(), &QHeaderView::sectionResized, this, [this](int section) {
        if (section != m_fill) fitFillColumn();
    });
    connect(&list, &ReportList::sorted, this, [this] {
        if (m_list.sortStyle() == ReportList::SortStyle::Toggle) {
            header()->setSortIndicatorShown(true);
            header()->setSortIndicator(m_list.sortColumn(),
                                       m_list.sortDescending() ? Qt::DescendingOrder : Qt::AscendingOrder);
        }
    });
    applyColumnWidths();

    m_filterBar = new QLineEdit(this);
    m_filterBar->setObjectName(QStringLiteral("quickfilter"));
    m_filterBar->setPlaceholderText(QStringLiteral("Filter"));
    m_filterBar->setClearButtonEnabled(true);
    m_filterBar->hide();
    m_filterDelay.setObjectName(QStringLiteral("quickfilterdelay"));
    m_filterDelay.setSingleShot(true);
    m_filterDelay.setInterval(FilterDelayMs);
    // Each key restarts the delay: a list of 50,000 rows is filtered once per pause in
    // typing, not once per letter.
    connect(m_filterBar, &QLineEdit::textChanged, &m_filterDelay, qOverload<>(&QTimer::start));
    connect(&m_filterDelay, &QTimer::timeout, this, &ReportListView::applyFilter);
    connect(m_filterBar, &QLineEdit::returnPressed, this, [this] {
        // Stops the pending run, so Return does not filter a second time after the delay.
        m_filterDelay.stop();
        applyFilter();
        setFocus(Qt::OtherFocusReason);
    });
    // Works only while the bar itself has the keyboard; keyPressEvent handles Escape pressed in
    // the rows.
    new QShortcut(QKeySequence(Qt::Key_Escape), m_filterBar, this, &ReportListView::closeFilter, Qt::WidgetShortcut);
}

// The first column with a negative width becomes the fill column; later negative ones get the
// header's default size. Widths -1, 60, 0, 1 give a fill column, 60 px, a hidden column and a 1 px
// column. Call it once: with m_fill already set, the fill column would be treated as an ordinary
// one.
void ReportListView::applyColumnWidths() {
    const auto& columns = m_list.columns();
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].width < 0 && m_fill < 0) {
            // Sized by fitFillColumn, not by dragging or by saved widths.
            m_fill = i;
            header()->setSectionResizeMode(i, QHeaderView::Fixed);
        } else if (columns[i].width < 0) {
            header()->setSectionResizeMode(i, QHeaderView::Interactive);
            header()->resizeSection(i, header()->defaultSectionSize());
        } else {
            header()->setSectionResizeMode(i, QHeaderView::Interactive);
            header()->resizeSection(i, columns[i].width);
            if (columns[i].width <= 1) header()->setSectionHidden(i, columns[i].width == 0);
        }
    }
}

void ReportListView::fitColumnTo(int column, const QString& sample) {
    // Room on both sides of the text: a focus margin of 3 gives 2 * 3 + 8 = 14, so a 60 px sample
    // wants 74 px.
    const int margin = 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 8;
    const int wanted = fontMetrics().horizontalAdvance(sample) + margin;
    if (header()->sectionSize(column) < wanted) header()->resizeSection(column, wanted);
}

void ReportListView::onHeaderClicked(int section) { m_list.headerClicked(section); }

int ReportListView::minimumFillWidth() const {
    // About 28 characters of a name, and never less than the caption.
    const QString caption = m_fill < 0 ? QString() : m_list.columns().at(m_fill).caption;
    return std::max(fontMetrics().averageCharWidth() * 28, fontMetrics().horizontalAdvance(caption) + 16);
}

// With a 600 px viewport and 350 px of other shown columns, the fill column gets 250 px. If the
// viewport shrinks to 500 px and the minimum is 196, it gets 196 rather than 150, and the row
// becomes wider than the viewport.
void ReportListView::fitFillColumn() {
    if (m_fill < 0 || m_fitting || header()->isSectionHidden(m_fill)) return;
    int others = 0;
    for (int i = 0; i < header()->count(); ++i)
        if (i != m_fill && !header()->isSectionHidden(i)) others += header()->sectionSize(i);
    const int wanted = std::max(minimumFillWidth(), viewport()->width() - others);
    if (header()->sectionSize(m_fill) == wanted) return;
    // Resizing the section can bring on another layout pass, which ends in this method again; the
    // flag makes that call return.
    const QScopedValueRollback fitting(m_fitting, true);
    header()->resizeSection(m_fill, wanted);
}

void ReportListView::resizeEvent(QResizeEvent* event) {
    QTreeView::resizeEvent(event);
    fitFillColumn();
}

// The filter bar sits above the header, in the margin the header sits in, so the rows
// keep their place below both.
void ReportListView::updateGeometries() {
    // Changing the margins below resizes the viewport, which leads back here. The nested call has
    // to stop before the base class sets margins that leave no room for the bar.
    if (m_placing) return;
    QTreeView::updateGeometries();
    // The null test covers a layout pass before the constructor has made the bar. isHidden is
    // false for an opened bar even while the window itself is not on screen, so the room is kept
    // then too.
    if (m_filterBar && !m_filterBar->isHidden()) {
        const QScopedValueRollback placing(m_placing, true);
        const int bar = m_filterBar->sizeHint().height();
        const int head = header()->isHidden() ? 0 : header()->height();
        // A 24 px bar and a 20 px header make a top margin of 44: the rows start at 44, the header
        // at 24 and the bar at 0.
        setViewportMargins(0, bar + head, 0, 0);
        const QRect rows = viewport()->geometry();
        header()->setGeometry(rows.left(), rows.top() - head, rows.width(), head);
        m_filterBar->setGeometry(rows.left(), rows.top() - head - bar, rows.width(), bar);
    }
    fitFillColumn();
}

void ReportListView::openFilter() {
    // Shown first, because updateGeometries makes room only for a bar that is not hidden.
    m_filterBar->show();
    updateGeometries();
    m_filterBar->setFocus(Qt::ShortcutFocusReason);
    m_filterBar->selectAll();
}

void ReportListView::closeFilter() {
    // A filter still waiting for its delay must not run after the bar is closed.
    m_filterDelay.stop();
    {
        // Without this, clearing the text would restart the delay and filter once more after
        // closing.
        const QSignalBlocker quiet(m_filterBar);
        m_filterBar->clear();
    }
    m_list.setFilter(QString());
    m_filterBar->hide();
    updateGeometries();
    setFocus(Qt::OtherFocusReason);
    // Rows that come back can push the current one out of sight.
    if (currentIndex().isValid()) scrollTo(currentIndex());
}

// The list's word columns that are shown; all shown columns when none of those is.
void ReportListView::applyFilter() {
    QList<int> columns;
    for (int c : m_list.filterColumns())
        if (c >= 0 && c < header()->count() && !header()->isSectionHidden(c)) columns << c;
    if (columns.isEmpty())
        for (int c = 0; c < header()->count(); ++c)
            if (!header()->isSectionHidden(c)) columns << c;
    m_list.setFilter(m_filterBar->text(), columns);
}

void ReportListView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && !m_filterBar->isHidden()) {
        closeFilter();
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void ReportListView::focusInEvent(QFocusEvent* event) {
    // Counts from 1, so 0 marks a list that never had the keyboard.
    m_focusedAt = ++s_focusCount;
    QTreeView::focusInEvent(event);
}

ReportListView* QuickFilterTarget(QWidget* window) {
    // Walking up the parents also finds the list when its filter bar has the focus.
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        auto* view = qobject_cast<ReportListView*>(w);
        if (view && view->isVisible() && window->isAncestorOf(view)) return view;
    }
    ReportListView* best = nullptr;
    for (ReportListView* view : window->findChildren<ReportListView*>()) {
        if (!view->isVisible()) continue;
        if (!best) {
            best = view;
            continue;
        }
        const auto area = [](const QWidget* w) { return qint64(w->width()) * w->height(); };
        // The later focus wins whatever the size. Lists that never had the keyboard tie at 0, and
        // then the area decides: 400 x 300 beats 300 x 300.
        if (view->m_focusedAt != best->m_focusedAt ? view->m_focusedAt > best->m_focusedAt : area(view) > area(best))
            best = view;
    }
    return best;
}

void addQuickFilterShortcut(QWidget* window) {
    auto* find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), window);
    find->setContext(Qt::WindowShortcut);
    // The target is looked up at each key press, so it follows focus and visibility changes.
    QObject::connect(find, &QShortcut::activated, window, [window] {
        if (ReportListView* view = QuickFilterTarget(window)) view->openFilter();
    });
}

void ReportListView::setPopupMenu(QMenu* menu) {
    setContextMenuPolicy(Qt::CustomContextMenu);
    // Scroll areas report this position in viewport coordinates, hence the mapping through the
    // viewport. With the menu as receiver, the connection ends when the menu is destroyed.
    connect(this, &QWidget::customContextMenuRequested, menu,
            [this, menu](const QPoint& pos) { menu->popup(viewport()->mapToGlobal(pos)); });
}

void ReportListView::setGridLines(bool on) {
    if (m_grid == on) return;
    m_grid = on;
    viewport()->update();
}

void ReportListView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QTreeView::drawRow(painter, option, index);
    if (!m_grid) return;
    painter->save();
    painter->setPen(palette().color(QPalette::Mid));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    // Starts left of the viewport by the scrolled distance: offset 30 with widths 100 and 50 puts
    // lines at x 69 and 119. Going by visual position keeps the lines right after columns are
    // moved.
    int x = -header()->offset();
    for (int i = 0; i < header()->count(); ++i) {
        const int logical = header()->logicalIndex(i);
        if (header()->isSectionHidden(logical)) continue;
        x += header()->sectionSize(logical);
        painter->drawLine(x - 1, option.rect.top(), x - 1, option.rect.bottom());
    }
    painter->restore();
}

}  // namespace torvane
