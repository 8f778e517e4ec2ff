// Drawing both rate graphs, as each sample does: full history of changing rates.
#include "supervisor/rate_graphs.h"
#include "run_benchmarks.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cmath>

using namespace torvane;

static void BM_DrawRateGraphs(benchmark::State& state) {
    RateHistory history;
    // The first rate swings between 20,000 and 140,000 and the second between 11,000 and 29,000,
    // so neither goes negative; i = 0 gives 80,000 and 29,000.
    for (int i = 0; i < RateHistory::Length; ++i)
        history.sample(i + 1, 1, qint32(80'000 + 60'000 * std::sin(i / 7.0)), qint32(20'000 + 9'000 * std::cos(i / 4.0)));
    RateGraphStyle style{QColor(52, 0, 88), QColor(174, 157, 187), Qt::red, Qt::green, 100, 25, 10, QFont()};
    style.font.setPixelSize(11);
    style.font.setStyleStrategy(QFont::NoAntialias);
    QImage dl, ul;
    for (auto _ : state) {
        DrawRateGraphs(history, style, dl, ul);
        // constBits() does not detach the image, where bits() could add a deep copy to the
        // measured time.
        benchmark::DoNotOptimize(dl.constBits());
    }
}
BENCHMARK(BM_DrawRateGraphs)->Unit(benchmark::kMicrosecond);

// Fonts need a QGuiApplication, so a plain QCoreApplication would not do here.
int main(int argc, char** argv) {
    return torvane::bench::RunBenchmarks<QGuiApplication>(argc, argv);
}
