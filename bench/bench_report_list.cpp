// How the running list copes with a full core: 100,000 rows, bursts of updates that each
// ask for a re-sort, header-click sorts.
//
//   build/bench/bench_report_list --benchmark_counters_tabular=true

#include "foundation/report_list/report_list.h"
#include "program/report_lists.h"
#include "run_benchmarks.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

#include <memory>

using namespace torvane;

namespace {

constexpr int Rows = 100'000;
constexpr int RateColumn = 8;

QString rateText(QRandomGenerator& rng) {
    return QString::number(rng.bounded(100000) / 100.0) + QStringLiteral(" kb/s");
}

QStringList runningRow(int num, QRandomGenerator& rng) {
    const QString size = QString::number(1 + rng.bounded(4000) / 10.0) + QStringLiteral(" MB");
    return {QString::number(num), "Donkey", QStringLiteral("file number %1.avi").arg(num), "",
            QString::number(rng.bounded(1000) / 10.0) + " %", "80 %", "0", size, rateText(rng), "3 (1)", "-"};
}

QList<QStringList> makeRows(QRandomGenerator& rng) {
    QList<QStringList> rows;
    rows.reserve(Rows);
    for (int i = 0; i < Rows; ++i) rows << runningRow(i, rng);
    return rows;
}

void fill(ReportList& list, QRandomGenerator& rng) { list.appendRowTexts(makeRows(rng)); }

// Building the running list: in one batch, or row by row as decoders add them.
void BM_Build100k(benchmark::State& state) {
    QRandomGenerator rng(1);
    const QList<QStringList> rows = makeRows(rng);
    for (auto _ : state) {
        auto lists = std::make_unique<ReportLists>();
        ReportList& list = lists->get("dllist");
        if (state.range(0)) {
            list.appendRowTexts(rows);
        } else {
            for (const QStringList& row : rows) list.addRow(row.first(), row.mid(1));
        }
        benchmark::DoNotOptimize(list.count());
        state.PauseTiming();
        lists.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_Build100k)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// A header click on 100,000 rows: column 8 (rates, built-in rule), 2 (names), 7 (sizes).
void BM_HeaderSort100k(benchmark::State& state) {
    const int column = int(state.range(0));
    ReportLists lists;
    QRandomGenerator rng(2);
    ReportList& list = lists.get("dllist");
    fill(list, rng);
    bool descending = false;
    for (auto _ : state) {
        list.sortBy(column, descending);  // each run reverses the order: every row moves
        descending = !descending;
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_HeaderSort100k)->Arg(RateColumn)->Arg(2)->Arg(7)->Unit(benchmark::kMillisecond);

// 100,000 updates: find the row by caption (last match), set its rate, ask for a re-sort.
// range(0) updates go in one event-loop turn; the list re-sorts once per turn.
void BM_Updates100k(benchmark::State& state) {
    const int perTurn = int(state.range(0));
    ReportLists lists;
    QRandomGenerator rng(3);
    ReportList& list = lists.get("dllist");
    fill(list, rng);
    list.sortBy(RateColumn, true);
    QStringList captions;
    for (int i = 0; i < Rows; ++i) captions << QString::number(rng.bounded(Rows));
    const int before = list.sortCount();
    for (auto _ : state) {
        for (int i = 0; i < Rows; ++i) {
            list.setText(list.findLastRow(captions[i]), RateColumn, rateText(rng));
            list.requestSort();
            if ((i + 1) % perTurn == 0) QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * Rows);
    state.counters["sorts"] = benchmark::Counter(double(list.sortCount() - before) / double(state.iterations()));
}
BENCHMARK(BM_Updates100k)->Arg(Rows)->Arg(1000)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    return torvane::bench::RunBenchmarks<QCoreApplication>(argc, argv);
}
