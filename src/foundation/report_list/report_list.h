#pragma once
// One report list as the program sees it: columns with captions and widths, rows made
// of a caption (column 0) and cell texts, selection, header-click sorting and bulk
// updates. Decoders find rows by caption and write cells; a QTreeView only shows it.
//
// Lists hold up to some 100,000 rows and take bursts of updates, so: rows are found by
// caption through an index, rows come and go in batches, and re-sort requests are
// gathered into one sort per event-loop turn that only moves the rows that changed.

#include "foundation/report_list/cell_order.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QItemSelectionModel>
#include <QStringList>
#include <QVarLengthArray>
#include <QVariant>
#include <functional>
#include <memory>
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

    // Rows. Each entry of a batch is the caption followed by the cells.
    int count() const { return int(m_rows.size()); }
    int addRow(const QString& caption, const QStringList& cells = {});  // appends; returns the row
    int insertRow(int row, const QString& caption, const QStringList& cells = {});
    int appendRowTexts(const QList<QStringList>& rows);                // returns the first new row
    int insertRowTexts(int row, const QList<QStringList>& rows);
    void removeRow(int row);
    void removeRowRange(int first, int count);
    // Removes every row for which `drop` holds (asked once per row, top to bottom).
    int removeRowsIf(const std::function<bool(int row)>& drop);
    void clear();
    int findRow(const QString& caption) const;      // first row with that caption, -1 if none
    int findLastRow(const QString& caption) const;  // last row with that caption, -1 if none

    QString caption(int row) const { return text(row, 0); }
    QString text(int row, int column) const;
    QStringList rowTexts(int row) const;
    void setText(int row, int column, const QString& text);
    void setRowTexts(int row, const QStringList& texts);  // column 0 onwards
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

private:
    struct Row {
        QStringList texts;  // column 0 is the caption
        QHash<int, QVariant> data;
        QHash<quint32, QVariant> cells;  // (column << 16 | role)
        CellKey key;                     // of the sort column, while not dirty
        int slot = -1;                   // stable identity: m_slotRow[slot] is its row
        bool dirty = false;              // key stale, place possibly wrong
    };
    std::unique_ptr<Row> makeRow(const QStringList& texts);
    void indexAdd(const QString& caption, int slot);
    void indexRemove(const QString& caption, int slot);
    void renumberFrom(int row);
    void releaseRows(int first, int last, bool dropDirty);
    void markDirty(Row& row);
    void refreshKey(Row& row, const QCollator& collator);
    int compareRows(int a, int b) const;
    bool fullSort(bool allKeys);  // whether rows moved
    bool applyOrder(int first, const std::vector<int>& order);

    QList<Column> m_columns;
    std::vector<CellOrder> m_orders;
    std::vector<bool> m_flags;
    std::vector<std::unique_ptr<Row>> m_rows;  // held by pointer: sorting moves pointers
    QItemSelectionModel m_selection;
    SortStyle m_style = SortStyle::FlagPerColumn;
    int m_sortColumn = -1;
    bool m_sortDescending = false;
    bool m_sortPending = false;
    bool m_inOrder = false;    // rows that are not dirty stand in sort order
    std::vector<int> m_dirty;  // slots of dirty rows
    int m_sortRuns = 0;

    // Caption index: caption -> slots of the rows carrying it; slot -> row.
    QHash<QString, QVarLengthArray<int, 1>> m_byCaption;
    std::vector<int> m_slotRow;
    std::vector<int> m_freeSlots;
};

}  // namespace torvane
