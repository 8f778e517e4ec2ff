// 20,000 search results as the core sends them (a ResultInfo, then a SearchResult for
// each) applied to the searches and the result list, then the tab switched to the
// search that claimed them; against cutting the same bytes with no decoder at all.
// Also the memory one result costs in the table and the list.

#include "foundation/report_list/report_list.h"
#include "foundation/wire/wire_codec.h"
#include "protocol/commands.h"
#include "protocol/core_sender.h"
#include "protocol/dispatcher.h"
#include "protocol/receiver.h"
#include "fakecore/fake_core.h"
#include "search/result_list.h"
#include "search/searches.h"
#include "servers/network_table.h"
#include "settings/settings.h"
#include "socket_reads.h"
#include "run_benchmarks.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <malloc.h>

using namespace torvane;

namespace {

constexpr int Results = 20'000;

class NullSender : public CoreSender {
public:
    bool isConnected() const override { return true; }
    void sendToCore(quint16, QByteArrayView) override {}
};

// Results of search 2, each described and then claimed, with names, a hash and tags
// of the sizes real cores send.
const QByteArray& burst() {
    static const QByteArray b = [] {
        QByteArray out;
        for (int i = 0; i < Results; ++i) {
            const QByteArray name = "Some.Release.Name." + QByteArray::number(i) + ".1080p.x264-GROUP.mkv";
            WireWriter info;
            info.int32(1000 + i).int32(1).stringList({name}).raw(QByteArray(16, char(i))).int32(700'000'000 + i);
            info.string("mkv").string("Video").int16(2);
            info.string("availability").int8(0).int32(i % 50);
            info.string("codec").int8(2).string("h264");
            out += FramePacket(opcode::ResultInfo, info.take());
            out += FramePacket(opcode::SearchResult, WireWriter().int32(2).int32(1000 + i).take());
        }
        return out;
    }();
    return b;
}

void feed(Receiver& r, const Dispatcher& d) {
    static const QByteArray greeting = fakecore::coreProtocolShort(11);
    bench::FeedInReads(r, d, greeting, burst());
}

void BM_CuttingAlone(benchmark::State& state) {
    Dispatcher none;
    none.add(0, [](QByteArrayView) {});
    Receiver r;
    for (auto _ : state) feed(r, none);
    state.SetItemsProcessed(state.iterations() * Results);
    state.SetBytesProcessed(state.iterations() * burst().size());
}
BENCHMARK(BM_CuttingAlone)->Unit(benchmark::kMillisecond);

struct SearchRig {
    NullSender sender;
    Commands commands{sender};
    Settings settings;
    NetworkTable networks;
    Searches searches{commands};
    ResultList list{searches, networks, settings};
    Dispatcher dispatcher;
    SearchRig() {
        dispatcher.add(0, [](QByteArrayView) {});
        searches.addDecoders(dispatcher);
    }
    // Two searches, the first selected: the results of the second arrive unseen.
    void begin() {
        searches.connected();
        SearchInput in;
        in.keywords = QStringLiteral("first");
        searches.start(in);
        in.keywords = QStringLiteral("release");
        searches.start(in);
    }
};

// Applying the burst and then showing the search that claimed it.
void BM_ApplyAndSwitchTab(benchmark::State& state) {
    SearchRig rig;
    Receiver r;
    for (auto _ : state) {
        state.PauseTiming();
        rig.begin();  // forgetting the last round's results is not part of the measure
        state.ResumeTiming();
        feed(r, rig.dispatcher);
        rig.searches.select(2);
        if (rig.list.searchresult().count() != Results) state.SkipWithError("rows missing");
    }
    state.SetItemsProcessed(state.iterations() * Results);
    state.SetBytesProcessed(state.iterations() * burst().size());
}
BENCHMARK(BM_ApplyAndSwitchTab)->Unit(benchmark::kMillisecond);

// The same without the switch: what the decoders and the table cost alone.
void BM_ApplyOnly(benchmark::State& state) {
    SearchRig rig;
    Receiver r;
    for (auto _ : state) {
        state.PauseTiming();
        rig.begin();
        state.ResumeTiming();
        feed(r, rig.dispatcher);
    }
    state.SetItemsProcessed(state.iterations() * Results);
}
BENCHMARK(BM_ApplyOnly)->Unit(benchmark::kMillisecond);

// Heap bytes per result: the table records after the burst, then the list rows too.
void BM_MemoryPerResult(benchmark::State& state) {
    for (auto _ : state) {
        SearchRig rig;
        Receiver r;
        rig.begin();
        const size_t before = mallinfo2().uordblks;
        feed(r, rig.dispatcher);
        const size_t table = mallinfo2().uordblks;
        rig.searches.select(2);
        const size_t shown = mallinfo2().uordblks;
        state.counters["table_bytes_per_result"] = double(table - before) / Results;
        state.counters["list_bytes_per_row"] = double(shown - table) / Results;
    }
}
BENCHMARK(BM_MemoryPerResult)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    return torvane::bench::RunBenchmarks<QGuiApplication>(argc, argv);
}
