/*
 * Ties the header and sort of one list view to three text settings, in both directions. Stored
 * values are applied once at the start and again when their setting changes, while the header's
 * and the list's signals write new values back. Both directions share one busy flag, so the
 * signals that one raises do not set off the other.
 */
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
    // The keeper is a child of the view and goes with it, which also ends its connections. The
    // settings are held by reference and must outlive the view.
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
        // Guards must not nest: this clears the flag outright, so an inner guard would end the
        // outer one early. That is why the apply methods call read(), which may guard inside
        // drop(), before taking their own.
        ~Busy() { m_flag = false; }
        bool& m_flag;
    };

    int columns() const { return m_view->list().columnCount(); }

    // The value of `key` as `parse` reads it for this list; none when the list keeps its
    // own. An unreadable value is dropped, so the file does not keep it either.
    template <typename Parse>
    auto read(SettingKey<QString> key, Parse parse) -> decltype(parse(QString(), 0)) {
        const QString text = m_settings.get(key);
        if (text.isEmpty()) return std::nullopt;
        auto value = parse(text, columns());
        if (!value) drop(key);
        return value;
    }
    void drop(SettingKey<QString> key) {
        const Busy busy(m_busy);
        m_settings.set(key, QString());
    }

    void applyWidths() {
        const auto widths = read(m_keys.widths, ParseColumnWidths);
        if (!widths) return;
        const Busy busy(m_busy);
        QHeaderView* header = m_view->header();
        // The name column takes what the others leave, hidden ones stay hidden.
        for (int i = 0; i < columns(); ++i)
            if (header->sectionResizeMode(i) == QHeaderView::Interactive && !header->isSectionHidden(i))
                header->resizeSection(i, (*widths)[i]);
    }

    void applyOrder() {
        const auto order = read(m_keys.order, ParseColumnOrder);
        if (!order) return;
        const Busy busy(m_busy);
        QHeaderView* header = m_view->header();
        // Filling places from the left never disturbs those already filled, since the wanted
        // column still stands at or right of `place`. For order 2,0,1 on columns 0,1,2, the first
        // step moves column 2 to the front and the other two change nothing.
        for (int place = 0; place < order->size(); ++place)
            header->moveSection(header->visualIndex((*order)[place]), place);
    }

    void applySort() {
        ReportList& list = m_view->list();
        // The sortable check is part of the parser, so a well-formed sort on a column that cannot
        // be sorted is dropped like an unreadable one.
        const auto sortable = [&list](const QString& text, int count) {
            auto sort = ParseColumnSort(text, count);
            return sort && list.isSortable(sort->column) ? sort : std::nullopt;
        };
        const auto sort = read(m_keys.sort, sortable);
        if (!sort) return;
        const Busy busy(m_busy);
        if (ColumnSort{list.sortColumn(), list.sortDescending()} != *sort) list.sortBy(sort->column, sort->descending);
    }

    // One number per column: `number(i)` for i = 0 .. columns-1.
    template <typename Number>
    void saveNumbers(SettingKey<QString> key, Number number) {
        if (m_busy) return;
        QList<int> numbers;
        for (int i = 0; i < columns(); ++i) numbers << number(i);
        const Busy busy(m_busy);
        m_settings.set(key, FormatColumnNumbers(numbers));
    }
    void saveWidths() {
        saveNumbers(m_keys.widths, [this](int column) { return m_view->header()->sectionSize(column); });
    }
    void saveOrder() {
        // Entries here go by place and hold the column found there, as applyOrder() expects;
        // widths go by column instead, so moving columns does not mix them up.
        saveNumbers(m_keys.order, [this](int place) { return m_view->header()->logicalIndex(place); });
    }

    void saveSort() {
        const ReportList& list = m_view->list();
        // With no sort column there is nothing to store, and the earlier value stays.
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
