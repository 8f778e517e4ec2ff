#pragma once
// One report list as the program sees it: columns with captions and widths, rows,
// selection, header-click sorting and bulk updates. A QTreeView only shows it.
//
// A row is one of two kinds. A record row refers to a record by its id (the core's
// number) and stores nothing of its content: the texts and other data come from the row
// source its owner installs and are formatted only for the rows a view paints or a sort
// reads. A text row stores its caption (column 0) and cell texts; small lists (options)
// use those, and decoders find them by caption and write cells.
//
// Lists hold up to some 100,000 rows and take bursts of updates, so: rows are found by
// id or caption through an index, rows come and go in batches, and re-sort requests are
// gathered into one sort per event-loop turn that only moves the rows that changed.
//
// A quick filter hides the rows none of whose cells contain a text. Every row number of
// this interface is a list row, hidden or not, so owners find, update and remove rows as
// before; only the model side (rowCount, index, data, and so the views and the selection
// model) sees the shown rows. Hidden rows are never selected: what acts on the selection
// acts on rows the user can see.

#include "foundation/number_index.h"
#include "foundation/report_list/cell_order.h"
#include "foundation/report_list/report_row_source.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QItemSelectionModel>
#include <QStringList>
#include <QVarLengthArray>
#include <QVariant>
#include <functional>
#include <vector>

