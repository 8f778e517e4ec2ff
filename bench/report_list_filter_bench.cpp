// The quick filter on a big list: the running downloads list as the program builds it,
// 50,000 downloads applied as FileInfo through the dispatcher and sorted by rate, every
// cell formatted by the downloads' own row source while the filter reads it.
//
//   cmake --build build --target report_list_filter_bench && build/bench/report_list_filter_bench
//
// BM_FilterFresh: one filter text after another that share nothing, so each reads every row
//   (the words of the downloads' names, a number, and one that matches no row and so reads
//   every cell of every row).
// BM_FilterTyping: a name typed one letter at a time from an empty box, then cleared: each
//   letter after the first only reads the rows still shown.
// BM_SortFiltered: two sorts by file name (ascending, descending) of the list filtered to
//   "mkv" (/1) against the same sorts of the whole list (/0): what the filter adds.
// "shown" is the number of rows left shown by the last filter. Times are of one filter
// (or one typed name, or two sorts); with other programs on the machine read the CPU column.

#include "downloads/downloads.h"
#include "downloads/file_bodies.h"
#include "foundation/clock.h"
#include "foundation/report_list/report_list.h"
#include "program/program.h"
#include "support/scripted_prompter.h"
#include "run_benchmarks.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

using namespace torvane;

namespace {

constexpr int Downloads = 50'000;

struct Loaded {
    test::ScriptedPrompter prompter;
    test::RecordingDesktop desktop;
    ManualClock clock;
    QTemporaryDir dir;
    Program program{prompter, desktop, clock, dir.path()};
    ReportList& list = program.lists().get("dllist");

    Loaded() {
        static const QList<QByteArray> titles = {"ubuntu-24.04-desktop-amd64.iso", "Big Buck Bunny 1080p.mkv",
                                                 "Sintel.2010.720p.mkv", "debian-12.5.0-amd64-netinst.iso",
                                                 "Tears of Steel 4k.mov", "Elephants Dream.avi",
                                                 "freedesktop sounds.tar.gz"};
        for (int i = 0; i < Downloads; ++i) {
            test::FileInfoBody b;
            b.num = i + 1;
            b.name = titles[i % titles.size()] + " part " + QByteArray::number(i);
            b.names = {b.name};
            b.size = 9'728'000u * quint32(1 + i % 40);
            b.downloaded = b.size / 100 * quint32(i % 100);
            b.chunks = QByteArray(1 + i % 40, '0');
            b.availability = QByteArray(1 + i % 40, '\x02');
            b.rate = QByteArray::number(i % 7 ? 1500 + i % 9000 : 0);
            program.dispatcher().dispatch(test::withOpcode(opcode::FileInfo, b.payload()));
        }
        list.sortBy(DlRate, true);
        QCoreApplication::processEvents();
    }
};

Loaded& loaded() {
    static Loaded* one = new Loaded;  // built once for all benchmarks, kept to the end
    return *one;
}

bool checkLoaded(benchmark::State& state) {
    if (loaded().list.count() == Downloads) return true;
    state.SkipWithError("the running list does not hold every download");
    return false;
}

void BM_FilterFresh(benchmark::State& state) {
    if (!checkLoaded(state)) return;
    ReportList& list = loaded().list;
    const QStringList texts = {"bunny", "NETINST", "4242", "no such download"};
    const QString text = texts[state.range(0)];
    for (auto _ : state) {
        list.setFilter(text);
        state.PauseTiming();
        state.counters["shown"] = list.rowCount();
        list.setFilter(QString());
        state.ResumeTiming();
    }
    state.SetLabel(text.toStdString());
}
BENCHMARK(BM_FilterFresh)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_FilterTyping(benchmark::State& state) {
    if (!checkLoaded(state)) return;
    ReportList& list = loaded().list;
    const QString typed = QStringLiteral("sintel.2010");
    for (auto _ : state) {
        for (int n = 1; n <= typed.size(); ++n) list.setFilter(typed.left(n));
        state.counters["shown"] = list.rowCount();
        list.setFilter(QString());
    }
    state.counters["letters"] = typed.size();
}
BENCHMARK(BM_FilterTyping)->Unit(benchmark::kMillisecond);

void BM_SortFiltered(benchmark::State& state) {
    if (!checkLoaded(state)) return;
    ReportList& list = loaded().list;
    list.setFilter(state.range(0) ? QStringLiteral("mkv") : QString());
    for (auto _ : state) {
        list.sortBy(DlFilename, false);
        list.sortBy(DlFilename, true);
    }
    state.counters["shown"] = list.rowCount();
    list.setFilter(QString());
}
BENCHMARK(BM_SortFiltered)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return torvane::bench::RunBenchmarks<QCoreApplication>(argc, argv);
}
