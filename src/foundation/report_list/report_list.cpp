#include "foundation/report_list/report_list.h"

#include <QTimer>
#include <algorithm>
#include <numeric>

namespace torvane {

ReportList::ReportList(const QString& name, const QList<Column>& columns, QObject* parent)
    : QAbstractTableModel(parent),
      m_columns(columns),
      m_compare(columns.size()),
      m_flags(columns.size(), false),
      m_selection(this) {
    setObjectName(name);
}

void ReportList::setColumnWidth(int column, int width) {
    if (column < 0 || column >= m_columns.size()) return;
    m_columns[column].width = width;
}

void ReportList::setColumnComparator(int column, Comparator compare) {
    if (column < 0 || column >= int(m_compare.size())) return;
    m_compare[column] = std::move(compare);
}

bool ReportList::isSortable(int column) const {
    return column >= 0 && column < int(m_compare.size()) && bool(m_compare[column]);
}

// ---- rows --------------------------------------------------------------------------

int ReportList::addRow(const QString& caption, const QStringList& cells) {
    const int row = count();
    beginInsertRows({}, row, row);
    Row r;
    r.texts.reserve(m_columns.size());
    r.texts << caption << cells;
    while (r.texts.size() < m_columns.size()) r.texts << QString();
    m_rows.push_back(std::move(r));
    endInsertRows();
    appendToIndex(row);
    return row;
}

int ReportList::insertRow(int row, const QString& caption, const QStringList& cells) {
    row = std::clamp(row, 0, count());
    if (row == count()) return addRow(caption, cells);
    beginInsertRows({}, row, row);
    Row r;
    r.texts << caption << cells;
    while (r.texts.size() < m_columns.size()) r.texts << QString();
    m_rows.insert(m_rows.begin() + row, std::move(r));
    endInsertRows();
    invalidateIndex();
    return row;
}

void ReportList::removeRow(int row) {
    if (row < 0 || row >= count()) return;
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
    invalidateIndex();
}

int ReportList::removeRowsIf(const std::function<bool(int row)>& drop) {
    std::vector<bool> gone(m_rows.size());
    int removed = 0;
    for (int i = 0; i < count(); ++i)
        if (drop(i)) { gone[i] = true; ++removed; }
    if (!removed) return 0;
    // Remove runs from the bottom so indexes above stay valid for the view.
    for (int end = count() - 1; end >= 0;) {
        if (!gone[end]) { --end; continue; }
        int begin = end;
        while (begin > 0 && gone[begin - 1]) --begin;
        beginRemoveRows({}, begin, end);
        m_rows.erase(m_rows.begin() + begin, m_rows.begin() + end + 1);
        endRemoveRows();
        end = begin - 1;
    }
    invalidateIndex();
    return removed;
}

void ReportList::clear() {
    if (m_rows.empty()) return;
    beginResetModel();
    m_rows.clear();
    m_index.clear();
    m_indexValid = true;
    endResetModel();
}

void ReportList::ensureIndex() const {
    if (m_indexValid) return;
    m_index.clear();
    m_index.reserve(m_rows.size());
    for (int i = 0; i < count(); ++i) appendToIndex(i);
    m_indexValid = true;
}

void ReportList::appendToIndex(int row) const {
    if (!m_indexValid) return;
    auto it = m_index.find(m_rows[row].texts.value(0));
    if (it == m_index.end()) m_index.insert(m_rows[row].texts.value(0), {row, row});
    else it->second = row;
}

int ReportList::findRow(const QString& caption) const {
    ensureIndex();
    auto it = m_index.constFind(caption);
    return it == m_index.constEnd() ? -1 : it->first;
}

int ReportList::findLastRow(const QString& caption) const {
    ensureIndex();
    auto it = m_index.constFind(caption);
    return it == m_index.constEnd() ? -1 : it->second;
}

QString ReportList::text(int row, int column) const {
    if (row < 0 || row >= count()) return {};
    return m_rows[row].texts.value(column);
}

QStringList ReportList::rowTexts(int row) const {
    if (row < 0 || row >= count()) return {};
    return m_rows[row].texts;
}

void ReportList::setText(int row, int column, const QString& text) {
    if (row < 0 || row >= count() || column < 0 || column >= m_columns.size()) return;
    QString& cell = m_rows[row].texts[column];
    if (cell == text) return;
    cell = text;
    if (column == 0) invalidateIndex();
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i, {Qt::DisplayRole});
}