namespace torvane {

class ReportList : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString caption;
        int width = 80;
    };
    // Ascending comparison of two cell texts: negative, zero or positive.
    using Comparator = std::function<int(const QString&, const QString&)>;

    // How header clicks pick the direction: a flag per column that flips on every
    // click (plain lists), or toggling on repeated clicks of the same column with a sort
    // arrow (the owner-drawn lists).
    enum class SortStyle { FlagPerColumn, Toggle };

    // Extra per-row data shown by delegates (colours, icons, pictures) or kept by owners.
    enum Role { RowColourRole = Qt::UserRole + 1, RowKeyRole, CellIconRole, CellImageRole, OwnerRole };

    ReportList(const QString& name, const QList<Column>& columns, QObject* parent = nullptr);

    // Columns
    const QList<Column>& columns() const { return m_columns; }
    void setColumnWidth(int column, int width);
    void setColumnOrder(int column, CellOrder order);
    void setColumnComparator(int column, Comparator compare);  // a plain pairwise comparison
    bool isSortable(int column) const;
    void setSortStyle(SortStyle style) { m_style = style; }
    SortStyle sortStyle() const { return m_style; }

    // Text rows. Each entry of a batch is the caption followed by the cells.
    int count() const { return int(m_rows.size()); }
    int addRow(const QString& caption, const QStringList& cells = {});  // appends; returns the row
    int insertRow(int row, const QString& caption, const QStringList& cells = {});
    int appendRowTexts(const QList<QStringList>& rows);                // returns the first new row
    int insertRowTexts(int row, const QList<QStringList>& rows);
    // First and last text row with that caption, -1 if none. Record rows are found by id.
    int findRow(const QString& caption) const;
    int findLastRow(const QString& caption) const;
    // Writing texts applies to text rows; a record row shows what its source says.
    void setText(int row, int column, const QString& text);
    void setRowTexts(int row, const QStringList& texts);  // column 0 onwards

    // Record rows. The source must outlive the list or be replaced first; ids are unique
    // in a list (an id already present is not added again). Remove a record's row before
    // its owner forgets the record: views may read the row while it goes.
    void setRowSource(const ReportRowSource* source);
    const ReportRowSource* rowSource() const { return m_source; }
    int addRecordRow(qint64 id);  // appends; returns the record's row
    int insertRecordRow(int row, qint64 id);
    int addRecordRows(const QList<qint64>& ids);  // returns the first new row
    int insertRecordRows(int row, const QList<qint64>& ids);
    int findRecord(qint64 id) const;  // its row, -1 if none
    bool isRecordRow(int row) const;
    qint64 recordId(int row) const;  // -1 for a text row or no row
    void removeRecord(qint64 id);
    // The record changed: views repaint its row, and the row takes part in the next
    // re-sort (ask for it with requestSort). With a column, only that cell changed, and
    // the row is re-sorted only when it is the sort column. The views hear of the changes
    // of one event-loop turn together, in the next turn (at once with flushChanges): a
    // login changes some rows hundreds of times over.
    void recordChanged(qint64 id);
    void recordChanged(qint64 id, int column);
    void flushChanges();
    bool changesPending() const { return !m_changed.empty(); }

    // Rows of either kind
    void removeRow(int row);
    void removeRowRange(int first, int count);
    // Removes every row for which `drop` holds (asked once per row, top to bottom).
    int removeRowsIf(const std::function<bool(int row)>& drop);
    void clear();

    QString caption(int row) const { return text(row, 0); }
    QString text(int row, int column) const;
    QStringList rowTexts(int row) const;
    // Data set here comes first; a record row then asks its source (column -1 for the row).
    QVariant rowData(int row, int role) const;
    void setRowData(int row, int role, const QVariant& value);
    QVariant cellData(int row, int column, int role) const;
    void setCellData(int row, int column, int role, const QVariant& value);

    // Selection, kept here so "for each selected row in list order" needs no widget.
    QItemSelectionModel* selectionModel() { return &m_selection; }
    QList<int> selectedRows() const;  // ascending list order
    int selectedCount() const { return int(selectedRows().size()); }
    bool isSelected(int row) const;
    int currentRow() const;  // focused row, -1 if none
    void setCurrentRow(int row);
    void selectRow(int row, bool selected = true);
    void clearSelection();

    // Quick filter: shows only the rows where one of `columns` (all when empty) contains
    // `text`, ignoring case; an empty text shows every row. Kept through inserts, updates,
    // removals and sorts. A row an update makes match or stop matching is shown or hidden
    // in the next event-loop turn (at once with filterNow), so a burst re-filters once.
    void setFilter(const QString& text, const QList<int>& columns = {});
    QString filterText() const { return m_filter; }
    // The columns a filter reads when it names none: those that hold words (names,
    // networks, states), all when empty. Number columns (sizes, rates, times) are left out
    // by the lists that have them: what users type is a name, a number would match rows
    // by chance, and a rate changing every second would show and hide rows as it goes;
    // they are also the costly cells to format.
    void setFilterColumns(const QList<int>& columns) { m_wordColumns = columns; }
    QList<int> filterColumns() const;  // every column the list's filter reads
    bool isFiltered() const { return !m_filter.isEmpty(); }
    bool isShown(int row) const;     // false for a hidden row or no row
    int shownRow(int row) const;     // the model row of a list row, -1 while hidden
    int listRow(int shown) const;    // the list row of a model row, -1 if none
    void filterNow();                // the pending re-filter, at once

    // Sorting
    int sortColumn() const { return m_sortColumn; }
    bool sortDescending() const { return m_sortDescending; }
    bool showsSortArrow() const { return m_style == SortStyle::Toggle && m_sortColumn >= 0; }
    bool directionFlag(int column) const;
    void headerClicked(int column);
    void sortBy(int column, bool descending);
    // Asks for a re-sort by the current sort column (nothing while none is chosen);
    // however many updates ask within one event-loop turn, the list re-sorts once.
    void requestSort();
    bool sortPending() const { return m_sortPending; }
    void sortNow();  // the pending re-sort, at once
    int sortCount() const { return m_sortRuns; }  // re-sorts run so far (for tests and benches)

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

signals:
    // Rows changed places, or the sort column or direction changed.
    void sorted();
    // The filter text changed, or rows were shown or hidden by it.
    void filtered();

