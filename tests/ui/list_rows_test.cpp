#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QStyle>

#include "foundation/report_list/report_list.h"
#include "ui/list_row_delegate.h"
#include "ui/report_list_view.h"

using namespace torvane;

namespace {

// How many pixels of the cell are clearly darker than the grid lines: the ink
// of its text (dark text on a light base, as the lists draw by default).
int inkIn(const QImage& picture, const QRect& cell, QColor grid) {
    int ink = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            if (picture.pixelColor(x, y).lightness() < grid.lightness() - 40) ++ink;
    return ink;
}

}  // namespace

// A name made of underscores only must show: in rows as tall as the text's line
// the underscore lies on the row's last pixel line, where the grid line is
// drawn, and "anna_k" read as "anna k".
TEST(ListRows, UnderscoresShowInEveryFontSizeWithAndWithoutGridLines) {
    for (const bool grid : {false, true})
        for (const int pixels : {10, 11, 12, 13, 15, 17, 20}) {
            SCOPED_TRACE(QStringLiteral("%1 px, grid lines %2").arg(pixels).arg(grid).toStdString());
            ReportList list(QStringLiteral("names"), QList<ReportList::Column>{{"Name", 200}});
            list.appendRowTexts({{QStringLiteral("________")}, {QStringLiteral("________")}});
            ReportListView view(list);
            QFont font = QApplication::font();
            font.setPixelSize(pixels);
            view.setFont(font);
            view.setGridLines(grid);
            view.resize(260, 120);
            view.show();

            EXPECT_GE(view.visualRect(list.index(0, 0)).height(), ListRowDelegate::rowHeight(font));
            const QImage picture = view.viewport()->grab().toImage();
            // The second row: the first may carry the current-item frame.
            const QRect cell = view.visualRect(list.index(1, 0));
            EXPECT_GT(inkIn(picture, cell, view.palette().color(QPalette::Mid)), 20);
        }
}

// A text wider than its cell is drawn elided, as the style elides it: the cell looks just
// like one holding the elided text.
TEST(ListRows, TextsWiderThanTheirCellAreElided) {
    const QString longText = QStringLiteral("a name far too long for the narrow column it is shown in.avi");
    ReportList list(QStringLiteral("names"), QList<ReportList::Column>{{"Name", 120}});
    ReportListView view(list);
    view.resize(200, 200);
    view.show();
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    const QFontMetrics metrics(view.font());
    const QString elided = metrics.elidedText(longText, Qt::ElideRight, view.columnWidth(0) - 2 * margin);
    ASSERT_NE(elided, longText);
    // Row 0 may carry the current-item frame; the rows compared come after it.
    list.appendRowTexts({{QStringLiteral("x")}, {longText}, {elided}});
    const QImage picture = view.viewport()->grab().toImage();
    const auto cell = [&](int row) { return picture.copy(view.visualRect(list.index(row, 0))); };
    EXPECT_EQ(cell(1), cell(2));
    EXPECT_GT(inkIn(picture, view.visualRect(list.index(2, 0)), view.palette().color(QPalette::Mid)), 20);
}
