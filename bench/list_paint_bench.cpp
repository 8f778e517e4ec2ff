// One repaint of a list page, as the Servers view shows a login's servers: a 920 x 570
// viewport of nine text columns. "NewTexts" paints rows whose texts the view has not drawn
// before (every cell laid out afresh, as when a burst's rows scroll into view); "SameTexts"
// repaints the page as it stands (every cell from the cache of laid-out texts).
#include "run_benchmarks.h"

#include "foundation/report_list/report_list.h"
#include "ui/list_row_delegate.h"
#include "ui/report_list_view.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

using namespace torvane;

namespace {

constexpr int Columns = 9;
constexpr int Rows = 30;

QList<ReportList::Column> columns() {
    QList<ReportList::Column> out;
    for (int c = 0; c < Columns; ++c) out.append({QStringLiteral("Column %1").arg(c), c == 1 ? 220 : 80});
    return out;
}

// Texts of the widths the Servers view shows: addresses, names, counts, descriptions.
QList<QStringList> page(int round) {
    QList<QStringList> rows;
    for (int r = 0; r < Rows; ++r) {
        const int n = round * Rows + r;
        rows.append({QStringLiteral("10.%1.%2.%3").arg(n % 250).arg(n / 250 % 250).arg(n % 7),
                     QStringLiteral("eMule server number %1 of the big list").arg(n), QString::number(n * 37 % 90000),
                     QString::number(n * 13 % 5000), QStringLiteral("DE"), QString::number(4661 + n % 9),
                     QStringLiteral("Connected"), QString::number(n % 100), QStringLiteral("desc %1 - Score: 3").arg(n)});
    }
    return rows;
}

void paintPage(benchmark::State& state, bool newTexts) {
    ReportList list(QStringLiteral("servers"), columns());
    ReportListView view(list);
    view.resize(920, 600);
    view.show();
    QImage target(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    int round = 0;
    list.appendRowTexts(page(round));
    view.viewport()->render(&target);
    for (auto _ : state) {
        if (newTexts) {
            state.PauseTiming();
            list.clear();
            list.appendRowTexts(page(++round));
            state.ResumeTiming();
        }
        view.viewport()->render(&target);
    }
    state.SetItemsProcessed(state.iterations() * Rows * Columns);
}

void BM_PaintNewTexts(benchmark::State& state) { paintPage(state, true); }
void BM_PaintSameTexts(benchmark::State& state) { paintPage(state, false); }

}  // namespace

BENCHMARK(BM_PaintNewTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintSameTexts)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return torvane::bench::RunBenchmarks<QApplication>(argc, argv); }
