// Packets per second through the receive side for a burst of a million small packets:
// cutting alone, cutting plus dispatch to a decoder that reads its fields, and the whole
// way from a simulated core over loopback TCP through the connection's pump.

#include "fakecore/fake_core.h"
#include "settings/settings.h"
#include "foundation/clock.h"
#include "foundation/prompter.h"
#include "foundation/wire/wire_codec.h"
#include "program/program.h"
#include "protocol/receiver.h"
#include "support/scripted_prompter.h"
#include "socket_reads.h"
#include "run_benchmarks.h"

#include <QGuiApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace torvane;

namespace {

constexpr int Packets = 1'000'000;
constexpr quint16 Op = 46;  // FileDownloaded-sized: file number, bytes done, rate

const QByteArray& greeting() {
    static const QByteArray g = fakecore::coreProtocolShort(11);
    return g;
}

const QByteArray& burst() {
    static const QByteArray b = [] {
        QByteArray out;
        const QByteArray one = FramePacket(Op, WireWriter().int32(12).int64(123456789).int32(4096).bytes());
        out.reserve(one.size() * Packets);
        for (int i = 0; i < Packets; ++i) out += one;
        return out;
    }();
    return b;
}

// Feeds the burst in 64 KiB reads, as a socket would hand it over.
void feed(Receiver& r, const Dispatcher& d) { bench::FeedInReads(r, d, greeting(), burst()); }

void BM_CuttingAlone(benchmark::State& state) {
    Dispatcher none;  // every packet is cut and dropped: no decoder owns its opcode
    none.add(0, [](QByteArrayView) {});
    Receiver r;
    for (auto _ : state) feed(r, none);
    state.SetItemsProcessed(state.iterations() * Packets);
    state.SetBytesProcessed(state.iterations() * burst().size());
}
BENCHMARK(BM_CuttingAlone)->Unit(benchmark::kMillisecond);

void BM_CuttingAndDispatch(benchmark::State& state) {
    Dispatcher d;
    d.add(0, [](QByteArrayView) {});
    qint64 sum = 0;
    d.add(Op, [&sum](QByteArrayView body) {
        WireReader in(body, 2);
        sum += in.int32() + in.int64() + in.int32();
    });
    Receiver r;
    for (auto _ : state) feed(r, d);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * Packets);
    state.SetBytesProcessed(state.iterations() * burst().size());
}
BENCHMARK(BM_CuttingAndDispatch)->Unit(benchmark::kMillisecond);


// The whole way: simulated core -> loopback -> socket -> pump (8 ms slices) -> decoder.
void BM_OverLoopback(benchmark::State& state) {
    test::ScriptedPrompter prompter;
    test::RecordingDesktop desktop;
    Clock clock;
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        fakecore::FakeCore core;
        core.listen();
        Program program(prompter, desktop, clock, dir.path());
        program.settings().set(S::host, "127.0.0.1");
        program.settings().set(S::port, QString::number(core.port()));
        int seen = 0;
        program.dispatcher().add(Op, [&seen](QByteArrayView) { ++seen; });
        program.connection().connectToCore();
        while (core.receivedWith(5).isEmpty()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        state.ResumeTiming();
        core.sendRaw(burst());
        while (seen < Packets) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        state.PauseTiming();
        program.connection().setShuttingDown();
        program.connection().disconnectFromCore();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Packets);
}
// Wall-clock time: the socket, the kernel and the simulated core take part.
BENCHMARK(BM_OverLoopback)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return torvane::bench::RunBenchmarks<QGuiApplication>(argc, argv);
}
