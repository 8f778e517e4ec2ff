#include "ui/report_list_view.h"

#include "foundation/report_list/report_list.h"

#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QStyle>

namespace torvane {

ReportListView::ReportListView(ReportList& list, QWidget* parent) : QTreeView(parent), m_list(list) {
    setObjectName(list.objectName());
    setModel(&list);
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
    connect(&list, &ReportList::sorted, this, [this] {
        if (m_list.sortStyle() == ReportList::SortStyle::Toggle) {
            header()->setSortIndicatorShown(true);
            header()->setSortIndicator(m_list.sortColumn(),
                                       m_list.sortDescending() ? Qt::DescendingOrder : Qt::AscendingOrder);
        }
    });
    applyColumnWidths();
}

void ReportListView::applyColumnWidths() {
    const auto& columns = m_list.columns();
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].width < 0) {
            header()->setSectionResizeMode(i, QHeaderView::Stretch);
        } else {
            header()->setSectionResizeMode(i, QHeaderView::Interactive);
            header()->resizeSection(i, columns[i].width);
            if (columns[i].width <= 1) header()->setSectionHidden(i, columns[i].width == 0);
        }
    }
}

void ReportListView::fitColumnTo(int column, const QString& sample) {
    const int margin = 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 8;
    const int wanted = fontMetrics().horizontalAdvance(sample) + margin;
    if (header()->sectionSize(column) < wanted) header()->resizeSection(column, wanted);
}

void ReportListView::onHeaderClicked(int section) { m_list.headerClicked(section); }

void ReportListView::setPopupMenu(QMenu* menu) {
    setContextMenuPolicy(Qt::CustomContextMenu);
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
