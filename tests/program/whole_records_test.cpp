// Every kind of record the program decodes, fed cut short at every length through the
// program's dispatch: nothing changes, and the refusal is counted and logged. Whole, the
// record applies. Real records come from a recorded login burst of a current core;
// kinds the recording lacks are made with the core simulator's field encoder.

#include "clients/clients.h"
#include "core_link/core_options.h"
#include "downloads/downloads.h"
#include "fakecore/scenario.h"
#include "foundation/clock.h"
#include "foundation/report_list/report_list.h"
#include "foundation/wire/wire_codec.h"
#include "program/program.h"
#include "protocol/commands.h"
#include "servers/networks.h"
#include "settings/settings.h"
#include "supervisor/statistics.h"
#include "support/headless_program.h"
#include "support/recorded.h"
#include "support/scripted_prompter.h"
#include "support/test_support.h"
#include "uploads/uploads.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

using namespace torvane;

namespace {

// Bodies (opcode + payload) of every frame of the recording, the greeting included.
QList<QByteArray> recordedBodies() {
    // Frames keep their recorded order and their repeats, so the login test can replay the burst
    // as it came.
    QList<QByteArray> bodies;
    for (const test::RecordedFrame& f : test::RecordedLoginFrames()) bodies.append(f.body);
    return bodies;
}

// The shortest recorded body of each opcode (the first of equals): small and real.
std::map<quint16, QByteArray> shortestRecorded(const QList<QByteArray>& bodies) {
    std::map<quint16, QByteArray> out;
    for (const QByteArray& b : bodies) {
        // The first two bytes of a body are its opcode; a body must have at least these two for
        // first(2) to be valid.
        const auto op = quint16(DecodeInt(b.first(2)));
        auto it = out.find(op);
        if (it == out.end() || b.size() < it->second.size()) out[op] = b;
    }
    return out;
}

// Builds a body the way a core would send it, the two opcode bytes followed by the encoded fields.
// A mistake in the field text fails the test but does not stop it: the result is then the bare
// opcode.
QByteArray made(quint16 opcode, const char* fields) {
    QString error;
    const std::optional<QByteArray> payload = fakecore::parseFields(QString::fromLatin1(fields), &error);
    EXPECT_TRUE(payload.has_value()) << fields << ": " << error.toStdString();
    return EncodeInt(2, opcode) + payload.value_or(QByteArray());
}

// Nothing ticks here: the supervisor's timer only runs once the program has started up.
struct Headless : test::HeadlessProgram {};

// Hex keeps bytes of unknown encoding comparable and readable in a failure message. It also holds
// no percent sign, so a later arg() call cannot take part of a name for a place marker.
QString joined(const QList<QByteArray>& texts) { return QString::fromLatin1(texts.join('|').toHex()); }

// Everything the decoders can change, one line per item, so a difference shows where.
QStringList snapshot(Program& p) {
    // The result is compared as a whole with an earlier snapshot of the same program, so anything
    // added here must stay the same while no record is applied. A clock reading or a running count
    // of refusals would break the comparison.
    QStringList out;
    QStringList names = p.lists().names();
    names.sort();
    for (const QString& name : names) {
        const ReportList& list = p.lists().get(name);
        for (int r = 0; r < list.count(); ++r) out << name + ": " + list.rowTexts(r).join(u'|');
    }
    // The table is read directly besides the list rows above, because a half-applied record could
    // alter a field that no column shows.
    const FileTable& files = p.downloads().files();
    for (int i = 0; i < files.count(); ++i) {
        const file_info& f = files.at(i);
        QStringList sources;
        for (qint32 s : f.sources) sources << QString::number(s);
        out << QStringLiteral("file %1 net %2 names %3 md4 %4 size %5 got %6 counts %7/%8 state %9")
                   .arg(f.num).arg(f.network).arg(joined(f.names), QString::fromLatin1(f.md4))
                   .arg(f.size).arg(f.downloaded).arg(f.core_count1).arg(f.core_count2).arg(QChar(f.state))
            << QStringLiteral("  chunks %1 avail %2 rate %3 ages %4 age %5 name %6")
                   .arg(QString::fromLatin1(f.chunks.toHex()), QString::fromLatin1(f.availability.toHex()),
                        QString::fromLatin1(f.rate), joined(f.chunk_ages.texts()), QString::fromLatin1(f.age.toHex()),
                        QString::fromLatin1(f.name.toHex()))
            << QStringLiteral("  sources %1 (%2, %3) shown %4 seen %5")
                   .arg(sources.join(u',')).arg(f.source_count).arg(f.connected_count).arg(f.name_index)
                   .arg(f.last_info_time);
    }
    const ClientTable& clients = p.clients().table();
    for (int i = 0; i < clients.count(); ++i) {
        const client_info& c = clients.at(i);
        QStringList tags, browsed;
        for (const Tag& t : c.tags()) tags << QString::fromLatin1(t.name + '=' + t.value);
        for (qint32 b : c.browsed()) browsed << QString::number(b);
        out << QStringLiteral("client %1 net %2 at %3 state %4 type %5 name %6 tags %7 browsed %8")
                   .arg(c.num).arg(c.network).arg(QString::fromLatin1(c.location_name().toByteArray().toHex()))
                   .arg(int(c.state)).arg(c.client_type).arg(QString::fromLatin1(c.name().toByteArray().toHex()))
                   .arg(tags.join(u','), browsed.join(u','));
    }
    for (const shared_info& s : p.uploads().sharedTable().entries())
        out << QStringLiteral("shared %1 net %2 name %3 size %4 up %5 asked %6 md4 %7")
                   .arg(s.num).arg(s.network).arg(QString::fromLatin1(s.name.toHex()))
                   .arg(s.size).arg(s.uploaded).arg(s.requests).arg(QString::fromLatin1(s.md4));
    for (const file_network_info& n : p.networks().table().entries())
        out << QStringLiteral("network %1 %2").arg(n.num).arg(QString::fromLatin1(n.name.toHex()));
    // Totals are kept apart from the tables, so a record that only moves these numbers would
    // otherwise leave no trace in the snapshot.
    const TransferCounters& t = p.uploads().counters();
    out << QStringLiteral("counters %1 %2 %3 %4 %5 %6 %7 %8 %9 %10")
               .arg(t.SessionUploaded).arg(t.SessionDownloaded).arg(t.SharedBytes).arg(t.SharedFileCount)
               .arg(t.UploadRate1).arg(t.DownloadRate1).arg(t.UploadRate2).arg(t.DownloadRate2)
               .arg(t.DownloadingFileCount).arg(t.DownloadedFileCount);
    // Console lines belong to the state that a refusal must leave alone. The message about the
    // refusal itself goes to the protocol log, which the test captures separately.
    for (const QString& line : p.console().lines()) out << "console: " + line;
    out << "status: " + p.shell().statusText() << QStringLiteral("views %1").arg(int(p.shell().viewsEnabled()));
    for (const SettingDef& d : Settings::definitions())
        out << QStringLiteral("setting %1 = %2 %3")
                   .arg(d.name, p.settings().value(d.id).toString(),
                        p.settings().isEnabled(d.id) ? QStringLiteral("on") : QStringLiteral("off"));
    return out;
}

// Known clients, a download and a shared file, so that records about them have
// something to change.
void tellTheBasics(Program& p) {
    // The numbers tie in with the cases further down: ClientState changes client 6, ClientFile and
    // FileAddSource name client 5, FileAddSource and FileDownloaded name file 30, and the two
    // upload cases name shared file 7. Changing a number here means changing it there, or the
    // whole record may find nothing to change.
    const QByteArray basics[] = {
        made(opcode::ClientInfo, R"(i32:5 i32:1 i8:0 ip:10.0.0.5 i16:4662 i8:4 i8:0 i16:0 s:"five")"),
        made(opcode::ClientInfo, R"(i32:6 i32:1 i8:0 ip:10.0.0.6 i16:4662 i8:4 i8:1 i16:0 s:"six")"),
        made(opcode::FileInfo, R"(i32:30 i32:1 strs:["movie.avi"] md4:00112233445566778899aabbccddeeff )"
                               R"(i32:1000000 i32:1000 i32:0 i32:0 i8:0 s:"0000" hex:040001020304 s:"512" )"
                               R"(strs:["1","2","3","4"] s:"77" i8:0 s:"movie.avi")"),
        made(opcode::SharedFileInfo, R"(i32:7 i32:1 s:"song.mp3" i32:4000 i64:100 i32:2 )"
                                     R"(md4:0123456789abcdeffedcba9876543210)"),
    };
    // A failed ASSERT leaves only this helper, not the calling test. The caller therefore checks
    // rejectedCount() right afterwards.
    for (const QByteArray& b : basics) ASSERT_TRUE(p.dispatcher().dispatch(b));
}

// The read length includes the two opcode bytes. A value of -1 stands for the whole body, used for
// made records, which carry no trailing fields.
struct RecordCase {
    const char* kind;
    QByteArray body;
    // How much of the body the program reads; what follows are fields of newer cores
    // (or, for console text, more of the text), so longer prefixes are whole records.
    qsizetype read;
};

}  // namespace

