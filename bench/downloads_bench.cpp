// Cost of the file messages with many downloads listed: each message should cost about
// the same whether 500 or 5000 downloads are listed (rows are found through the list's
// index; the re-sort runs once per event-loop turn, not per message).
//
// BM_RealDownloadList is the running list as the program builds it: 5,000 downloads of
// 300 chunks applied as FileInfo through the dispatcher, then bursts of 20,000
// FileDownloaded with a sort column set. "bytes/row" is the heap the whole load takes
// (records and list rows), read from malloc's count before and after, per row:
//
//   build/bench/downloads_bench --benchmark_filter=RealDownloadList --benchmark_counters_tabular=true

#include "downloads/downloads.h"
#include "downloads/file_messages.h"
#include "fakecore/big_core.h"
#include "foundation/clock.h"
#include "foundation/prompter.h"
#include "foundation/report_list/report_list.h"
#include "foundation/wire/wire_codec.h"
#include "program/program.h"
#include "protocol/commands.h"
#include "run_benchmarks.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <vector>

using namespace torvane;

namespace {

struct QuietPrompter : Prompter {
    void message(const QString&) override {}
    bool askYesNo(const QString&) override { return false; }
    std::optional<QString> askText(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QColor> askColour(const QColor&) override { return {}; }
};
struct QuietDesktop : Desktop {
    void openUrl(const QString&) override {}
    void setClipboardText(const QString&) override {}
    QString clipboardText() const override { return {}; }
};

QByteArray fileInfo(qint32 num, quint32 downloaded, int rate, int chunks = 100) {
    WireWriter w;
    w.int16(opcode::FileInfo).int32(num).int32(1).int16(1).string("file " + QByteArray::number(num) + ".avi");
    w.raw(QByteArray(16, '\x5a')).int32(100'000'000).int32(qint32(downloaded)).int32(0).int32(0).int8(0);
    w.string(QByteArray(chunks, '0')).string(QByteArray(chunks, '\x03')).string(QByteArray::number(rate));
    w.int16(0).string("0").int8(0).string("file " + QByteArray::number(num) + ".avi");
    return w.take();
}

QByteArray fileDownloaded(qint32 num, quint32 downloaded, int rate) {
    return WireWriter().int16(opcode::FileDownloaded).int32(num).int32(qint32(downloaded))
        .string(QByteArray::number(rate)).take();
}

struct Loaded {
    QuietPrompter prompter;
    QuietDesktop desktop;
    ManualClock clock;
    QTemporaryDir dir;
    Program program{prompter, desktop, clock, dir.path()};
    explicit Loaded(int files) {
        for (int i = 0; i < files; ++i) program.dispatcher().dispatch(fileInfo(i, quint32(i) * 1000, i % 50));
        program.lists().get("dllist").sortBy(DlRate, false);
        QCoreApplication::processEvents();
    }
};

// A burst of 100 messages, then the event-loop turn that re-sorts.
void BM_FileDownloaded(benchmark::State& state) {
    Loaded loaded(int(state.range(0)));
    quint32 step = 0;
    for (auto _ : state) {
        for (int k = 0; k < 100; ++k, ++step)
            loaded.program.dispatcher().dispatch(fileDownloaded(int(step * 7919 % state.range(0)), step, int(step % 90)));
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_FileDownloaded)->Arg(500)->Arg(5000);

void BM_FileInfoRunning(benchmark::State& state) {
    Loaded loaded(int(state.range(0)));
    quint32 step = 0;
    for (auto _ : state) {
        for (int k = 0; k < 100; ++k, ++step)
            loaded.program.dispatcher().dispatch(fileInfo(int(step * 7919 % state.range(0)), step, int(step % 90)));
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_FileInfoRunning)->Arg(500)->Arg(5000);

// Decoding the big core's FileInfo records alone, without the tables: 300 chunks each,
// with their ages.
void BM_DecodeBigFileInfo(benchmark::State& state) {
    const fakecore::BigCoreShape shape;
    std::vector<QByteArray> bodies;
    for (int i = 0; i < 500; ++i) {
        QByteArray body(2, '\0');
        body[0] = char(opcode::FileInfo);
        body += fakecore::fileInfoPayload(shape, i, fakecore::fileFacts(shape, i), 0, {});
        bodies.push_back(body);
    }
    for (auto _ : state)
        for (const QByteArray& body : bodies) benchmark::DoNotOptimize(DecodeFileInfo(body));
    state.SetItemsProcessed(state.iterations() * qint64(bodies.size()));
}
BENCHMARK(BM_DecodeBigFileInfo)->Unit(benchmark::kMicrosecond);

size_t heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

constexpr int RealFiles = 5'000;
constexpr int RealChunks = 300;
constexpr int RealBurst = 20'000;

void BM_RealDownloadList(benchmark::State& state) {
    QuietPrompter prompter;
    QuietDesktop desktop;
    ManualClock clock;
    QTemporaryDir dir;
    Program program{prompter, desktop, clock, dir.path()};
    ReportList& list = program.lists().get("dllist");
    // Bodies made first, so only what the program keeps is counted.
    std::vector<QByteArray> bodies;
    bodies.reserve(RealFiles);
    for (int i = 0; i < RealFiles; ++i) bodies.push_back(fileInfo(i, quint32(i) * 1000, i % 50, RealChunks));
    QCoreApplication::processEvents();
    const size_t before = heapInUse();
    for (const QByteArray& body : bodies) program.dispatcher().dispatch(body);
    list.sortBy(DlRate, false);
    QCoreApplication::processEvents();
    const size_t after = heapInUse();
    if (list.count() != RealFiles) state.SkipWithError("the running list does not hold every download");
    bodies.clear();

    std::vector<QByteArray> burst;
    burst.reserve(RealBurst);
    quint32 step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        burst.clear();
        for (int k = 0; k < RealBurst; ++k, ++step)
            burst.push_back(fileDownloaded(int(step * 7919 % RealFiles), step, int(step % 90)));
        state.ResumeTiming();
        for (const QByteArray& body : burst) program.dispatcher().dispatch(body);
        QCoreApplication::processEvents();  // the one re-sort of the burst
    }
    state.counters["bytes/row"] = double(after - before) / RealFiles;
    state.SetItemsProcessed(state.iterations() * RealBurst);
}
BENCHMARK(BM_RealDownloadList)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return torvane::bench::RunBenchmarks<QCoreApplication>(argc, argv);
}
