#pragma once
// A core state larger than any user's, generated record by record from a seed: the same
// shape and seed always give the same bytes. The login burst is handed out in pieces,
// so a sender (or a benchmark) never holds all of it; after it, a trickle of state
// changes and rate updates, one step per 100 ms of a real core.
//
// Numbers: files 1..downloads, servers 1..servers, clients 1..clients, results
// 1..results (all claimed by search 1). Client c is a source of the files
// (c-1)*sourcesPerClient + j (j from 0), counted modulo downloads and from 1; every
// 50th client (1, 51, 101 ...) is a friend; every 10th file (10, 20 ...) is paused.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <optional>

namespace fakecore {

struct BigCoreShape {
    quint64 seed = 1;
    int downloads = 5000;
    int chunks = 300;  // per download
    int servers = 50000;
    int clients = 100000;
    int sourcesPerClient = 2;
    int results = 20000;
    int options = 300;
    qint64 consoleBytes = 4 * 1024 * 1024;  // the long console answer at the end
    // That answer as one line: its numbered lines joined by blanks, no line feed at all.
    bool consoleOneLine = false;
    // Every record twice, as a core sends them to a GUI that logs in just after the
    // core started: the whole state, then the whole state again.
    bool twice = false;
    // Names and sizes as a user's core has them (titles, nicknames, server names; files
    // of 1 to `chunks` chunks) instead of numbered ones. The record numbers stay the same.
    bool believable = false;

    bool operator==(const BigCoreShape&) const = default;
};

// One independent, reproducible random stream per record: the same record comes out the
// same whatever was generated before it (so a second pass repeats the first exactly).
class Random {
public:
    Random(quint64 seed, quint64 kind, quint64 index) : m_state(seed ^ (kind << 56) ^ (index * 0x9e3779b97f4a7c15ull)) {}
    quint64 next() {
        quint64 z = (m_state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    quint32 below(quint32 n) { return n == 0 ? 0 : quint32(next() % n); }
    QByteArray bytes(int n);
    QByteArray ip();

private:
    quint64 m_state;
};

// What each kind of record draws its random stream from; users of the records draw
// from kinds of their own above these.
enum RecordKind : quint64 { KFile = 1, KServer, KClient, KResult, KOption, KTrickle, KFirstFree };

constexpr quint64 ChunkBytes = 9728000;  // an eDonkey chunk

// The facts of file i (from 0) that the burst and the later changes share.
struct FileFacts {
    qint32 num;
    quint32 size;
    quint32 downloaded;
    QByteArray chunks;  // '0' missing, '1' partly there, '2' done
};
FileFacts fileFacts(const BigCoreShape& shape, qint64 i);
// The FileInfo payload of file i as `facts` say, in `state` (0 running, 1 paused,
// 2 downloaded), with `rate` (bytes per second).
QByteArray fileInfoPayload(const BigCoreShape& shape, qint64 i, const FileFacts& facts, quint8 state,
                           const QByteArray& rate);
QByteArray fileName(const BigCoreShape& shape, qint64 i);
QByteArray clientName(const BigCoreShape& shape, qint64 i);
QByteArray fileMd4(const BigCoreShape& shape, qint64 i);
// ResultInfo of result i (numbered i + 1), named `name` (empty: its own numbered name).
QByteArray resultInfoPayload(const BigCoreShape& shape, qint64 i, const QByteArray& name);
// ClientStats after `step` steps of the trickle.
QByteArray clientStatsPayload(const BigCoreShape& shape, qint64 step);
// A whole frame: length, opcode, payload.
QByteArray frame(quint16 opcode, const QByteArray& payload);

// "seed=7 twice downloads=10 chunks=3 servers=0 clients=20 sources=2 results=5
// options=4 console=1000 oneline"; words left out keep their default. nullopt and *error set
// when a word is not understood.
std::optional<BigCoreShape> parseBigCoreShape(const QString& words, QString* error = nullptr);

// The long console answer: numbered lines of 64 bytes (line feed included), as many as
// fit in `bytes`.
QByteArray consoleAnswerText(qint64 bytes);
// The same lines joined by blanks into one line, without a line feed.
QByteArray consoleAnswerOneLine(qint64 bytes);
QByteArray consoleAnswerLine(qint64 index);  // without its line feed
qint64 consoleAnswerLines(qint64 bytes);

class BigCoreBurst {
public:
    explicit BigCoreBurst(const BigCoreShape& shape);

    // Appends whole frames to `out` until it has grown by at least `bytes` (a frame is
    // never split) or the burst is over. Returns false once nothing is left.
    bool fill(QByteArray& out, qint64 bytes);
    bool atEnd() const { return m_phase == Phase::Done; }
    const BigCoreShape& shape() const { return m_shape; }

    // What was handed out so far: frames per opcode, and all bytes.
    const QMap<quint16, qint64>& frames() const { return m_frames; }
    qint64 bytes() const { return m_bytes; }

private:
    enum class Phase { Networks, Welcome, Options, OptionSections, Servers, Files, Clients, Stats, Results,
                       Console, Done };
    void emitFrame(QByteArray& out, quint16 opcode, const QByteArray& payload);
    void emitNext(QByteArray& out);
    void nextPhase();

    BigCoreShape m_shape;
    Phase m_phase = Phase::Networks;
    qint64 m_index = 0;
    int m_pass = 0;
    QMap<quint16, qint64> m_frames;
    qint64 m_bytes = 0;
};

// The whole burst at once (for small shapes in tests).
QByteArray bigCoreBurst(const BigCoreShape& shape);

// State changes after the burst: each step holds two FileDownloaded (files a little
// further along), two ClientState (sources starting and ending transfers) and one
// ClientStats (counters and rates going up).
class BigCoreTrickle {
public:
    explicit BigCoreTrickle(const BigCoreShape& shape) : m_shape(shape) {}
    QByteArray step();
    qint64 steps() const { return m_step; }

    static constexpr int IntervalMs = 100;

private:
    BigCoreShape m_shape;
    qint64 m_step = 0;
};

}  // namespace fakecore