TEST(WholeRecords, EveryPrefixOfARecordIsRefusedAndChangesNothing) {
    const QList<QByteArray> bodies = recordedBodies();
    ASSERT_FALSE(bodies.isEmpty());
    const std::map<quint16, QByteArray> real = shortestRecorded(bodies);
    // A kind missing from the recording gives an empty body, which the size check at the start of
    // the loop below turns into a failure before the body is cut.
    auto recorded = [&](quint16 op) { return real.count(op) ? real.at(op) : QByteArray(); };
    const QByteArray clientStats = recorded(opcode::ClientStats);
    const QByteArray fileInfo = recorded(opcode::FileInfo);
    const QByteArray networkInfo = recorded(opcode::NetworkInfo);
    const QByteArray greeting = recorded(opcode::CoreProtocol);

    // A worked case: NetworkInfo reads 2 + 4 + 2 + 13 = 21 bytes, so its prefixes of 2 to 20 bytes
    // must be refused, 19 in number, and those from 21 bytes on must be accepted.
    const RecordCase cases[] = {
        // The greeting of a current core: the version, then its two highest opcodes.
        {"CoreProtocol", greeting, 2 + 4},
        {"OptionsInfo", recorded(opcode::OptionsInfo), recorded(opcode::OptionsInfo).size()},
        {"ConsoleText", recorded(opcode::ConsoleText), 2 + 2},
        // "Global Shares" (13 bytes); the core adds a flag, its config file and counters.
        {"NetworkInfo", networkInfo, 2 + 4 + 2 + 13},
        // The core adds 4 bytes after the name.
        {"FileInfo", fileInfo, fileInfo.size() - 4},
        // Ten fields of 52 bytes; the core adds a list of network numbers.
        {"ClientStats", clientStats, 2 + 52},
        {"ClientInfo", made(opcode::ClientInfo, R"(i32:9 i32:2 i8:1 s:"peer-place" hex:11111111111111111111111111111111 )"
                                                R"(i8:3 i8:1 i16:2 tag:0:"port":4662 tag:2:"client":"eMule" s:"nine")"),
         -1},
        {"ClientState", made(opcode::ClientState, "i32:6 i8:3"), -1},
        {"ClientFile", made(opcode::ClientFile, R"(i32:5 s:"shared/dir" i32:77)"), -1},
        {"FileAddSource", made(opcode::FileAddSource, "i32:30 i32:5"), -1},
        {"FileDownloaded", made(opcode::FileDownloaded, R"(i32:30 i32:5000 s:"2048.5")"), -1},
        {"SharedFileInfo", made(opcode::SharedFileInfo, R"(i32:8 i32:1 s:"other.ogg" i32:9000 i64:10 i32:1 )"
                                                        R"(md4:ffeeddccbbaa99887766554433221100)"),
         -1},
        {"SharedFileUpload", made(opcode::SharedFileUpload, "i32:7 i64:2500 i32:9"), -1},
        {"SharedFileUnshared", made(opcode::SharedFileUnshared, "i32:7"), -1},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_GE(c.body.size(), 2);
        const qsizetype read = c.read < 0 ? c.body.size() : c.read;
        const auto op = quint16(DecodeInt(c.body.first(2)));
        // A fresh program for each kind, so that neither the counter nor the state carries over
        // from the case before.
        Headless h;
        Program& p = h.program;
        tellTheBasics(p);
        // The counts below start from zero, so the basics must have gone in without a refusal.
        ASSERT_EQ(p.dispatcher().rejectedCount(), 0);
        // Taken after the basics and before the first cut record. The log capture also opens only
        // now, so its lines match the refusals of the loop one for one.
        const QStringList before = snapshot(p);
        const test::CapturedLog log("torvane.protocol");

        // Starting at 2 leaves the opcode whole, so dispatch still knows the kind and only the
        // payload is short. The first pass makes refusal number 1, hence n - 1 in the checks.
        for (qsizetype n = 2; n < read; ++n) {
            EXPECT_FALSE(p.dispatcher().dispatch(c.body.first(n))) << n << " bytes";
            EXPECT_EQ(p.dispatcher().rejectedCount(), n - 1) << n << " bytes";
            // Fatal on purpose: last() below needs a line to read, and once the counts have
            // drifted apart the later lengths would only repeat the failure.
            ASSERT_EQ(log.lines().size(), n - 1) << n << " bytes";
            EXPECT_TRUE(log.lines().last().startsWith(QStringLiteral("rejected opcode %1 length %2: ").arg(op).arg(n)))
                << log.lines().last().toStdString();
            // The same program takes one cut record after another, so a change that slipped
            // through would show at the length that caused it.
            const QStringList now = snapshot(p);
            ASSERT_EQ(now, before) << n << " bytes";
        }
        const qint64 refused = p.dispatcher().rejectedCount();
        EXPECT_EQ(refused, read - 2);

        // The whole record goes to the program that has just refused its prefixes, which shows
        // that the refusals did not keep it from being applied.
        EXPECT_TRUE(p.dispatcher().dispatch(c.body));
        EXPECT_NE(snapshot(p), before) << "the whole record changes something";
        // Runs only where the body is longer than what is read; for the made records and
        // OptionsInfo there is nothing left to cut.
        for (qsizetype n = read; n < c.body.size(); ++n)
            EXPECT_TRUE(p.dispatcher().dispatch(c.body.first(n))) << n << " bytes: trailing fields are optional";
        EXPECT_EQ(p.dispatcher().rejectedCount(), refused);
        EXPECT_EQ(log.lines().size(), refused);
    }
}

