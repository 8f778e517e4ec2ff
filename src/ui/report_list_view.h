#pragma once
// A QTreeView that shows one ReportList: column captions and widths from the list (a
// width of -1 fills the rest), header clicks handed to the list's own sort rules,
// whole-row selection shared with the list's selection model, uniform row heights.

#include <QTreeView>

class QMenu;

namespace torvane {

class ReportList;

class ReportListView : public QTreeView {
    Q_OBJECT
public:
    explicit ReportListView(ReportList& list, QWidget* parent = nullptr);

    ReportList& list() const { return m_list; }
    void setGridLines(bool on);
    // Opens `menu` on a right click in the rows.
    void setPopupMenu(QMenu* menu);
    bool gridLines() const { return m_grid; }
    // Widens the column, never narrows it, so `sample` fits in this view's font: the
    // widths of the lists were chosen for a smaller font than desktops use today.
    void fitColumnTo(int column, const QString& sample);

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void applyColumnWidths();
    void onHeaderClicked(int section);

    ReportList& m_list;
    bool m_grid = false;
};

}  // namespace torvane