void ReportList::setRowTexts(int row, const QStringList& texts) {
    if (row < 0 || row >= count()) return;
    QStringList& cells = m_rows[row].texts;
    for (int c = 0; c < m_columns.size(); ++c) {
        const QString t = texts.value(c);
        if (c == 0 && cells[0] != t) invalidateIndex();
        cells[c] = t;
    }
    emit dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::DisplayRole});
}

QVariant ReportList::rowData(int row, int role) const {
    if (row < 0 || row >= count()) return {};
    return m_rows[row].data.value(role);
}

void ReportList::setRowData(int row, int role, const QVariant& value) {
    if (row < 0 || row >= count()) return;
    m_rows[row].data.insert(role, value);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1), {role});
}

QVariant ReportList::cellData(int row, int column, int role) const {
    if (row < 0 || row >= count()) return {};
    return m_rows[row].cells.value(quint32(column) << 16 | quint32(role & 0xffff));
}

void ReportList::setCellData(int row, int column, int role, const QVariant& value) {
    if (row < 0 || row >= count()) return;
    m_rows[row].cells.insert(quint32(column) << 16 | quint32(role & 0xffff), value);
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i, {role});
}

// ---- selection -----------------------------------------------------------------------

QList<int> ReportList::selectedRows() const {
    QList<int> rows;
    for (const QModelIndex& i : m_selection.selectedRows()) rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

int ReportList::currentRow() const {
    const QModelIndex i = m_selection.currentIndex();
    return i.isValid() ? i.row() : -1;
}

void ReportList::setCurrentRow(int row) {
    m_selection.setCurrentIndex(row < 0 ? QModelIndex() : index(row, 0), QItemSelectionModel::NoUpdate);
}

void ReportList::selectRow(int row, bool selected) {
    if (row < 0 || row >= count()) return;
    m_selection.select(index(row, 0), (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect)
                                          | QItemSelectionModel::Rows);
}

void ReportList::clearSelection() { m_selection.clearSelection(); }

// ---- sorting ---------------------------------------------------------------------------

bool ReportList::directionFlag(int column) const {
    return column >= 0 && column < int(m_flags.size()) && m_flags[column];
}

void ReportList::headerClicked(int column) {
    if (!isSortable(column)) return;
    if (m_style == SortStyle::FlagPerColumn) {
        const bool descending = m_flags[column];
        m_flags[column] = !descending;
        sortBy(column, descending);
    } else {
        const bool descending = (column == m_sortColumn) ? !m_sortDescending : false;
        sortBy(column, descending);
    }
}

void ReportList::sortBy(int column, bool descending) {
    if (!isSortable(column)) return;
    m_sortColumn = column;
    m_sortDescending = descending;
    sortNow();
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void ReportList::requestSort() {
    if (m_sortColumn < 0 || m_sortPending) return;
    m_sortPending = true;
    QTimer::singleShot(0, this, [this] {
        if (m_sortPending) sortNow();
    });
}

void ReportList::sortNow() {
    m_sortPending = false;
    if (!isSortable(m_sortColumn) || m_rows.size() < 2) return;
    const Comparator& cmp = m_compare[m_sortColumn];
    const int col = m_sortColumn;
    const bool desc = m_sortDescending;
    std::vector<int> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = cmp(m_rows[a].texts[col], m_rows[b].texts[col]);
        return desc ? c > 0 : c < 0;
    });
    if (std::is_sorted(order.begin(), order.end())) return;

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newPosition(order.size());
    for (int i = 0; i < int(order.size()); ++i) newPosition[order[i]] = i;
    std::vector<Row> sortedRows;
    sortedRows.reserve(m_rows.size());
    for (int i : order) sortedRows.push_back(std::move(m_rows[i]));
    m_rows = std::move(sortedRows);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& i : before) after << index(newPosition[i.row()], i.column());
    changePersistentIndexList(before, after);
    invalidateIndex();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    emit sorted();
}

// ---- model -----------------------------------------------------------------------------

int ReportList::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }
int ReportList::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

QVariant ReportList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count()) return {};
    const Row& r = m_rows[index.row()];
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return r.texts.value(index.column());
    if (auto it = r.cells.constFind(quint32(index.column()) << 16 | quint32(role & 0xffff)); it != r.cells.constEnd())
        return *it;
    if (role == Qt::BackgroundRole || role == RowColourRole) return r.data.value(RowColourRole);
    return r.data.value(role);
}

QVariant ReportList::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size()) return {};
    if (role == Qt::DisplayRole) return m_columns[section].caption;
    return {};
}

void ReportList::sort(int column, Qt::SortOrder order) { sortBy(column, order == Qt::DescendingOrder); }

}  // namespace torvane
