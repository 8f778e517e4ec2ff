// What a row of a big list costs in memory and in a burst of updates, with its texts
// stored (text rows, formatted when the row arrives) against rows that refer to records
// and format their cells only when asked (record rows).
//
//   build/bench/report_list_rows_bench --benchmark_counters_tabular=true
//
// Servers: 50,000 rows of 8 columns sorted by users; clients: 100,000 rows of 3 columns
// sorted by state. "bytes/row" is the heap the list and, for record rows, the records
// take, read from malloc's own count before and after building; "list only" leaves the
// records out.

#include "foundation/report_list/report_list.h"
#include "foundation/report_list/sort_rules.h"
#include "run_benchmarks.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>
#include <QModelIndex>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>
#include <vector>

using namespace torvane;

namespace {

constexpr int Servers = 50'000;
constexpr int Clients = 100'000;
constexpr int Burst = 20'000;

size_t heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// ---- the two kinds of records, as a subsystem would keep them --------------------------

struct Server {
    qint32 num = 0;
    quint32 ip = 0;
    quint16 port = 0;
    quint8 flag = 0;
    quint8 network = 0;
    quint8 state = 0;
    qint32 users = 0;
    qint32 files = 0;
    qint32 score = 0;
    QByteArray name;
    QByteArray description;
};

struct Client {
    qint32 num = 0;
    quint8 state = 0;
    QByteArray name;
};

const char* const ServerStates[] = {"Disconnected", "Connecting", "Connected", "Blacklisted"};
const char* const ClientStates[] = {"Connected", "Queued", "Uploading", "Downloading", "Asking"};
const char* const Flags[] = {"", "DE", "FR", "US", "BR", "CN"};
const char* const Networks[] = {"eD2K", "Overnet", "Kad"};

QString serverCell(const Server& s, int column) {
    switch (column) {
    case 0: return QString::number(s.num);
    case 1: return QString::fromLatin1(Flags[s.flag]);
    case 2: return QString::fromLatin1(Networks[s.network]);
    case 3:
        return QStringLiteral("%1.%2.%3.%4:%5")
            .arg(s.ip >> 24)
            .arg((s.ip >> 16) & 0xff)
            .arg((s.ip >> 8) & 0xff)
            .arg(s.ip & 0xff)
            .arg(s.port);
    case 4: return QString::fromLatin1(ServerStates[s.state]);
    case 5: return QString::number(s.users);
    case 6: return QString::number(s.files);
    case 7:
        return QString::fromUtf8(s.name) + QLatin1Char('[') + QString::fromUtf8(s.description)
               + QStringLiteral(" - Score: ") + QString::number(s.score) + QLatin1Char(']');
    }
    return {};
}

QString clientCell(const Client& c, int column) {
    switch (column) {
    case 0: return QString::number(c.num);
    case 1: return QString::fromUtf8(c.name);
    case 2: return QString::fromLatin1(ClientStates[c.state]);
    }
    return {};
}

Server makeServer(int i, QRandomGenerator& rng) {
    Server s;
    s.num = i;
    s.ip = rng.generate();
    s.port = quint16(4000 + rng.bounded(1000));
    s.flag = quint8(rng.bounded(6));
    s.network = quint8(rng.bounded(3));
    s.state = quint8(rng.bounded(4));
    s.users = rng.bounded(200'000);
    s.files = rng.bounded(20'000'000);
    s.score = rng.bounded(1000);
    s.name = "Server " + QByteArray::number(i) + " of the big net";
    s.description = "a well kept server #" + QByteArray::number(rng.bounded(100000));
    return s;
}

Client makeClient(int i, QRandomGenerator& rng) {
    Client c;
    c.num = i;
    c.state = quint8(rng.bounded(5));
    c.name = "http://emule-project.net user " + QByteArray::number(rng.bounded(1'000'000));
    return c;
}

void detach(Server& s) {
    s.name = QByteArray(s.name.constData(), s.name.size());
    s.description = QByteArray(s.description.constData(), s.description.size());
}
void detach(Client& c) { c.name = QByteArray(c.name.constData(), c.name.size()); }

// What the benches need to know about one kind of record.
struct ServerKind {
    using Record = Server;
    static constexpr int Rows = Servers;
    static constexpr int SortColumn = 5;  // users
    static QList<ReportList::Column> columns() {
        return {{"ID", 40}, {"", 19}, {"Network", 16}, {"Address", 120},
                {"State", 80}, {"Users", 50}, {"Files", 50}, {"Info", 300}};
    }
    static SortRule rule(int) { return SortRule::BuiltIn; }
    static Server make(int i, QRandomGenerator& rng) { return makeServer(i, rng); }
    static QString cell(const Server& s, int column) { return serverCell(s, column); }
    static void update(Server& s, QRandomGenerator& rng) { s.users = rng.bounded(200'000); }
};

struct ClientKind {
    using Record = Client;
    static constexpr int Rows = Clients;
    static constexpr int SortColumn = 2;  // state
    static QList<ReportList::Column> columns() { return {{"", 1}, {"User", 200}, {"State", 100}}; }
    static SortRule rule(int column) { return column == 0 ? SortRule::Size : SortRule::Text; }
    static Client make(int i, QRandomGenerator& rng) { return makeClient(i, rng); }
    static QString cell(const Client& c, int column) { return clientCell(c, column); }
    static void update(Client& c, QRandomGenerator& rng) { c.state = quint8(rng.bounded(5)); }
};

template <typename Kind>
std::unique_ptr<ReportList> makeList() {
    const QList<ReportList::Column> columns = Kind::columns();
    auto list = std::make_unique<ReportList>(QStringLiteral("bench"), columns);
    for (int c = 0; c < columns.size(); ++c) list->setColumnOrder(c, cellOrderFor(Kind::rule(c)));
    list->setSortStyle(ReportList::SortStyle::Toggle);
    return list;
}

// The records in arrival order with an index by number, and the row source over them.
template <typename Kind>
class RecordTable : public ReportRowSource {
public:
    std::vector<typename Kind::Record> records;
    QHash<qint32, int> byNum;

    QString cellText(qint64 id, int column) const override {
        return Kind::cell(records[byNum.value(qint32(id))], column);
    }
};

// Today's way: every cell formatted when the row arrives and stored in the list.
template <typename Kind>
struct TextRows {
    std::vector<typename Kind::Record> input;  // what the decoder read; not kept by the list
    std::unique_ptr<ReportList> list;

    void buildRecords() {}
    void buildList() {
        list = makeList<Kind>();
        QList<QStringList> rows;
        rows.reserve(input.size());
        for (const auto& r : input) {
            QStringList texts;
            for (int c = 0; c < list->columnCount(); ++c) texts << Kind::cell(r, c);
            rows << texts;
        }
        list->appendRowTexts(rows);
    }
    void change(int i, QRandomGenerator& rng) {
        auto& r = input[i];  // the decoder's fresh copy of the record
        Kind::update(r, rng);
        list->setText(list->findLastRow(QString::number(r.num)), Kind::SortColumn, Kind::cell(r, Kind::SortColumn));
    }
};

// Rows that refer to records kept by their owner.
template <typename Kind>
struct RecordRows {
    std::vector<typename Kind::Record> input;
    std::unique_ptr<RecordTable<Kind>> table;
    std::unique_ptr<ReportList> list;

    void buildRecords() {
        table = std::make_unique<RecordTable<Kind>>();
        table->records.reserve(input.size());
        table->byNum.reserve(input.size());
        for (const auto& r : input) {
            table->byNum.insert(r.num, int(table->records.size()));
            table->records.push_back(r);
            detach(table->records.back());  // the table holds its own bytes, counted with the list
        }
    }
    void buildList() {
        list = makeList<Kind>();
        list->setRowSource(table.get());
        QList<qint64> ids;
        ids.reserve(table->records.size());
        for (const auto& r : table->records) ids << r.num;
        list->addRecordRows(ids);
    }
    void change(int i, QRandomGenerator& rng) {
        auto& r = table->records[table->byNum.value(input[i].num)];
        Kind::update(r, rng);
        list->recordChanged(r.num, Kind::SortColumn);
    }
};

template <typename Rows>
Rows prepared(int count, auto make) {
    Rows rows;
    QRandomGenerator rng(42);
    rows.input.reserve(count);
    for (int i = 0; i < count; ++i) rows.input.push_back(make(i, rng));
    return rows;
}

template <typename Kind, template <typename> class Rows>
Rows<Kind> preparedRows() {
    return prepared<Rows<Kind>>(Kind::Rows, Kind::make);
}

template <typename Kind, template <typename> class Rows>
Rows<Kind> builtRows() {
    Rows<Kind> rows = preparedRows<Kind, Rows>();
    rows.buildRecords();
    rows.buildList();
    return rows;
}

// Builds the list and reads the heap it took: unsorted, and once sorted (rows then keep
// the sort key of their sort column).
template <typename Kind, template <typename> class Rows>
void BM_Build(benchmark::State& state) {
    double perRow = 0, perRowSorted = 0, listPerRow = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Rows<Kind> rows = preparedRows<Kind, Rows>();
        malloc_trim(0);
        const size_t before = heapInUse();
        state.ResumeTiming();
        rows.buildRecords();
        state.PauseTiming();
        const size_t records = heapInUse();
        state.ResumeTiming();
        rows.buildList();
        state.PauseTiming();
        const size_t built = heapInUse();
        rows.list->sortBy(Kind::SortColumn, false);
        const size_t sorted = heapInUse();
        perRow = double(built - before) / Kind::Rows;
        perRowSorted = double(sorted - before) / Kind::Rows;
        listPerRow = double(built - records) / Kind::Rows;
        state.ResumeTiming();
    }
    state.counters["bytes/row"] = perRow;
    state.counters["bytes/row sorted"] = perRowSorted;
    state.counters["list only"] = listPerRow;
    state.SetItemsProcessed(state.iterations() * Kind::Rows);
}

// Burst updates to random rows' sort column, each asking for a re-sort; then the one
// re-sort of the event-loop turn.
template <typename Kind, template <typename> class Rows>
void BM_Burst(benchmark::State& state) {
    Rows<Kind> rows = builtRows<Kind, Rows>();
    rows.list->sortBy(Kind::SortColumn, true);
    QRandomGenerator rng(7);
    std::vector<int> targets(Burst);
    for (int& t : targets) t = rng.bounded(Kind::Rows);
    const int before = rows.list->sortCount();
    for (auto _ : state) {
        for (int t : targets) {
            rows.change(t, rng);
            rows.list->requestSort();
        }
        rows.list->sortNow();
    }
    state.counters["sorts"] = double(rows.list->sortCount() - before) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * Burst);
}

// A header click: every row's key made again, every row moved (the direction flips).
template <typename Kind, template <typename> class Rows>
void BM_HeaderSort(benchmark::State& state) {
    Rows<Kind> rows = builtRows<Kind, Rows>();
    bool descending = false;
    for (auto _ : state) {
        rows.list->sortBy(Kind::SortColumn, descending);
        descending = !descending;
    }
    state.SetItemsProcessed(state.iterations() * Kind::Rows);
}

// What a view reads to paint one screenful: 40 rows, every column, text and colour.
template <typename Kind, template <typename> class Rows>
void BM_PaintPage(benchmark::State& state) {
    Rows<Kind> rows = builtRows<Kind, Rows>();
    int top = 0;
    for (auto _ : state) {
        for (int r = top; r < top + 40; ++r) {
            for (int c = 0; c < rows.list->columnCount(); ++c) {
                const QModelIndex i = rows.list->index(r, c);
                benchmark::DoNotOptimize(rows.list->data(i, Qt::DisplayRole));
                benchmark::DoNotOptimize(rows.list->data(i, Qt::BackgroundRole));
            }
        }
        top = (top + 40) % (Kind::Rows - 40);
    }
    state.SetItemsProcessed(state.iterations() * 40);
}

BENCHMARK(BM_Build<ServerKind, TextRows>)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Build<ServerKind, RecordRows>)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Build<ClientKind, TextRows>)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Build<ClientKind, RecordRows>)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Burst<ServerKind, TextRows>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Burst<ServerKind, RecordRows>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Burst<ClientKind, TextRows>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Burst<ClientKind, RecordRows>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeaderSort<ServerKind, TextRows>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeaderSort<ServerKind, RecordRows>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeaderSort<ClientKind, TextRows>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeaderSort<ClientKind, RecordRows>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintPage<ServerKind, TextRows>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintPage<ServerKind, RecordRows>)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    return torvane::bench::RunBenchmarks<QCoreApplication>(argc, argv);
}
