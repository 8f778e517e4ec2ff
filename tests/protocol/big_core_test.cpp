// The big core of the simulator: what its burst holds, that it is reproducible and that
// the program's decoders read every record of it; and an early login, where the core
// sends its whole state twice, against the program.

#include "clients/client_info.h"
#include "core_link/core_options.h"
#include "downloads/file_messages.h"
#include "fakecore/big_core.h"
#include "fakecore/scenario.h"
#include "foundation/report_list/report_list.h"
#include "foundation/wire/wire_codec.h"
#include "search/result_messages.h"
#include "support/program_on_core.h"
#include "support/test_support.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace torvane;
using fakecore::BigCoreShape;

namespace {

// Small enough to count by hand, yet the tests below lean on these numbers: 200 clients with 2
// sources give 400 source records, ten for each of the 40 downloads, and the four expected friends
// follow from 200 clients. Changing a value here means working out those expectations again.
BigCoreShape smallShape() {
    BigCoreShape s;
    s.seed = 3;
    s.downloads = 40;
    s.chunks = 20;
    s.servers = 30;
    s.clients = 200;
    s.sourcesPerClient = 2;
    s.results = 25;
    s.options = 12;
    s.consoleBytes = 6400;
    return s;
}

// The opcode is kept beside the body, although the body starts with the same two bytes, so that
// counting and choosing a decoder need no second decode.
struct Frame {
    quint16 opcode;
    QByteArray body;  // opcode and payload, as decoders get it
};

// Splits a burst by its length fields alone. The int32 length counts the opcode and the payload
// but not its own four bytes, so the frame 02 00 00 00 31 00 has length 2 and takes six bytes.
QList<Frame> frames(const QByteArray& bytes) {
    QList<Frame> out;
    qsizetype pos = 0;
    // Six bytes are the least a frame can have, four of length and two of opcode. A shorter rest
    // ends the loop and is caught by the check on pos.
    while (pos + 6 <= bytes.size()) {
        const qint32 length = qint32(DecodeInt(QByteArrayView(bytes).sliced(pos, 4)));
        out.append({quint16(DecodeInt(QByteArrayView(bytes).sliced(pos + 4, 2))), bytes.mid(pos + 4, length)});
        pos += 4 + length;
    }
    // Fails in both directions: stray bytes leave pos short of the size, while a last frame cut
    // short moves pos past it, because the step uses the announced length and not what mid() could
    // deliver.
    EXPECT_EQ(pos, bytes.size()) << "the burst ends with a whole frame";
    return out;
}

// An opcode that never occurs gets no key, so comparing the result with an expected map also fails
// on an opcode nobody expected.
QMap<quint16, qint64> countOpcodes(const QList<Frame>& list) {
    QMap<quint16, qint64> out;
    for (const Frame& f : list) ++out[f.opcode];
    return out;
}

}  // namespace

TEST(BigCore, BurstHoldsEachRecordOnceOrTwice) {
    for (const bool twice : {false, true}) {
        SCOPED_TRACE(twice ? "twice" : "once");
        BigCoreShape shape = smallShape();
        shape.twice = twice;
        // With twice set, the expected counts double, except for opcode 19, which stays at 2.
        const qint64 n = twice ? 2 : 1;
        // Frames expected per opcode, derived from smallShape(): opcode 10 has 200 clients * 2
        // sources = 400 frames, or 800 when sent twice. Opcodes 4 and 5 both follow the 25
        // results, 36 the 12 options, 26 the 30 servers, 43 the 40 downloads and 15 the 200
        // clients.
        const QMap<quint16, qint64> expected{
            {20, 4 * n},  {19, 2},     {1, 1 * n},  {36, 12 * n}, {26, 30 * n},  {43, 40 * n},
            {15, 200 * n}, {10, 400 * n}, {49, 1 * n}, {4, 25 * n},  {5, 25 * n},
        };
        fakecore::BigCoreBurst burst(shape);
        QByteArray bytes;
        // The call does the work: it adds a piece to bytes and the loop runs until it returns
        // false. The small limit forces many pieces, so joins between them are tested too.
        while (burst.fill(bytes, 1000)) {}
        EXPECT_EQ(countOpcodes(frames(bytes)), expected);
        // The burst's own tally is held against the frames counted from the bytes, so neither can
        // drift unnoticed.
        EXPECT_EQ(burst.frames(), expected);
        EXPECT_EQ(burst.bytes(), bytes.size());
        EXPECT_EQ(bytes, fakecore::bigCoreBurst(shape)) << "pieces add up to the whole";
    }
}

