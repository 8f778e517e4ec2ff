// Writes the seed corpora of the fuzz targets: corpus/<target>/seed-N for each. The
// receive loop and the dispatcher get the generated big core's burst (a small shape) cut
// into frames, a few frames of every opcode, and runs of several frames (the receiver
// also in pieces of several sizes); given a recorded core login they get that one's frames
// too. Every other target gets a few
// files of its format, good and bad.
//
// Usage: fuzz_seed <corpus folder> [recorded login]

#include "fakecore/big_core.h"
#include "fakecore/fake_core.h"
#include "foundation/wire/wire_codec.h"
#include "links/echo_packet.h"
#include "links/link_list_file.h"
#include "links/link_message.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QMap>
#include <cstdio>

using torvane::DecodeInt;

namespace {

class Corpus {
public:
    explicit Corpus(QString root) : m_root(std::move(root)) {}

    void add(const QString& target, const QByteArray& input) {
        const QString dir = m_root + "/" + target;
        if (!QDir().mkpath(dir)) fail("cannot create " + dir);
        QFile file(QStringLiteral("%1/seed-%2").arg(dir).arg(m_count[target]++, 4, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly) || file.write(input) != input.size()) fail("cannot write " + file.fileName());
    }
    int written(const QString& target) const { return m_count.value(target); }

