#pragma once
// One report list as the program sees it: columns with captions and widths, rows made
// of a caption (column 0) and cell texts, selection, header-click sorting and bulk
// updates. Decoders find rows by caption and write cells; a QTreeView only shows it.

#include <QAbstractTableModel>
#include <QHash>
#include <QItemSelectionModel>
#include <QStringList>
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
    void setColumnComparator(int column, Comparator compare);
    bool isSortable(int column) const;
    void setSortStyle(SortStyle style) { m_style = style; }
    SortStyle sortStyle() const { return m_style; }

    // Rows
    int count() const { return int(m_rows.size()); }
    int addRow(const QString& caption, const QStringList& cells = {});  // appends; returns the row
    int insertRow(int row, const QString& caption, const QStringList& cells = {});
    void removeRow(int row);
    // Removes every row for which `drop` holds, in one structural change.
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
    int currentRow() const;  // focused row, -1 if none
    void setCurrentRow(int row);
    void selectRow(int row, bool selected = true);
    void clearSelection();

    // Sorting
    int sortColumn() const { return m_sortColumn; }
    bool sortDescending() const { return m_sortDescending; }
    bool directionFlag(int column) const;
    void headerClicked(int column);
    void sortBy(int column, bool descending);
    // Asks for a re-sort by the current sort column; however many updates ask within one
    // event-loop turn, the list re-sorts once.
    void requestSort();
    void sortNow();

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

signals:
    void sorted();

private:
    struct Row {
        QStringList texts;  // column 0 is the caption
        QHash<int, QVariant> data;
        QHash<quint32, QVariant> cells;  // (column << 16 | role)
    };
    void ensureIndex() const;
    void appendToIndex(int row) const;
    void invalidateIndex() const { m_indexValid = false; }

    QList<Column> m_columns;
    std::vector<Comparator> m_compare;
    std::vector<bool> m_flags;
    std::vector<Row> m_rows;
    QItemSelectionModel m_selection;
    SortStyle m_style = SortStyle::FlagPerColumn;
    int m_sortColumn = -1;
    bool m_sortDescending = false;
    bool m_sortPending = false;
    mutable QHash<QString, std::pair<int, int>> m_index;  // caption -> (first, last)
    mutable bool m_indexValid = true;
};

}  // namespace torvane