TEST(BigCore, TheSameSeedGivesTheSameBytes) {
    const BigCoreShape a = smallShape();
    BigCoreShape b = a;
    // The seed is the one field that differs, so unequal bytes below can come from nothing else.
    b.seed = 4;
    EXPECT_EQ(fakecore::bigCoreBurst(a), fakecore::bigCoreBurst(a));
    EXPECT_NE(fakecore::bigCoreBurst(a), fakecore::bigCoreBurst(b));
    // Two generators of the same shape are stepped side by side; equal first steps show that the
    // output depends on the shape and not on anything the two share.
    fakecore::BigCoreTrickle t1(a), t2(a);
    const QByteArray step = t1.step();
    EXPECT_EQ(step, t2.step());
    EXPECT_NE(t1.step(), step) << "each step moves on";
    // One step is five frames. The parentheses around the map keep the macro from splitting its
    // arguments at the commas inside the braces.
    EXPECT_EQ(countOpcodes(frames(step)), (QMap<quint16, qint64>{{46, 2}, {16, 2}, {49, 1}}));
}

TEST(BigCore, TheProgramsDecodersReadEveryRecord) {
    const BigCoreShape shape = smallShape();
    // Sets of record numbers: a number that comes twice is held once, so the sizes checked at the
    // end also show that no two records of a kind share a number.
    QSet<qint32> files, clients, results;
    for (const Frame& f : frames(fakecore::bigCoreBurst(shape))) {
        if (f.opcode == 43) {
            const file_info file = DecodeFileInfo(f.body);
            // The chunk states, the availability and the ages come from separate fields of the
            // record but must all describe the same 20 chunks.
            EXPECT_EQ(file.chunks.size(), shape.chunks);
            EXPECT_EQ(file.availability.size(), shape.chunks);
            EXPECT_EQ(file.chunk_ages.texts().size(), shape.chunks);
            EXPECT_EQ(file.chunk_age_count, shape.chunks);
            EXPECT_FALSE(file.names.isEmpty());
            EXPECT_TRUE(file.names.contains(file.name)) << "the file's own name is one of its names";
            EXPECT_LE(file.downloaded, file.size);
            EXPECT_TRUE(file.state == '0' || file.state == '1');
            files.insert(file.num);
        } else if (f.opcode == 15) {
            const client_info c = DecodeClientInfo(f.body);
            // The hyphen after the number matters: client 7 must start with peer-7- and so cannot
            // pass with the name of client 70.
            EXPECT_TRUE(c.name().startsWith("peer-" + QByteArray::number(c.num) + "-")) << c.name().toByteArray().constData();
            EXPECT_EQ(c.tags().size(), 4);
            EXPECT_NE(c.state, '7');
            clients.insert(c.num);
        } else if (f.opcode == 4) {
            const result_info r = DecodeResultInfo(f.body);  // throws on a record cut short
            EXPECT_EQ(r.tags.first().name, "availability");
            results.insert(r.num);
        } else if (f.opcode == 26) {
            // Servers: the typed tags are read by their types, and newer fields follow.
            WireReader in(f.body, 2 + 8);
            // One byte chooses between two forms: 0 is followed by four plain bytes, another value
            // by a counted string. The branch must consume exactly its own form, or every read
            // after it starts at the wrong place.
            if (in.int8() == 0) in.skip(4);
            else in.string();
            in.skip(2 + 4);
            EXPECT_EQ(in.tagList().size(), 4);
            // Nine bytes lie between the tags and the name. The prefix check that follows would
            // fail if this distance or the tag list were read wrongly.
            in.skip(4 + 4 + 1);
            EXPECT_TRUE(in.string().startsWith("BigCore server "));
            // Read and dropped, to bring the reader to the fields behind the description.
            in.string();
            EXPECT_FALSE(in.atEnd()) << "a newer core's fields come after the description";
            EXPECT_FALSE(in.overrun());
        }
    }
    // Equal sizes mean that every number of the shape arrived and was distinct, as the burst here
    // sends its records once.
    EXPECT_EQ(files.size(), shape.downloads);
    EXPECT_EQ(clients.size(), shape.clients);
    EXPECT_EQ(results.size(), shape.results);
}