private:
    // Each row has a slot, its identity while it lives: the sorting machinery moves slot
    // numbers, and whatever a row carries is kept by slot.
    enum SlotFlag : quint8 { Dirty = 1, Record = 2, Hidden = 4, Changed = 8 };
    struct Slot {
        qint64 id = 0;  // record rows: the record's id
        int row = -1;   // -1 while the slot is free or its row not yet placed
        quint8 flags = 0;
        int shown = -1;  // while filtered: the model row, -1 while hidden
    };
    // Data set with setRowData/setCellData, for the few rows that have any: a handful of
    // values each, which a hash would keep in a kilobyte per row. Keyed by
    // (column << 16 | role), with RowKeyColumn as the column of the row's own data.
    struct Extras {
        static constexpr quint32 RowKeyColumn = 0xffff;
        QVarLengthArray<std::pair<quint32, QVariant>, 2> items;
        const QVariant* find(quint32 key) const;
        void set(quint32 key, const QVariant& value);
    };
    static quint32 extrasKey(int column, int role) { return quint32(column) << 16 | quint32(role & 0xffff); }
    int newSlot();
    int newTextSlot(const QStringList& texts);
    int newRecordSlot(qint64 id);  // -1 when the id is there already
    int placeSlots(int row, const std::vector<int>& fresh);
    const Slot* slotAt(int row) const;
    void indexAdd(const QString& caption, int slot);
    void indexRemove(const QString& caption, int slot);
    void renumberFrom(int row);
    void releaseRows(int first, int last, bool dropDirty);
    std::vector<int> compactRows(const std::vector<char>& gone);
    void markDirty(int slot);
    void markAllDirty();
    class KeyMaker;
    void refreshKey(int slot, KeyMaker& keys);
    int compareRows(int a, int b) const;
    bool fullSort(bool allKeys);  // whether rows moved
    bool applyOrder(int first, const std::vector<int>& order);
    // Filtering
    QModelIndex modelIndex(int row, int column) const;  // invalid while the row is hidden
    void emitRowChanged(int row, int first, int last, const QList<int>& roles = {});
    void noteChanged(int slot, int first, int last);  // for flushChanges
    bool matches(int slot) const;
    void refilter(int slot);  // after the slot's texts changed
    void rebuildShown();
    // Runs `change` (which may add, drop, move, show or hide rows) as one layout change of
    // the model; the views' references follow their rows by slot.
    void changeLayout(const std::function<void()>& change,
                      QAbstractItemModel::LayoutChangeHint hint = QAbstractItemModel::NoLayoutChangeHint);

    QList<Column> m_columns;
    std::vector<CellOrder> m_orders;
    std::vector<bool> m_flags;
    const ReportRowSource* m_source = nullptr;
    QItemSelectionModel m_selection;
    SortStyle m_style = SortStyle::FlagPerColumn;
    int m_sortColumn = -1;
    bool m_sortDescending = false;
    bool m_sortPending = false;
    bool m_inOrder = false;    // rows that are not dirty stand in sort order
    std::vector<int> m_dirty;  // slots of dirty rows
    int m_sortRuns = 0;
    QString m_filter;
    QList<int> m_filterColumns;  // the columns the filter reads
    QList<int> m_wordColumns;    // empty: all
    bool m_filterPending = false;
    std::vector<int> m_shown;  // while filtered: model row -> list row
    std::vector<int> m_changed;  // slots of rows changed since the last flushChanges
    int m_changedFirst = 0, m_changedLast = 0;  // the columns they changed in

    std::vector<int> m_rows;  // row -> slot
    std::vector<Slot> m_slots;
    std::vector<int> m_freeSlots;
    std::vector<QStringList> m_texts;  // slot -> texts of a text row; as long as text rows need
    std::vector<CellKey> m_keys;       // slot -> key of the sort column, while there is one
    QHash<int, Extras> m_extras;       // slot -> data set here
    // Record id -> slot; caption of a text row -> slots of the rows carrying it.
    NumberIndex m_byId;  // record id -> slot
    QHash<QString, QVarLengthArray<int, 1>> m_byCaption;
};

}  // namespace torvane