TEST(WholeRecords, TheRecordedLoginBurstDecodesWithoutARefusal) {
    const QList<QByteArray> bodies = recordedBodies();
    ASSERT_EQ(bodies.size(), 22'308);
    // One program takes the entire burst in order, so later records meet the state built up by
    // earlier ones, as in a real login.
    Headless h;
    Program& p = h.program;
    const test::CapturedLog log("torvane.protocol");
    int decoded = 0;
    // dispatch() also returns false for a kind that nobody reads, without counting a refusal. That
    // is why the decoded count and rejectedCount() are checked separately: 288 bodies are passed
    // over, 22,020 are decoded, and none is refused.
    for (const QByteArray& b : bodies) decoded += p.dispatcher().dispatch(b) ? 1 : 0;
    EXPECT_EQ(p.dispatcher().rejectedCount(), 0);
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().value(0).toStdString();
    // Everything but the kinds nobody reads (31, 36 and 38).
    EXPECT_EQ(decoded, 22'308 - 1 - 211 - 76);
    EXPECT_EQ(p.downloads().files().count(), 2001);
    EXPECT_EQ(p.networks().table().size(), 4);
    // The counter must agree with the number of files in the table above; the two are held
    // separately.
    EXPECT_EQ(p.uploads().counters().DownloadingFileCount, 2001);
    EXPECT_GT(p.coreOptions().list().count(), 200);
}