TEST(BigCore, ScenarioStepsAndTheirMistakes) {
    const auto ok = fakecore::parseScenario("wait-for 5\nbigcore seed=9 twice clients=7 console=0\ntrickle 3\n");
    ASSERT_TRUE(ok.ok()) << qPrintable(ok.error);
    // Fatal, because the checks below index into the steps.
    ASSERT_EQ(ok.steps.size(), 3);
    EXPECT_EQ(ok.steps[1].kind, fakecore::ScenarioStep::BigCore);
    EXPECT_EQ(ok.steps[1].shape.seed, 9u);
    EXPECT_TRUE(ok.steps[1].shape.twice);
    EXPECT_EQ(ok.steps[1].shape.clients, 7);
    // A written zero is kept as zero and not taken as a missing value, unlike downloads, which is
    // left out and gets its default.
    EXPECT_EQ(ok.steps[1].shape.consoleBytes, 0);
    EXPECT_EQ(ok.steps[1].shape.downloads, 5000) << "left out: the default";
    EXPECT_EQ(ok.steps[2].kind, fakecore::ScenarioStep::Trickle);
    EXPECT_EQ(ok.steps[2].count, 3);
    EXPECT_EQ(ok.steps[2].shape.clients, 7) << "the trickle follows the big core before it";
    EXPECT_FALSE(ok.steps[1].shape.consoleOneLine);

    // The console answer as one line: the same bytes with blanks for the line feeds.
    const auto oneLine = fakecore::parseScenario("bigcore console=640 oneline\n");
    ASSERT_TRUE(oneLine.ok()) << qPrintable(oneLine.error);
    EXPECT_TRUE(oneLine.steps[0].shape.consoleOneLine);
    const QByteArray answer = fakecore::consoleAnswerOneLine(640);
    EXPECT_EQ(answer.size(), 640);
    EXPECT_FALSE(answer.contains('\n'));
    // The first two lines, each followed by a blank, show that the line feed was replaced and not
    // dropped.
    EXPECT_TRUE(answer.startsWith(fakecore::consoleAnswerLine(0) + ' ' + fakecore::consoleAnswerLine(1) + ' '));

    // One mistake each: a negative count, a value on the plain word twice, a key without its
    // value, an unknown key, a number beyond the 32-bit range, a count that is no number and a
    // negative trickle.
    const char* bad[] = {"bigcore clients=-1", "bigcore twice=1", "bigcore servers", "bigcore planets=3",
                         "bigcore downloads=99999999999", "trickle x", "trickle -2"};
    for (const char* text : bad) EXPECT_FALSE(fakecore::parseScenario(text).ok()) << text;
}

namespace {

class EarlyLogin : public ::testing::Test, protected test::ProgramOnCore {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests can use program and
    // core without checking them.
    void SetUp() override { ASSERT_TRUE(build()); }

    // Logs in to a core that plays `shape` and waits until the last console line, sent
    // after every record, has been handled.
    void login(const BigCoreShape& shape) {
        // The shape is written out as scenario text, so a login also goes through the parser. A
        // field added to the shape needs its word here too, or the core plays that field's
        // default. With seed 3 and twice set, the text starts with bigcore seed=3 twice
        // downloads=40.
        const QString step = QStringLiteral("bigcore seed=%1%2 downloads=%3 chunks=%4 servers=%5 clients=%6 "
                                            "sources=%7 results=%8 options=%9 console=%10")
                                 .arg(shape.seed)
                                 .arg(shape.twice ? " twice" : "")
                                 .arg(shape.downloads)
                                 .arg(shape.chunks)
                                 .arg(shape.servers)
                                 .arg(shape.clients)
                                 .arg(shape.sourcesPerClient)
                                 .arg(shape.results)
                                 .arg(shape.options)
                                 .arg(shape.consoleBytes);
        // Set before connecting, and held back by wait-for 5 until the program has sent its
        // password, which is opcode 5.
        ASSERT_TRUE(core.playScenario("wait-for 5\n" + step + "\n")) << qPrintable(core.lastError());
        program->connection().connectToCore();
        // Line numbers start at 0, so the last one is the count less one; the shape must therefore
        // produce at least one console line.
        const QString last =
            QString::fromLatin1(fakecore::consoleAnswerLine(fakecore::consoleAnswerLines(shape.consoleBytes) - 1));
        ASSERT_TRUE(test::waitUntil([&] { return program->console().contains(last); }, 20000));
    }

    // Returns a sorted list and not a set, so a row shown twice stays visible as a duplicate. The
    // order is that of texts: 10 comes before 2, and expected lists must be sorted the same way.
    QStringList captions(const char* list) {
        QStringList out;
        ReportList& l = program->lists().get(list);
        for (int r = 0; r < l.count(); ++r) out << l.caption(r);
        out.sort();
        return out;
    }
};

}  // namespace

