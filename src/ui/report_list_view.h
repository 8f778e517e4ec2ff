#pragma once
// A QTreeView that shows one ReportList: column captions and widths from the list (the
// name column, width -1, takes the free width), header clicks handed to the list's own
// sort rules, whole-row selection shared with the list's selection model, uniform row
// heights, and a quick filter bar above the header (Ctrl+F opens it, Escape closes it).

#include <QTimer>
#include <QTreeView>

class QLineEdit;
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

    // The name column that takes the width the other columns leave, never less than
    // minimumFillWidth (a horizontal scroll bar comes instead); -1 if none.
    int fillColumn() const { return m_fill; }
    int minimumFillWidth() const;

    // Quick filter: the bar shows and takes the keyboard; what is typed filters the list
    // once typing pauses for FilterDelayMs. Closing clears the filter, hides the bar and
    // gives the keyboard back to the rows.
    static constexpr int FilterDelayMs = 200;
    void openFilter();
    void closeFilter();
    QLineEdit* filterBar() const { return m_filterBar; }
    const QTimer& filterDelay() const { return m_filterDelay; }

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void applyColumnWidths();
    void onHeaderClicked(int section);
    void fitFillColumn();
    void applyFilter();

    ReportList& m_list;
    bool m_grid = false;
    int m_fill = -1;
    bool m_fitting = false;
    bool m_placing = false;
    QLineEdit* m_filterBar = nullptr;
    QTimer m_filterDelay;
    quint64 m_focusedAt = 0;  // when the rows last took the keyboard (a running count)
    friend ReportListView* QuickFilterTarget(QWidget* window);
};

// The list Ctrl+F filters in `window`: the one holding the keyboard, else the shown one
// that held it last, else the biggest one shown; null when none is shown.
ReportListView* QuickFilterTarget(QWidget* window);
// Ctrl+F anywhere in `window` opens the filter bar of QuickFilterTarget(window).
void addQuickFilterShortcut(QWidget* window);

}  // namespace torvane
