#include "ui/column_settings.h"

#include "foundation/report_list/report_list.h"
#include "settings/column_layout.h"
#include "settings/settings.h"
#include "ui/report_list_view.h"

#include <QHeaderView>

namespace torvane {

namespace {

class ColumnKeeper : public QObject {
public:
    ColumnKeeper(ReportListView* view, Settings& settings, const ColumnLayoutKeys& keys)
        : QObject(view), m_view(view), m_settings(settings), m_keys(keys) {
        QHeaderView* header = view->header();
        connect(header, &QHeaderView::sectionResized, this, &ColumnKeeper::saveWidths);
        connect(header, &QHeaderView::sectionMoved, this, &ColumnKeeper::saveOrder);
        connect(&view->list(), &ReportList::sorted, this, &ColumnKeeper::saveSort);
        connect(&settings, &Settings::changed, this, [this](SettingId id) {
            if (m_busy) return;
            if (id == m_keys.widths) applyWidths();
            else if (id == m_keys.order) applyOrder();
            else if (id == m_keys.sort) applySort();
        });
        applyWidths();
        applyOrder();
        applySort();
    }

private:
    // Showing a value must not write it back half done, and writing one must not show it.
    struct Busy {
        explicit Busy(bool& flag) : m_flag(flag) { m_flag = true; }
        ~Busy() { m_flag = false; }
        bool& m_flag;
    };

    int columns() const { return m_view->list().columnCount(); }

    // An unreadable value is dropped, so the file does not keep it either.
    void drop(SettingKey<QString> key) {
        const Busy busy(m_busy);
        m_settings.set(key, QString());
    }

    void applyWidths() {
        const QString text = m_settings.get(m_keys.widths);
        if (text.isEmpty()) return;
        const auto widths = ParseColumnWidths(text, columns());
        if (!widths) return drop(m_keys.widths);
        const Busy busy(m_busy);
        QHeaderView* header = m_view->header();
        // Stretched columns fill the rest, hidden ones stay hidden.
        for (int i = 0; i < columns(); ++i)
            if (header->sectionResizeMode(i) == QHeaderView::Interactive && !header->isSectionHidden(i))
                header->resizeSection(i, (*widths)[i]);
    }

    void applyOrder() {
        const QString text = m_settings.get(m_keys.order);
        if (text.isEmpty()) return;
        const auto order = ParseColumnOrder(text, columns());
        if (!order) return drop(m_keys.order);
        const Busy busy(m_busy);
        QHeaderView* header = m_view->header();
        for (int place = 0; place < order->size(); ++place)
            header->moveSection(header->visualIndex((*order)[place]), place);
    }

    void applySort() {
        const QString text = m_settings.get(m_keys.sort);
        if (text.isEmpty()) return;
        const auto sort = ParseColumnSort(text, columns());
        ReportList& list = m_view->list();
        if (!sort || !list.isSortable(sort->column)) return drop(m_keys.sort);
        const Busy busy(m_busy);
        if (ColumnSort{list.sortColumn(), list.sortDescending()} != *sort) list.sortBy(sort->column, sort->descending);
    }

    void saveWidths() {
        if (m_busy) return;
        QList<int> widths;
        for (int i = 0; i < columns(); ++i) widths << m_view->header()->sectionSize(i);
        const Busy busy(m_busy);
        m_settings.set(m_keys.widths, FormatColumnNumbers(widths));
    }

    void saveOrder() {
        if (m_busy) return;
        QList<int> order;
        for (int place = 0; place < columns(); ++place) order << m_view->header()->logicalIndex(place);
        const Busy busy(m_busy);
        m_settings.set(m_keys.order, FormatColumnNumbers(order));
    }

    void saveSort() {
        const ReportList& list = m_view->list();
        if (m_busy || list.sortColumn() < 0) return;
        const Busy busy(m_busy);
        m_settings.set(m_keys.sort, FormatColumnSort({list.sortColumn(), list.sortDescending()}));
    }

    ReportListView* m_view;
    Settings& m_settings;
    const ColumnLayoutKeys m_keys;
    bool m_busy = false;
};

}  // namespace

void keepColumnSettings(ReportListView* view, Settings& settings, const ColumnLayoutKeys& keys) {
    new ColumnKeeper(view, settings, keys);
}

}  // namespace torvane
