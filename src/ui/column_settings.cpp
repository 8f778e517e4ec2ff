#include "ui/column_settings.h"

#include "foundation/report_list/report_list.h"
#include "ui/report_list_view.h"

#include <QHeaderView>
#include <QSettings>

namespace torvane {

void keepColumnSettings(ReportListView* view, const QString& group) {
    ReportList& list = view->list();
    {
        QSettings store;
        store.beginGroup(group);
        const QByteArray header = store.value(QStringLiteral("header")).toByteArray();
        if (!header.isEmpty()) view->header()->restoreState(header);
        const int column = store.value(QStringLiteral("sortColumn"), -1).toInt();
        if (column >= 0 && column < list.columnCount() && list.isSortable(column))
            list.sortBy(column, store.value(QStringLiteral("sortDescending")).toBool());
    }
    auto save = [view, group] {
        QSettings store;
        store.beginGroup(group);
        store.setValue(QStringLiteral("header"), view->header()->saveState());
        store.setValue(QStringLiteral("sortColumn"), view->list().sortColumn());
        store.setValue(QStringLiteral("sortDescending"), view->list().sortDescending());
    };
    QHeaderView* header = view->header();
    QObject::connect(header, &QHeaderView::sectionResized, view, save);
    QObject::connect(header, &QHeaderView::sectionMoved, view, save);
    QObject::connect(&list, &ReportList::sorted, view, save);
}

}  // namespace torvane
