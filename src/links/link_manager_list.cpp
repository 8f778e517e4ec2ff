/*
 * Keeps links in a flat Qt list model that owns its selection, and loads and saves them through
 * the link list file. Every change to m_links is wrapped in the model's begin and end calls, which
 * is how views and m_selection stay in step with the rows. Sending and removing both start from
 * selectedRows.
 */
#include "links/link_manager_list.h"

#include "foundation/text/raw_text.h"
#include "links/link_list_file.h"
#include "protocol/commands.h"

#include <algorithm>

namespace torvane {

LinkManagerList::LinkManagerList(QObject* parent) : QAbstractListModel(parent), m_selection(this) {}

// A valid parent is an entry of this flat list, and entries have no children.
int LinkManagerList::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_links.size()); }

QVariant LinkManagerList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_links.size()) return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return DisplayText(m_links[index.row()]);
    return {};
}

bool LinkManagerList::contains(QByteArrayView link) const {
    return std::any_of(m_links.begin(), m_links.end(), [&](const QByteArray& entry) { return entry == link; });
}

// Duplicates are not checked here; a caller that wants none asks contains first, as LinkHandler
// does.
void LinkManagerList::append(const QByteArray& link) {
    const int row = int(m_links.size());
    beginInsertRows({}, row, row);
    m_links << link;
    endInsertRows();
}

void LinkManagerList::replaceAll(const QList<QByteArray>& links) {
    // A reset also clears the selection, since the old row numbers no longer mean the same links.
    beginResetModel();
    m_links = links;
    endResetModel();
}

void LinkManagerList::setSelected(int row, bool selected) {
    m_selection.select(index(row), selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

QList<int> LinkManagerList::selectedRows() const {
    QList<int> rows;
    for (const QModelIndex& i : m_selection.selectedIndexes()) rows << i.row();
    // The selection model promises no row order, while sending needs top first and removing needs
    // bottom first.
    std::sort(rows.begin(), rows.end());
    return rows;
}

QList<QByteArray> LinkManagerList::selectedLinks() const {
    QList<QByteArray> links;
    for (int row : selectedRows()) links << m_links[row];
    return links;
}

void LinkManagerList::sendSelected(Commands& commands) const {
    for (const QByteArray& link : selectedLinks()) commands.AddLink(link);
}

void LinkManagerList::removeSelected() {
    // Taken as a separate list beforehand, because each removal below also changes m_selection.
    const QList<int> rows = selectedRows();
    // Bottom first, so the rows still to go keep their numbers.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        beginRemoveRows({}, *row, *row);
        m_links.removeAt(*row);
        endRemoveRows();
    }
}

void LinkManagerList::load(const QString& path) {
    // A file that exists but is empty does replace the list, with no entries.
    if (const auto links = ReadLinkListFile(path)) replaceAll(*links);
}

bool LinkManagerList::save(const QString& path, QString* error) const { return WriteLinkListFile(path, m_links, error); }

}  // namespace torvane
