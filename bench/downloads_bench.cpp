// Cost of the file messages with many downloads listed: each message should cost about
// the same whether 500 or 5000 downloads are listed (rows are found through the list's
// caption index; the re-sort runs once per event-loop turn, not per message).

#include "downloads/downloads.h"
#include "foundation/clock.h"
#include "foundation/prompter.h"
#include "foundation/wire/wire_codec.h"
#include "program/program.h"
#include "protocol/commands.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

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

QByteArray fileInfo(qint32 num, quint32 downloaded, int rate) {
    WireWriter w;
    w.int16(opcode::FileInfo).int32(num).int32(1).int16(1).string("file " + QByteArray::number(num) + ".avi");
    w.raw(QByteArray(16, '\x5a')).int32(100'000'000).int32(qint32(downloaded)).int32(0).int32(0).int8(0);
    w.string(QByteArray(100, '0')).string(QByteArray(100, '\x03')).string(QByteArray::number(rate));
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

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