TEST_F(EarlyLogin, EveryRecordTwiceUpdatesRowsInPlace) {
    BigCoreShape shape = smallShape();
    shape.twice = true;
    login(shape);

    QStringList numbers;
    for (int i = 1; i <= shape.downloads; ++i) numbers << QString::number(i);
    numbers.sort();
    EXPECT_EQ(captions("dllist"), numbers) << "each download shows once";
    EXPECT_EQ(program->downloads().files().count(), shape.downloads);
    EXPECT_EQ(program->clients().table().count(), shape.clients);
    // Every fiftieth client from number 1 on is a friend: 1, 51, 101 and 151, given here in text
    // order.
    EXPECT_EQ(captions("friendsuserlist"), (QStringList{"1", "101", "151", "51"})) << "each friend shows once";
    EXPECT_EQ(program->coreOptions().list().count(), shape.options);

    // Sources listed twice count once: each file has its clients, each counted by state.
    static const char states[] = "4403406154";
    // Rebuilds by a plain double loop which clients each download should have. The index i starts
    // at 0 while download numbers start at 1, hence find(i + 1).
    for (int i = 0; i < shape.downloads; ++i) {
        const file_info* file = program->downloads().files().find(i + 1);
        ASSERT_TRUE(file);
        int sources = 0, counted = 0, connected = 0;
        for (int c = 1; c <= shape.clients; ++c)
            for (int j = 0; j < shape.sourcesPerClient; ++j) {
                // Sources are dealt round the downloads in turn. Client 3 has slots 4 and 5 and
                // client 23 has 44 and 45, which wrap to 4 and 5 again, so index 4 gets clients 3,
                // 23 and so on up to 183, ten in all.
                if (((c - 1) * shape.sourcesPerClient + j) % shape.downloads != i) continue;
                ++sources;
                // A client in state 6 is listed as a source but left out of source_count. Index 10
                // gets clients 6, 26 and so on, all in state 6: ten sources, none counted.
                counted += states[c % 10] != '6';
                connected += states[c % 10] == '3';
            }
        EXPECT_EQ(file->sources.size(), sources) << file->num;
        EXPECT_EQ(file->source_count, counted) << file->num;
        EXPECT_EQ(file->connected_count, connected) << file->num;
    }
}

// A burst generated before the program connects goes out from memory: the same bytes as
// one generated while sending, and only for the shape it was made for.
TEST_F(EarlyLogin, APreparedBurstGoesOutFromMemoryForItsShapeOnly) {
    const BigCoreShape shape = smallShape();
    BigCoreShape other = shape;
    other.seed = shape.seed + 1;
    // Two bursts are prepared, the unwanted one first, so the login below has to pick by shape and
    // cannot simply take the first.
    core.prepareBigCore(other);
    core.prepareBigCore(shape);
    const fakecore::BigCoreBurst* prepared = core.lastBurst();
    EXPECT_EQ(prepared, nullptr) << "preparing sends nothing";

    login(shape);
    ASSERT_TRUE(core.lastBurst());
    EXPECT_EQ(core.lastBurst()->shape(), shape);
    // The whole burst must have been handed out, not merely enough of it for the last console line
    // to appear.
    EXPECT_TRUE(core.lastBurst()->atEnd());
    const QByteArray expected = fakecore::bigCoreBurst(shape);
    EXPECT_EQ(core.lastBurst()->bytes(), expected.size());
    // The program has received the greeting and the burst and nothing else; a burst sent twice or
    // a stray packet would show up in this sum.
    EXPECT_EQ(qint64(program->connection().receiver().receivedBytes()),
              fakecore::coreProtocolLong(41).size() + expected.size());
    EXPECT_EQ(program->downloads().files().count(), shape.downloads);
    EXPECT_EQ(program->clients().table().count(), shape.clients);
    EXPECT_EQ(program->coreOptions().list().count(), shape.options);

    // A shape nobody prepared is generated as it goes, by a generator of its own.
    const fakecore::BigCoreBurst* used = core.lastBurst();
    BigCoreShape unprepared = shape;
    // One differing field is enough to make the prepared burst unusable. The connection is already
    // open, so the burst is started directly, without a scenario.
    unprepared.servers = 3;
    core.streamBigCore(unprepared);
    ASSERT_TRUE(core.lastBurst());
    EXPECT_NE(core.lastBurst(), used);
    EXPECT_EQ(core.lastBurst()->shape(), unprepared);
}
