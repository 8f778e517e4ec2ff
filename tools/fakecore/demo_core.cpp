/*
 * Plays a small, lively core on top of the big core's records. login() gives the burst plus a few
 * shared files, after which second() is called once per simulated second and returns the frames
 * for that second: progress, client states, uploads, statistics and now and then a completion, a
 * chat line or a console line. The list of downloads is the shared state; progress, completeOne
 * and startOne change it, and whole records are rebuilt from it. answerSearch stands apart and
 * makes up results from the keywords it finds in a search message.
 */
#include "fakecore/demo_core.h"

#include "foundation/wire/wire_codec.h"

#include <algorithm>

namespace fakecore {

using torvane::WireReader;
using torvane::WireWriter;

namespace {

// Random streams of the demo's own, beside the big core's record kinds.
enum DemoKind : quint64 { KSecond = KFirstFree, KSearch };

// The messages the demo sends after the login burst, by opcode.
enum : quint16 {
    ClientState = 16,
    ConsoleText = 19,
    MessageFromClient = 27,
    SharedFileUpload = 34,
    FileAddSource = 10,
    FileInfo = 43,
    FileDownloaded = 46,
    SharedFileInfo = 48,
    ClientStats = 49,
    ResultInfo = 4,
    SearchResult = 5,
};

// Mirrors the num % 50 == 1 test in clientInfo; if one changes alone, chat would come from clients
// that were not sent as friends.
constexpr int FriendEvery = 50;  // clients 1, 51, 101 ... are friends (big_core.h)

QByteArray rateText(quint32 rate) { return QByteArray::number(rate) + ".0"; }

}  // namespace

BigCoreShape DemoCore::demoShape(quint64 seed) {
    BigCoreShape s;
    s.seed = seed;
    s.believable = true;
    s.downloads = 40;
    s.chunks = 80;  // files of 1 to 80 chunks: 10 MB to 780 MB
    s.servers = 300;
    s.clients = 400;
    s.sourcesPerClient = 2;
    s.results = 0;  // results come when the program searches
    s.options = 20;
    s.consoleBytes = 0;
    return s;
}

// New files are numbered on from the ones in the burst: with 40 downloads the first replacement
// has index 40 and number 41.
DemoCore::DemoCore(quint64 seed) : m_shape(demoShape(seed)), m_nextFile(m_shape.downloads), m_nextResult(0) {
    for (qint64 i = 0; i < m_shape.downloads; ++i) {
        const FileFacts facts = fileFacts(m_shape, i);
        // The same every-tenth rule as in the burst, so this list starts with the paused files the
        // program was told about.
        m_downloads.push_back({i, facts, quint8(facts.num % 10 == 0 ? 1 : 0)});
    }
    m_uploaded.assign(SharedFiles, 0);
}

int DemoCore::runningDownloads() const {
    return int(std::count_if(m_downloads.begin(), m_downloads.end(), [](const Download& d) { return d.state < 2; }));
}

QByteArray DemoCore::fileInfo(const Download& d) const {
    return fileInfoPayload(m_shape, d.index, d.facts, d.state, rateText(d.rate));
}

QByteArray DemoCore::login() const {
    QByteArray out = bigCoreBurst(m_shape);
    // Shared files: the first downloads' names, as finished copies the core offers.
    for (int j = 0; j < SharedFiles; ++j) {
        const FileFacts facts = fileFacts(m_shape, j);
        WireWriter w;
        w.int32(1001 + j).int32(4).string(fileName(m_shape, j)).int32(qint32(facts.size));
        w.int64(m_uploaded[size_t(j)]).int32(0).raw(fileMd4(m_shape, j));
        out += frame(SharedFileInfo, w.take());
    }
    out += frame(ConsoleText, WireWriter()
                                  .string("Core started; " + QByteArray::number(m_shape.downloads) + " downloads, " +
                                          QByteArray::number(SharedFiles) + " shared files.\n")
                                  .take());
    return out;
}

// A running download gets a new rate and what it brought in a second; its chunks fill
// from the first missing one as the bytes add up.
void DemoCore::progress(Download& d, Random& r) {
    const quint32 roll = r.below(10);
    d.rate = roll < 2 ? 0 : roll < 8 ? 2000 + r.below(60000) : 60000 + r.below(240000);
    // Held one byte short of the size, so progress alone never finishes a file; completeOne does
    // that, with the record and console text that go with it.
    d.facts.downloaded = quint32(std::min<quint64>(quint64(d.facts.downloaded) + d.rate, d.facts.size - 1));
    // One more chunk done for every chunk's worth of bytes, the first missing one first.
    const qint64 target = qint64(d.facts.downloaded / ChunkBytes);
    qint64 done = d.facts.chunks.count('2');
    for (char& c : d.facts.chunks) {
        if (done >= target) break;
        if (c == '2') continue;
        c = '2';
        ++done;
    }
}

QByteArray DemoCore::startOne(qint64 index) {
    // Starts in state 0 even where the number ends in 0, so a replacement does not begin paused.
    Download d{index, fileFacts(m_shape, index), 0};
    QByteArray out = frame(FileInfo, fileInfo(d));
    // A few of the known clients turn out to have it.
    for (int k = 0; k < 6; ++k) {
        // The steps of 61 add up to 305 at most, below the 400 clients, so the six sources differ:
        // index 40 gives clients 281, 342, 3 and so on.
        const qint32 client = qint32(1 + (index * 37 + k * 61) % m_shape.clients);
        out += frame(FileAddSource, WireWriter().int32(d.facts.num).int32(client).take());
    }
    m_downloads.push_back(std::move(d));
    return out;
}

// The running download furthest along is done.
QByteArray DemoCore::completeOne() {
    Download* best = nullptr;
    for (Download& d : m_downloads) {
        if (d.state != 0) continue;
        if (!best || double(d.facts.downloaded) / d.facts.size > double(best->facts.downloaded) / best->facts.size)
            best = &d;
    }
    // Paused and completed downloads were passed over above. If no running one is left, nothing is
    // sent and no new one starts.
    if (!best) return {};
    best->state = 2;
    best->rate = 0;
    best->facts.downloaded = best->facts.size;
    best->facts.chunks.fill('2');
    ++m_completed;
    QByteArray out = frame(FileInfo, fileInfo(*best));
    out += frame(ConsoleText, WireWriter().string("Download complete: " + fileName(m_shape, best->index) + "\n").take());
    // startOne appends to m_downloads, which may move its elements, so best must not be used after
    // this call.
    return out + startOne(m_nextFile++);
}

QByteArray DemoCore::chatLine(qint64 n) {
    static const char* const lines[] = {
        "hi! do you still have the rest of that film?", "thanks for the upload, it went fast",
        "are you on the Nordic server too?", "I found a better copy, sending you the link later",
        "brb, dinner", "the iso checks out, hash is fine", "do you have the second part?",
        "good night!"};
    return lines[n % qint64(std::size(lines))];
}

QByteArray DemoCore::consoleLine(qint64 n) const {
    // Bit 40 keeps this apart from the stream second() uses for the same n.
    Random r(m_shape.seed, KSecond, quint64(n) | (1ull << 40));
    switch (n % 3) {
    case 0: return "Connected to " + QByteArray::number(3 + r.below(4)) + " servers, " +
                   QByteArray::number(200 + r.below(300)) + " clients known\n";
    case 1: return "Queued upload request from " + clientName(m_shape, r.below(quint32(m_shape.clients))) + "\n";
    default: return "Searching sources for " + fileName(m_shape, r.below(quint32(m_shape.downloads))) + "\n";
    }
}

QByteArray DemoCore::second() {
    // Counts from 1, because the login burst already carried the statistics of step 0.
    const qint64 n = ++m_second;
    Random r(m_shape.seed, KSecond, quint64(n));
    QByteArray out;
    for (Download& d : m_downloads) {
        if (d.state != 0) continue;
        progress(d, r);
        out += frame(FileDownloaded, WireWriter().int32(d.facts.num).int32(qint32(d.facts.downloaded))
                                         .string(rateText(d.rate)).take());
    }
    // Chunk maps only come with the whole record: a few of them each second.
    for (int k = 0; k < 3 && !m_downloads.empty(); ++k) {
        // A window of three moves on by three each second, so 40 entries pass in about 14 seconds;
        // completed files are skipped in their turn.
        const Download& d = m_downloads[size_t((n * 3 + k) % qint64(m_downloads.size()))];
        if (d.state != 2) out += frame(FileInfo, fileInfo(d));
    }
    for (int k = 0; k < 6; ++k) {
        static const quint8 states[] = {3, 4, 0, 5, 3};
        const qint32 client = qint32(1 + r.below(quint32(m_shape.clients)));
        out += frame(ClientState, WireWriter().int32(client).int8(states[r.below(5)]).take());
    }
    for (int k = 0; k < 2; ++k) {
        const int j = int(r.below(SharedFiles));
        m_uploaded[size_t(j)] += 20000 + r.below(200000);
        out += frame(SharedFileUpload, WireWriter().int32(1001 + j).int64(m_uploaded[size_t(j)])
                                           .int32(qint32(1 + n / 10 + j)).take());
    }
    out += frame(ClientStats, clientStatsPayload(m_shape, n));
    if (n % CompleteEverySeconds == 0) out += completeOne();
    if (n % ChatEverySeconds == 5) {
        // 400 clients hold 8 friends, so the sender runs through 1, 51 and so on to 351 and begins
        // again.
        const qint64 friendIndex = (n / ChatEverySeconds) % (m_shape.clients / FriendEvery);
        out += frame(MessageFromClient,
                     WireWriter().int32(qint32(1 + friendIndex * FriendEvery)).string(chatLine(n / ChatEverySeconds)).take());
    }
    if (n % ConsoleEverySeconds == 0) out += frame(ConsoleText, WireWriter().string(consoleLine(n)).take());
    return out;
}

QByteArray DemoCore::answerSearch(QByteArrayView startSearch) {
    WireReader in(startSearch);
    const qint32 search = in.int32();
    // The first keywords leaf of the tree: an and-node's leaves come after its count.
    QByteArray words;
    // Stops at the first leaf of kind 4 with text in it. The limit of 16 nodes and the overrun
    // test bound the work on a broken message.
    for (int node = 0; node < 16 && words.isEmpty() && !in.overrun() && !in.atEnd(); ++node) {
        const quint8 kind = in.int8();
        if (kind == 0) {
            in.int16();
            continue;
        }
        in.string();  // label
        const QByteArray value = in.string();
        if (kind == 4) words = value.simplified();
    }
    if (in.overrun() || words.isEmpty()) return {};
    static const char* const variants[] = {" [1080p].mkv", " 720p.avi", " (complete).zip", " - part 1.avi",
                                           " remastered.mkv", " (FLAC).zip", ".pdf", " DVDRip.avi"};
    // Keyed by the next result number, which each answered search moves on, so asking the same
    // thing again draws from a new stream.
    Random r(m_shape.seed, KSearch, quint64(m_nextResult));
    const quint32 offset = r.below(8);
    QByteArray out;
    for (int k = 0; k < ResultsPerSearch; ++k) {
        const qint64 i = m_nextResult++;
        // Each variant once, then again as a second copy.
        const QByteArray copy = k < qint64(std::size(variants)) ? QByteArray() : QByteArray(" (copy)");
        // The offset turns the order of the endings: with 6, the first result ends in .pdf, the
        // second in DVDRip.avi, and the third wraps round to [1080p].mkv.
        const QByteArray name = words + copy + variants[(k + offset) % std::size(variants)];
        out += frame(ResultInfo, resultInfoPayload(m_shape, i, name));
        out += frame(SearchResult, WireWriter().int32(search).int32(qint32(i + 1)).take());
    }
    return out;
}

}  // namespace fakecore