    [[noreturn]] static void fail(const QString& why) {
        std::fprintf(stderr, "fuzz_seed: %s\n", qPrintable(why));
        std::exit(1);
    }

private:
    QString m_root;
    QMap<QString, int> m_count;
};

// Frames of int32 length (opcode included), uint16 opcode, payload, after `skip` bytes.
QList<QByteArray> CutFrames(const QByteArray& stream, qsizetype skip) {
    QList<QByteArray> frames;
    qsizetype at = skip;
    while (at + 6 <= stream.size()) {
        const qint64 length = DecodeInt(QByteArrayView(stream).sliced(at, 4));
        if (length < 2 || at + 4 + length > stream.size()) break;
        frames << stream.mid(at, 4 + length);
        at += 4 + length;
    }
    return frames;
}

quint16 OpcodeOf(const QByteArray& frame) { return quint16(DecodeInt(QByteArrayView(frame).sliced(4, 2))); }

constexpr qsizetype MaxSeedFrame = 8 * 1024;

// A few frames of every opcode in `stream`, one by one and several in one input, for the
// receiver (after a mode byte: bit 7 the greeting goes first, bits 0-5 the read size) and
// for the dispatcher (the frames alone).
void AddFrameSeeds(Corpus& corpus, const QByteArray& stream, qsizetype skip, int perOpcode) {
    QMap<quint16, int> taken;
    const QList<QByteArray> frames = CutFrames(stream, skip);
    QByteArray run;
    for (const QByteArray& frame : frames) {
        // The fuzzer's inputs grow to its largest seed; a long console text would slow
        // every run for nothing the shorter frames do not reach.
        if (frame.size() > MaxSeedFrame || taken[OpcodeOf(frame)]++ >= perOpcode) continue;
        corpus.add("fuzz_receiver", char(0x80) + frame);
        corpus.add("fuzz_dispatch", frame);
        if (run.size() + frame.size() <= 4096) run += frame;
    }
    // Several records in one input, arriving whole and in small pieces.
    corpus.add("fuzz_receiver", char(0x80) + run);
    corpus.add("fuzz_receiver", char(0x80 | 7) + run);
    corpus.add("fuzz_receiver", char(0x80 | 1) + run.left(512));
    corpus.add("fuzz_receiver", char(0x80 | 5) + run);
    corpus.add("fuzz_dispatch", run);
}

void AddCoreFrames(Corpus& corpus, const QString& recorded) {
    fakecore::BigCoreShape shape;
    shape.downloads = 3;
    shape.chunks = 5;
    shape.servers = 3;
    shape.clients = 4;
    shape.sourcesPerClient = 2;
    shape.results = 3;
    shape.options = 4;
    shape.consoleBytes = 300;
    AddFrameSeeds(corpus, fakecore::bigCoreBurst(shape), 0, 3);
    fakecore::BigCoreTrickle trickle(shape);
    AddFrameSeeds(corpus, trickle.step() + trickle.step(), 0, 2);
    // The greeting alone, as the core sends it first (no mode bit 7).
    corpus.add("fuzz_receiver", char(0) + fakecore::coreProtocolLong(41));
    if (recorded.isEmpty()) return;
    QFile file(recorded);
    if (!file.open(QIODevice::ReadOnly)) Corpus::fail("cannot read " + recorded);
    const QByteArray login = file.readAll();
    AddFrameSeeds(corpus, login, 14, 3);  // after the 14-byte greeting
}

void AddWhois(Corpus& corpus) {
    // The mode byte: bits 0-1 the registry that answered, bits 2-5 those asked before.
    const QList<QByteArray> replies = {
        "% whois\r\n\r\ninetnum:        192.0.2.0 - 192.0.2.255\r\nnetname:        EXAMPLE-NET\r\n"
        "country:        DE\r\nstatus:         ASSIGNED PA\r\n",
        "netname: DTAG-DIAL\ncountry: DE\n",
        "inetnum: 0.0.0.0 - 255.255.255.255\nstatus: ALLOCATED UNSPECIFIED\ncountry: EU\n",
        "status: ALLOCATED PORTABLE\n",
        "OrgName: Example\nOrgID: EXMPL-1\nCountry: US\n",
        "OrgID: AOL-2\n",
        "country:\n\ncountry: FR\nnetname: OTHER\n",
    };
    for (int from = 0; from < 4; ++from)
        for (const QByteArray& reply : replies) corpus.add("fuzz_whois_reply", char(from) + reply);
}

void AddConfig(Corpus& corpus) {
    const QByteArray key("\x12\x34\x56\x78", 4);
    corpus.add("fuzz_config_ini", key +
        "[cfg]\r\nserver=127.0.0.1\r\nport=4001\r\ncryptpass=5A3F00C1\r\nreconnect=1\r\nusepw=0x1\r\n"
        "stats_bg=0xFFFFFF\r\ngraphupdateint=250\r\nwhoisripe=whois.ripe.net\r\n"
        "[sizes]\r\nmainheight=600\r\nmainwidth=-1\r\n[stats]\r\nalldlcounter=9223372036854775807\r\n"
        "allulcounter=0x7fffffffffffffff\r\nolddlcounter=oops\r\n[columns]\r\ndllist.widths=30,60,120,80\r\n"
        "dllist.order=0,3,1,2\r\ndllist.sort=3,desc\r\nserverlist.widths=1,2,3,4\r\nserverlist.sort=0,asc\r\n");
    corpus.add("fuzz_config_ini", key + "; comment\n[CFG]\nSERVER = host.example\npass=murkel\nunknown=1\n[other]\nx=y\n");
    corpus.add("fuzz_config_ini", QByteArray(4, '\0') + "[cfg]\ncryptpass=ABC\nport=+65536\nport=0x\n[columns]\n"
                                                   "dllist.order=0,0,1,2\ndllist.widths=1,,2\n");
    corpus.add("fuzz_config_ini", key + "[cfg\n]\n[]\n=\n==\n[stats]\noldulcounter=-9223372036854775808\n");
}

void AddLinks(Corpus& corpus) {
    const QList<QByteArray> links = {
        "ed2k://|file|some%20file.avi|734003200|0123456789ABCDEF0123456789ABCDEF|/",
        "ed2k://%7Cfile%7Cname%7C100%7C0123456789ABCDEF0123456789ABCDEF%7C/",
        "ED2K://%7cserver%7c192.0.2.1%7c4661%7c/",
        "ed2k://|server|192.0.2.1|4661|/",
        "fha://|boot|peer.example.org|4665|",
        "fha://%7Cboot%7C10.0.0.1%7C65535%7C",
        "FHA://|BOOT|256.1.1.1|0|",
        "fha://|boot|-bad-.example|4665",
        "http://example.org/",
        "",
    };
    for (const QByteArray& link : links) corpus.add("fuzz_link_parse", link);

    corpus.add("fuzz_link_list", torvane::FormatLinkList(links));
    corpus.add("fuzz_link_list", "one\rtwo\nthree\r\n\r\nlast");
    corpus.add("fuzz_link_list", "\r\r\n\n");

    for (int scene = 0; scene < 4; ++scene)
        for (qint32 kind : {1, 2, 3, 0, -1})
            for (const QByteArray& link : links.first(6))
                corpus.add("fuzz_link_message", char(scene) + torvane::EncodeLinkMessage(kind, link));
    corpus.add("fuzz_link_message", QByteArray(1, '\3') + "\1\0");
}

void AddMimeapps(Corpus& corpus) {
    const QList<QByteArray> files = {
        "[Default Applications]\nx-scheme-handler/ed2k=other.desktop;torvane.desktop;\n"
        "text/html=firefox.desktop\n\n[Added Associations]\nx-scheme-handler/fha=other.desktop;\n",
        "# comment\r\n[Added Associations]\r\nx-scheme-handler/ed2k=a.desktop\r\n",
        "[Default Applications]\n  x-scheme-handler/fha = b.desktop ; \n[Default Applications]\n",
        "[Desktop Entry]\nType=Application\nName=Other\nExec=/usr/bin/other --open %u\n",
        "[Desktop Entry]\nExec=\"/opt/with blank/prog\" %u\n[Desktop Action new]\nExec=x\n",
        "",
    };
    for (int scheme = 0; scheme < 2; ++scheme)
        for (const QByteArray& file : files) corpus.add("fuzz_mimeapps", char(scheme) + file);
}

void AddEcho(Corpus& corpus) {
    QByteArray reply = torvane::IcmpEchoRequest(0x1234, 7, "torvane echo");
    reply[0] = 0;
    corpus.add("fuzz_echo_reply", reply);
    corpus.add("fuzz_echo_reply", torvane::IcmpEchoRequest(1, 2, ""));
    corpus.add("fuzz_echo_reply", QByteArray("\3\3\0\0\0\0\0\0", 8));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: fuzz_seed <corpus folder> [recorded core login]\n");
        return 2;
    }
    Corpus corpus(QString::fromLocal8Bit(argv[1]));
    AddCoreFrames(corpus, argc == 3 ? QString::fromLocal8Bit(argv[2]) : QString());
    AddWhois(corpus);
    AddConfig(corpus);
    AddLinks(corpus);
    AddMimeapps(corpus);
    AddEcho(corpus);
    for (const char* target : {"fuzz_receiver", "fuzz_dispatch", "fuzz_whois_reply", "fuzz_config_ini", "fuzz_link_list",
                               "fuzz_link_message", "fuzz_link_parse", "fuzz_mimeapps", "fuzz_echo_reply"})
        std::printf("%s: %d seeds\n", target, corpus.written(QString::fromLatin1(target)));
    return 0;
}
