#pragma once
// The link manager's list (ed2klinks): links kept for later, in the order they came,
// several selectable at once. The window only shows this model and its selection.

#include <QAbstractListModel>
#include <QByteArray>
#include <QItemSelectionModel>
#include <QList>

namespace torvane {

class Commands;

class LinkManagerList : public QAbstractListModel {
    Q_OBJECT
public:
    explicit LinkManagerList(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const QList<QByteArray>& links() const { return m_links; }
    // Byte for byte: links that differ only in letter case are different links.
    bool contains(QByteArrayView link) const;
    void append(const QByteArray& link);
    void replaceAll(const QList<QByteArray>& links);

    QItemSelectionModel* selectionModel() { return &m_selection; }
    void setSelected(int row, bool selected);
    // The popup's two items are enabled only while this holds.
    bool hasSelection() const { return m_selection.hasSelection(); }
    // The selected links, first to last.
    QList<QByteArray> selectedLinks() const;
    // "Send selected link to core": every selected link goes to the core, top first; the
    // entries stay in the list and stay selected.
    void sendSelected(Commands& commands) const;
    // "Remove selected link from list".
    void removeSelected();

    // Start-up: a missing file leaves the list as it is. Shut-down: the file is replaced
    // whole; false (with the reason) when it cannot be written.
    void load(const QString& path);
    bool save(const QString& path, QString* error = nullptr) const;

private:
    QList<int> selectedRows() const;
    QList<QByteArray> m_links;
    QItemSelectionModel m_selection;
};

}  // namespace torvane
