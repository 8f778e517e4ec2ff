/*
 * Makes up the state of a file-sharing core as framed binary messages, with no real core behind
 * them. Each record is drawn from a random stream keyed by seed, record kind and index, so it can
 * be built again alone, in any order, and come out the same. BigCoreBurst walks through fixed
 * phases, framing one record after another until the caller's byte budget is reached;
 * BigCoreTrickle then sends changes worked out from the same file facts. Because a field's value
 * depends on its place in the stream, adding, removing or moving a draw changes the fields drawn
 * after it in that record.
 */
#include "fakecore/big_core.h"

#include "foundation/wire/wire_codec.h"

#include <QStringList>
#include <algorithm>

namespace fakecore {

using torvane::FramePacket;
using torvane::Tag;
using torvane::WireWriter;

namespace {

constexpr int DonkeyNetwork = 4;         // the network numbers a real core announces
constexpr int BitTorrentNetwork = 3;

Tag tag(const QByteArray& name, quint8 type, const QByteArray& value) { return Tag{name, type, value}; }

void writeTags(WireWriter& w, const QList<Tag>& tags) {
    w.int16(quint16(tags.size()));
    for (const Tag& t : tags) w.tag(t);
}

const char* const Extensions[] = {"avi", "mkv", "iso", "ogg", "mp3", "zip", "pdf", "flac"};

// Believable names: titles and formats of things people share freely, nicknames, the
// kind of names servers go by.
enum TitleKind { Film, Disc, Music, Text };
const struct {
    const char* name;
    // Used directly as the row number in Formats, so the order of TitleKind and the order of the
    // rows there must match.
    TitleKind kind;
} Titles[] = {
    {"Big Buck Bunny", Film}, {"Sintel", Film}, {"Tears of Steel", Film}, {"Elephants Dream", Film},
    {"Cosmos Laundromat", Film}, {"Spring", Film}, {"Night of the Living Dead (1968)", Film},
    {"Nosferatu (1922)", Film}, {"The General (1926)", Film}, {"Metropolis (1927)", Film},
    {"His Girl Friday (1940)", Film}, {"Charade (1963)", Film}, {"debian-12.4.0-amd64-DVD-1", Disc},
    {"ubuntu-24.04-desktop-amd64", Disc}, {"Fedora-Workstation-Live-x86_64-40", Disc},
    {"Beethoven - Symphony No. 9", Music}, {"Bach - Goldberg Variations", Music},
    {"Vivaldi - The Four Seasons", Music}, {"Chopin - Nocturnes", Music}, {"Moby Dick - Herman Melville", Text},
    {"Pride and Prejudice - Jane Austen", Text}, {"NASA - Apollo 11 Mission Audio", Music},
    {"Caminandes - Llamigos", Film}, {"Agent 327", Film}, {"OpenStreetMap Europe extract", Disc},
    {"Free Software Song", Music}, {"The Art of War - Sun Tzu", Text}, {"Dracula - Bram Stoker", Text}};
const char* const Formats[][3] = {{" [1080p].mkv", " 720p.avi", " DVDRip.avi"},
                                  {".iso", ".iso", ".tar.xz"},
                                  {" (FLAC).zip", " [MP3 320].zip", ".ogg"},
                                  {".pdf", ".epub", " (audiobook).zip"}};
const char* const Nicks[] = {"anna_k", "bluefox", "Marvin", "zebra42", "kiwi", "toblerone", "nightowl", "Sven",
                             "paco", "ladybird", "Tux", "moonraker", "Greta", "okapi", "sunny_d", "hexagon",
                             "Ludwig", "nomad", "pixel", "Rosa"};
const char* const ServerNames[] = {"DonkeyServer No", "Sharing Place ", "eMule Security ", "Open Files ",
                                   "Peer Paradise ", "TV Underground ", "Big Bang ", "Nordic Share "};

QByteArray pick(Random& r, const char* const* list, int count) { return list[r.below(quint32(count))]; }

}  // namespace

// Takes one draw per byte and keeps its low eight bits, so bytes(16) moves the stream on by 16
// draws; fileName counts on that to skip the hash.
QByteArray Random::bytes(int n) {
    QByteArray out(n, '\0');
    for (int i = 0; i < n; ++i) out[i] = char(next() & 0xff);
    return out;
}

QByteArray Random::ip() {
    return QByteArray::number(1 + below(223)) + '.' + QByteArray::number(below(256)) + '.' +
           QByteArray::number(below(256)) + '.' + QByteArray::number(1 + below(254));
}

QByteArray frame(quint16 opcode, const QByteArray& payload) { return FramePacket(opcode, payload); }

// Rebuilds the facts from shape and index alone and stores nothing. The burst, the trickle and the
// demo call it separately and still agree on size and chunks, because it has a stream to itself,
// apart from the one for hash and name.
FileFacts fileFacts(const BigCoreShape& shape, qint64 i) {
    Random r(shape.seed, KFile, quint64(i));
    FileFacts f;
    f.num = qint32(i + 1);
    const int chunks = shape.believable ? 1 + int(r.below(quint32(std::max(1, shape.chunks)))) : shape.chunks;
    // Up to one chunk less one byte is taken off, so the last chunk may be partial but never
    // empty: 3 chunks give a size from 19456001 to 29184000 bytes.
    const quint64 full = quint64(std::max(1, chunks)) * ChunkBytes - r.below(ChunkBytes);
    // The size is limited to 32 bits. That starts to matter at 442 chunks, since 441 * 9728000 =
    // 4290048000 still fits below 4294967295.
    f.size = quint32(std::min<quint64>(full, 0xffffffffu));
    f.chunks.resize(chunks);
    int held = 0;
    for (int c = 0; c < chunks; ++c) {
        const quint32 roll = r.below(10);
        f.chunks[c] = roll < 5 ? '0' : roll < 6 ? '1' : '2';
        if (f.chunks[c] == '2') ++held;
    }
    // Only done chunks count, each at full length, so the sum can pass the size when the last
    // chunk is short. For a file of 25000000 bytes with all 3 chunks done, 29184000 is cut to
    // 25000000.
    f.downloaded = quint32(std::min<quint64>(quint64(held) * ChunkBytes, f.size));
    return f;
}

namespace {

// The name of file i, drawn from its stream after its hash.
QByteArray drawFileName(const BigCoreShape& shape, qint64 i, Random& r) {
    // Both draws are taken even if a title is used in the end, so the stream stands at the same
    // place in both modes when the caller goes on with it.
    const QByteArray numbered = "bigcore-" + QByteArray::number(i + 1).rightJustified(5, '0') + '-' +
                                QByteArray::number(r.below(0xffffff), 16) + '.' + Extensions[r.below(8)];
    if (!shape.believable) return numbered;
    // Every title once before any comes again, then in another format.
    constexpr qint64 titles = qint64(std::size(Titles));
    // 11 and the 28 titles have no common factor, so 28 files in a row get 28 different titles:
    // files 0, 1, 2 and 3 take entries 0, 11, 22 and 5. Another table length has to keep that
    // property.
    const auto& title = Titles[(i * 11) % titles];
    // File 0 gets title 0 with format 0, file 28 the same title with format (1 + 28) % 3 = 2, and
    // file 56 with (2 + 56) % 3 = 1. From file 84 on the pairs repeat.
    return QByteArray(title.name) + Formats[title.kind][(i / titles + i) % 3];
}

QByteArray fileInfo(const BigCoreShape& shape, qint64 i) {
    const FileFacts facts = fileFacts(shape, i);
    return fileInfoPayload(shape, i, facts, facts.num % 10 == 0 ? 1 : 0, QByteArray());
}

}  // namespace

QByteArray fileName(const BigCoreShape& shape, qint64 i) {
    Random r(shape.seed, KFile, quint64(i) | (1ull << 40));
    r.bytes(16);  // the hash comes first in this stream
    return drawFileName(shape, i, r);
}

// Hash, name and the other drawn values depend on shape and index, so sending a file again with
// new facts, state or rate changes just those fields, provided the number of chunks stays the
// same.
QByteArray fileInfoPayload(const BigCoreShape& shape, qint64 i, const FileFacts& facts, quint8 state,
                           const QByteArray& rate) {
    Random r(shape.seed, KFile, quint64(i) | (1ull << 40));
    const QByteArray md4 = r.bytes(16);
    const QByteArray name = drawFileName(shape, i, r);
    QList<QByteArray> names{name};
    if (!shape.believable) {
        // Now and then the core knows the hash as a name before the real one.
        if (facts.num % 11 == 0) names.prepend(md4.toHex().toUpper());
        if (facts.num % 7 == 0) names.append("other%20name%20of%20" + QByteArray::number(facts.num) + ".avi");
    }
    const int chunks = int(facts.chunks.size());
    QByteArray availability(chunks, '\0');
    // These are raw counts from 0 to 29, one byte each, not digits as in the chunk map. One chunk
    // in four is set to 0 outright; the others can still draw 0.
    for (int c = 0; c < chunks; ++c) availability[c] = char(r.below(4) == 0 ? 0 : r.below(30));
    // Drawn even when the caller gives a rate; skipping it would shift the stream and change the
    // ages and later numbers whenever the demo sends a file with its own rate.
    const QByteArray drawnRate = QByteArray::number(r.below(200000)) + '.' + QByteArray::number(r.below(10));

    WireWriter w;
    w.int32(facts.num).int32(facts.num % 9 == 0 ? BitTorrentNetwork : DonkeyNetwork);
    w.int16(quint16(names.size()));
    for (const QByteArray& n : names) w.string(n);
    // Sizes above 2147483647 turn negative here, but the bits are those of the unsigned value: 300
    // chunks can reach 2918400000 bytes, which a reader gets back by taking the field as unsigned.
    w.raw(md4).int32(qint32(facts.size)).int32(qint32(facts.downloaded));
    w.int32(qint32(r.below(5000))).int32(qint32(r.below(5000)));
    w.int8(state);
    w.string(facts.chunks).string(availability).string(rate.isEmpty() ? drawnRate : rate);
    w.int16(quint16(chunks));  // one age per chunk
    // A fixed time instead of the clock keeps the payload the same from one run to the next.
    const qint64 now = 1797364789;
    for (int c = 0; c < chunks; ++c) w.string(QByteArray::number(now - r.below(1000000)));
    w.string(QByteArray::number(now - r.below(10000000)));
    w.int8(0);  // format: nothing known
    w.string(name);
    // Fields newer cores add after the name: last seen, priority.
    w.int32(qint32(r.below(100000))).int32(qint32(r.below(3)) - 1);
    return w.take();
}

// Works because the hash is the first thing drawn from this stream in fileInfoPayload; a draw put
// ahead of it there has to be repeated here and in fileName.
QByteArray fileMd4(const BigCoreShape& shape, qint64 i) {
    Random r(shape.seed, KFile, quint64(i) | (1ull << 40));
    return r.bytes(16);
}

QByteArray clientName(const BigCoreShape& shape, qint64 i) {
    Random r(shape.seed, KClient, quint64(i) | (1ull << 40));
    if (!shape.believable) return "peer-" + QByteArray::number(i + 1);
    return pick(r, Nicks, int(std::size(Nicks))) + QByteArray::number(r.below(100));
}

namespace {

QByteArray serverInfo(const BigCoreShape& shape, qint64 i) {
    Random r(shape.seed, KServer, quint64(i));
    const qint32 num = qint32(i + 1);
    WireWriter w;
    w.int32(num).int32(DonkeyNetwork);
    if (num % 13 == 0)
        w.int8(1).string("server" + QByteArray::number(num) + (shape.believable ? ".example.net" : ".bigcore.example"));
    else w.int8(0).ipv4(r.ip());
    w.int16(quint16(1024 + r.below(60000)));
    w.int32(qint32(r.below(120)) - 20);  // scores go below zero too
    // The elements of a braced list are evaluated from left to right, which fixes the order of
    // these draws from r.
    writeTags(w, {tag("version", 0, QByteArray::number(r.below(20000))),
                  tag("software", 2, "eserver " + QByteArray::number(17 + r.below(3)) + ".15"),
                  tag("auxport", 4, QByteArray::number(r.below(65536))), tag("ip", 3, r.ip())});
    w.int32(qint32(r.below(500000))).int32(qint32(r.below(50000000)));
    // Mostly known but idle; a few being connected to or connected.
    // A believable core is on a handful of servers out of a few hundred.
    const int every = shape.believable ? 60 : 500;
    // With every = 60, servers 1, 61, 121 and so on get 4, and 2, 62, 122 get 1. The order of the
    // tests matters with 500: server 501 is divisible by three but matches the first test and gets
    // 4.
    const int state = num % every == 1 ? 4 : num % every == 2 ? 1 : num % 3 == 0 ? 0 : 6;
    w.int8(quint8(state));
    if (shape.believable) {
        // The name and description have a stream of their own, so the fields drawn from r
        // afterwards are the same in both modes.
        Random n(shape.seed, KServer, quint64(i) | (1ull << 40));
        w.string(pick(n, ServerNames, int(std::size(ServerNames))) + QByteArray::number(1 + n.below(40)));
        w.string(n.below(2) ? "No fakes, no spam" : "Welcome! Please share your files");
    } else {
        w.string("BigCore server " + QByteArray::number(num));
        w.string("Server number " + QByteArray::number(num) + " of a very large core");
    }
    // Fields newer cores add after the description.
    w.int8(quint8(r.below(2)));                      // preferred
    w.string("17.15");                               // version
    w.int64(qint64(r.below(1000000)));               // max users
    w.int64(qint64(r.below(100000)));                // low-id users
    w.int64(qint64(r.below(1000000)));               // soft limit
    w.int64(qint64(r.below(1000000)));               // hard limit
    w.int32(qint32(r.below(1000)));                  // ping
    return w.take();
}

QByteArray clientInfo(const BigCoreShape& shape, qint64 i) {
    Random r(shape.seed, KClient, quint64(i));
    const qint32 num = qint32(i + 1);
    WireWriter w;
    w.int32(num).int32(DonkeyNetwork);
    if (num % 9 == 0) w.int8(1).string("firewalled-" + QByteArray::number(num)).raw(r.bytes(16));
    else w.int8(0).ipv4(r.ip()).int16(quint16(1024 + r.below(60000)));
    static const quint8 states[] = {4, 4, 0, 3, 4, 0, 6, 1, 5, 4};
    w.int8(states[num % 10]);
    w.int8(num % 50 == 1 ? 1 : 0);
    writeTags(w, {tag("port", 0, QByteArray::number(r.below(65536))), tag("ip", 3, r.ip()),
                  tag("client", 2, num % 2 ? "eMule" : "aMule"), tag("mod", 2, "")});
    // Drawn in both modes to keep the rating and counters below the same; the believable name
    // comes from another stream.
    const QByteArray numbered = "peer-" + QByteArray::number(num) + "-" + QByteArray::number(r.below(0xffff), 16);
    w.string(shape.believable ? clientName(shape, i) : numbered);
    // Fields newer cores add after the name.
    w.int32(qint32(r.below(100)));                                 // rating
    w.string(num % 2 ? "eMule" : "aMule").string("0.50a");         // software, release
    w.int64(qint64(r.below(100000000))).int64(qint64(r.below(100000000)));  // down, up
    w.string("").int32(qint32(r.below(100000))).string("").int8(0);
    return w.take();
}

QByteArray resultInfo(const BigCoreShape& shape, qint64 i) { return resultInfoPayload(shape, i, QByteArray()); }

// num must be 1 to 4, since it indexes both tables directly; entry 0 only fills the unused place.
QByteArray networkInfo(int num) {
    static const char* const names[] = {"", "Global Shares", "FileTP", "BitTorrent", "Donkey"};
    static const char* const files[] = {"", "", "fileTP.ini", "bittorrent.ini", "donkey.ini"};
    return WireWriter()
        .int32(num)
        .string(names[num])
        .int8(num == BitTorrentNetwork ? 0 : 1)
        .string(files[num])
        .int64(0)
        .int64(0)
        .take();
}

QByteArray optionName(qint64 i) {
    static const char* const known[] = {"client_name", "max_hard_upload_rate", "max_hard_download_rate",
                                        "max_opened_connections", "client_ip"};
    // optionValue also treats the first five by index, so the order of the known names and its
    // cases have to stay in step.
    if (i < 5) return known[i];
    return "bigcore_option_" + QByteArray::number(i).rightJustified(3, '0');
}

QByteArray optionValue(const BigCoreShape& shape, qint64 i) {
    Random r(shape.seed, KOption, quint64(i));
    switch (i) {
    case 0: return "bigcore";
    case 4: return "10.11.12.13";
    default: break;
    }
    if (i < 5) return QByteArray::number(r.below(1000));
    switch (r.below(3)) {
    case 0: return r.below(2) ? "true" : "false";
    case 1: return QByteArray::number(r.below(100000));
    default: return "value of option " + QByteArray::number(i);
    }
}

QByteArray optionsInfo(const BigCoreShape& shape) {
    WireWriter w;
    // The count is 16 bits while the loop runs to shape.options; parseBigCoreShape caps the option
    // count at 65535 so that the two agree.
    w.int16(quint16(shape.options));
    for (qint64 i = 0; i < shape.options; ++i) w.string(optionName(i)).string(optionValue(shape, i));
    return w.take();
}

QByteArray optionSection(qint64 i) {
    static const char* const sections[] = {"Main", "Net", "Bandwidth", "Delays", "Paths"};
    const QByteArray name = optionName(i);
    return WireWriter().string(sections[i % 5]).string(name).string(name).int8(0).take();
}

}  // namespace

QByteArray resultInfoPayload(const BigCoreShape& shape, qint64 i, const QByteArray& name) {
    Random r(shape.seed, KResult, quint64(i));
    const qint32 num = qint32(i + 1);
    const QByteArray numbered = "result-" + QByteArray::number(num) + "-" + QByteArray::number(r.below(0xffffff), 16) + ".mp3";
    const QByteArray shown = name.isEmpty() ? numbered : name;
    // Takes the text after the last dot, so "x.tar.xz" gives xz. Without a dot lastIndexOf returns
    // -1 and the whole name becomes the format.
    const QByteArray format = shown.mid(shown.lastIndexOf('.') + 1).toLower();
    const QByteArray media = QByteArrayList{"mp3", "ogg", "flac", "zip"}.contains(format) ? "Audio"
                             : QByteArrayList{"avi", "mkv"}.contains(format)              ? "Video"
                                                                                          : "Doc";
    WireWriter w;
    w.int32(num).int32(DonkeyNetwork);
    w.stringList({shown});
    w.raw(r.bytes(16)).int32(qint32(r.next()));
    w.string(format).string(media);
    writeTags(w, {tag("availability", 0, QByteArray::number(1 + r.below(200))),
                  tag("bitrate", 0, QByteArray::number(128 + 32 * r.below(6))), tag("codec", 2, format),
                  tag("length", 1, QByteArray::number(r.below(600)))});
    w.string("").int8(0);  // comment, already downloaded: fields newer cores add
    return w.take();
}

QByteArray clientStatsPayload(const BigCoreShape& shape, qint64 step) {
    Random r(shape.seed, KTrickle, quint64(step) | (1ull << 40));
    WireWriter w;
    // The first two totals grow in a straight line with step, so they do not fall from one message
    // to the next: step 10 gives 512000 and 2048000. The third depends on the shape alone.
    w.int64(step * 51200).int64(step * 204800).int64(qint64(shape.downloads) * 1000000000);
    w.int32(shape.downloads);
    w.int32(qint32(r.below(50000))).int32(qint32(r.below(500000)));
    w.int32(qint32(r.below(5000))).int32(qint32(r.below(50000)));
    w.int32(shape.downloads).int32(0);
    w.int16(4).int32(1).int32(2).int32(3).int32(4);  // networks connected
    return w.take();
}

std::optional<BigCoreShape> parseBigCoreShape(const QString& words, QString* error) {
    BigCoreShape shape;
    for (const QString& word : words.split(' ', Qt::SkipEmptyParts)) {
        bool BigCoreShape::*const flag = word == QLatin1String("twice")        ? &BigCoreShape::twice
                                         : word == QLatin1String("believable") ? &BigCoreShape::believable
                                         : word == QLatin1String("oneline")    ? &BigCoreShape::consoleOneLine
                                                                               : nullptr;
        if (flag) {
            shape.*flag = true;
            continue;
        }
        const qsizetype eq = word.indexOf('=');
        // A word with no equals sign, or with one at position 0, is refused, so "=5" and
        // "downloads" both end in the error.
        bool ok = eq > 0;
        const QString key = word.left(eq);
        const qint64 value = ok ? word.mid(eq + 1).toLongLong(&ok) : 0;
        if (ok && value >= 0) {
            // seed and console hold 64 bits and are tested before fits; the fields after them are
            // int, so a larger value is an error rather than cut short.
            const bool fits = value <= 0x7fffffff;
            // Chunk and option counts above their limit are lowered without an error, since they
            // travel in 16 bits: options=70000 becomes 65535. If a key comes twice, the last one
            // holds.
            if (key == "seed") shape.seed = quint64(value);
            else if (key == "console") shape.consoleBytes = value;
            else if (!fits) ok = false;
            else if (key == "downloads") shape.downloads = int(value);
            else if (key == "chunks") shape.chunks = int(std::min<qint64>(value, 65000));
            else if (key == "servers") shape.servers = int(value);
            else if (key == "clients") shape.clients = int(value);
            else if (key == "sources") shape.sourcesPerClient = int(value);
            else if (key == "results") shape.results = int(value);
            else if (key == "options") shape.options = int(std::min<qint64>(value, 65535));
            else ok = false;
        } else {
            ok = false;
        }
        if (!ok) {
            if (error) *error = QStringLiteral("bigcore: not understood: %1").arg(word);
            return std::nullopt;
        }
    }
    return shape;
}

QByteArray consoleAnswerLine(qint64 index) {
    // 63 bytes: the number, then text to a fixed width.
    QByteArray line = "answer line " + QByteArray::number(index).rightJustified(9, '0') + " ";
    // The lead takes 12 + 9 + 1 = 22 characters, which leaves 41 dots. The fixed width is what
    // lets consoleAnswerLines divide by 64.
    line += QByteArray(63 - line.size(), '.');
    return line;
}

// Rounds down, so 1000 bytes give 15 lines or 960 bytes; a negative amount gives none.
qint64 consoleAnswerLines(qint64 bytes) { return std::max<qint64>(0, bytes) / 64; }

QByteArray consoleAnswerText(qint64 bytes) {
    const qint64 lines = consoleAnswerLines(bytes);
    QByteArray out;
    out.reserve(lines * 64);
    for (qint64 i = 0; i < lines; ++i) out += consoleAnswerLine(i) + '\n';
    return out;
}

QByteArray consoleAnswerOneLine(qint64 bytes) {
    QByteArray out = consoleAnswerText(bytes);
    out.replace('\n', ' ');
    return out;
}

BigCoreBurst::BigCoreBurst(const BigCoreShape& shape) : m_shape(shape) {}

void BigCoreBurst::emitFrame(QByteArray& out, quint16 opcode, const QByteArray& payload) {
    const QByteArray frame = FramePacket(opcode, payload);
    out += frame;
    ++m_frames[opcode];
    m_bytes += frame.size();
}

void BigCoreBurst::nextPhase() {
    m_index = 0;
    // Counts on Phase being declared in sending order. emitNext does not call this in Done, so the
    // value cannot run past the end.
    m_phase = Phase(int(m_phase) + 1);
    // The second pass repeats the records, not the console texts.
    if (m_phase == Phase::Console && m_shape.twice && m_pass == 0) {
        // m_pass lets this jump happen once: on reaching Console again the test fails, and the
        // console answer goes out, followed by Done.
        m_pass = 1;
        m_phase = Phase::Networks;
    }
    // In the second pass the phase after Networks would be Welcome, and this moves on to Options.
    if (m_pass == 1 && m_phase == Phase::Welcome) m_phase = Phase::Options;
}

// Emits at most one record with the frames that belong to it. A phase with nothing to send still
// takes one call that adds nothing and moves on, so unchanged output does not mean the end; atEnd
// tells that.
void BigCoreBurst::emitNext(QByteArray& out) {
    const BigCoreShape& s = m_shape;
    switch (m_phase) {
    case Phase::Networks:
        emitFrame(out, 20, networkInfo(int(4 - m_index)));
        if (++m_index == 4) nextPhase();
        return;
    case Phase::Welcome:
        emitFrame(out, 19, WireWriter().string("Welcome to the big core\n").take());
        nextPhase();
        return;
    case Phase::Options:
        if (s.options > 0) emitFrame(out, 1, optionsInfo(s));
        nextPhase();
        return;
    case Phase::OptionSections:
        if (m_index < s.options) emitFrame(out, 36, optionSection(m_index));
        if (++m_index >= s.options) nextPhase();
        return;
    case Phase::Servers:
        if (m_index < s.servers) emitFrame(out, 26, serverInfo(s, m_index));
        if (++m_index >= s.servers) nextPhase();
        return;
    case Phase::Files:
        if (m_index < s.downloads) emitFrame(out, 43, fileInfo(s, m_index));
        if (++m_index >= s.downloads) nextPhase();
        return;
    case Phase::Clients:
        // Each client, then the downloads it is a source of.
        if (m_index < s.clients) {
            emitFrame(out, 15, clientInfo(s, m_index));
            for (int j = 0; j < s.sourcesPerClient && s.downloads > 0; ++j) {
                // With 2 sources and 5 downloads, the client at index 3 gets files 6 % 5 + 1 = 2
                // and 7 % 5 + 1 = 3. The index is 64 bits wide, so the product is not limited to
                // int.
                const qint32 file = qint32((m_index * s.sourcesPerClient + j) % s.downloads + 1);
                emitFrame(out, 10, WireWriter().int32(file).int32(qint32(m_index + 1)).take());
            }
        }
        if (++m_index >= s.clients) nextPhase();
        return;
    case Phase::Stats:
        emitFrame(out, 49, clientStatsPayload(s, 0));
        nextPhase();
        return;
    case Phase::Results:
        if (m_index < s.results) {
            emitFrame(out, 4, resultInfo(s, m_index));
            emitFrame(out, 5, WireWriter().int32(1).int32(qint32(m_index + 1)).take());
        }
        if (++m_index >= s.results) nextPhase();
        return;
    case Phase::Console:
        if (s.consoleBytes >= 64) {
            const QByteArray answer = s.consoleOneLine ? consoleAnswerOneLine(s.consoleBytes) : consoleAnswerText(s.consoleBytes);
            emitFrame(out, 19, WireWriter().string(answer).take());
        }
        nextPhase();
        return;
    case Phase::Done:
        return;
    }
}

// The amount is checked between records only, so out can grow past bytes by the rest of a record,
// which for a client includes its source frames. What was in out before does not count.
bool BigCoreBurst::fill(QByteArray& out, qint64 bytes) {
    const qint64 start = out.size();
    while (!atEnd() && out.size() - start < bytes) emitNext(out);
    // The call that returns false may still have added the last frames, so the caller has to use
    // out before it stops. With bytes at 0 no call makes progress.
    return !atEnd();
}

QByteArray bigCoreBurst(const BigCoreShape& shape) {
    BigCoreBurst burst(shape);
    QByteArray out;
    while (burst.fill(out, qint64(1) << 40)) {}
    return out;
}

QByteArray BigCoreTrickle::step() {
    const qint64 n = m_step++;
    Random r(m_shape.seed, KTrickle, quint64(n));
    WireWriter frames;
    for (int k = 0; k < 2 && m_shape.downloads > 0; ++k) {
        const qint64 i = r.below(quint32(m_shape.downloads));
        const FileFacts f = fileFacts(m_shape, i);
        // Progress is figured from the starting facts plus 102400 per step, not kept per file: a
        // file picked at n = 9 shows 1024000 more than at the start, up to its size.
        const quint64 more = quint64(n + 1) * 102400;
        const quint32 downloaded = quint32(std::min<quint64>(quint64(f.downloaded) + more, f.size));
        const QByteArray rate = QByteArray::number(r.below(300000)) + '.' + QByteArray::number(r.below(10));
        frames.raw(FramePacket(46, WireWriter().int32(f.num).int32(qint32(downloaded)).string(rate).take()));
    }
    for (int k = 0; k < 2 && m_shape.clients > 0; ++k) {
        const qint32 client = qint32(r.below(quint32(m_shape.clients)) + 1);
        // Transfers start and end; clients are never dropped, so the tables keep their size.
        static const quint8 states[] = {3, 4, 0, 5};
        frames.raw(FramePacket(16, WireWriter().int32(client).int8(states[r.below(4)]).take()));
    }
    // The burst already sent step 0, so the first call here sends step 1 and the totals go on from
    // there.
    frames.raw(FramePacket(49, clientStatsPayload(m_shape, n + 1)));
    return frames.take();
}

}  // namespace fakecore
