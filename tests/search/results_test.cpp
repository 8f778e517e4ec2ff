// Result records from the wire, their assignment to searches, closing searches and the
// cells of the result list.

#include "search/message_body.h"
#include "foundation/wire/wire_codec.h"
#include "protocol/commands.h"
#include "protocol/dispatcher.h"
#include "search/result_messages.h"
#include "search/result_texts.h"
#include "foundation/text/number_text.h"
#include "search/searches.h"
#include "servers/network_table.h"
#include "support/recording_sender.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace torvane;
using test::hex;

namespace {

using test::body;

// A result with one tag of every type real cores send.
const QString kTypedResult = QStringLiteral(
    "i32:7 i32:2 strs:[\"first.avi\",\"second.avi\"] md4:00112233445566778899aabbccddeeff "
    "i32:0x90000000 s:\"avi\" s:\"Video\" i16:7 "
    "tag:0:\"availability\":3 tag:1:\"big\":4000000000 tag:2:\"codec\":\"xvid\" "
    "tag:3:\"ip\":10.1.2.3 tag:4:\"port\":4662 tag:5:\"rating\":200 tag:6:\"range\":-1:5");

// The closing i16:0 is the tag count. It takes the last two bytes of the body, which lets a test
// cut it off and put tags of its own there.
QByteArray resultInfo(qint32 num, const QString& name = QStringLiteral("file.avi")) {
    return body(opcode::ResultInfo, QStringLiteral("i32:%1 i32:1 strs:[\"%2\"] md4:000102030405060708090a0b0c0d0e0f "
                                                   "i32:1000 s:\"\" s:\"Audio\" i16:0")
                                        .arg(num)
                                        .arg(name));
}

QByteArray searchResult(qint32 search, qint32 result) {
    return body(opcode::SearchResult, QStringLiteral("i32:%1 i32:%2").arg(search).arg(result));
}

// Declaration order matters: commands holds the sender and searches holds commands. The
// constructor connects first, so every test starts with open searches possible and none started.
struct Rig {
    test::FrameRecorder sender;
    Commands commands{sender};
    Searches searches{commands};
    Rig() { searches.connected(); }
    qint32 start(const char* keywords) {
        SearchInput in;
        in.keywords = QString::fromLatin1(keywords);
        return searches.start(in).search;
    }
};

// Keeps the table's own order, so a comparison checks the order of the records as well as which
// ones are left.
QList<qint32> numbersIn(const ResultTable& table) {
    QList<qint32> out;
    for (int i = 0; i < table.count(); ++i) out.append(table.at(i).num);
    return out;
}

}  // namespace

TEST(ResultInfo, TypedTagsKeepTheirTextForm) {
    const result_info r = DecodeResultInfo(body(opcode::ResultInfo, kTypedResult));
    EXPECT_EQ(r.num, 7);
    EXPECT_EQ(r.network, 2);
    EXPECT_EQ(r.names, (QList<QByteArray>{"first.avi", "second.avi"}));
    // The hash was written in lower case and sent as raw bytes; its text form comes out in upper
    // case.
    EXPECT_EQ(r.md4, QByteArray("00112233445566778899AABBCCDDEEFF"));
    // The value lies above 2^31, so a signed reading would turn it negative.
    EXPECT_EQ(r.size, 0x90000000u);
    EXPECT_EQ(r.format, QByteArray("avi"));
    EXPECT_EQ(r.media, QByteArray("Video"));
    // -1 marks a result that no search has claimed yet. The number is not part of the record and
    // is set later by a claim.
    EXPECT_EQ(r.search_num, -1);
    QList<QByteArray> texts;
    // Tags of every type end up as text, so one comparison covers integers, addresses and the
    // range, whose two ends are joined by a colon.
    for (const Tag& t : r.tags) texts.append(t.name + '=' + t.value);
    EXPECT_EQ(texts, (QList<QByteArray>{"availability=3", "big=4000000000", "codec=xvid", "ip=10.1.2.3",
                                        "port=4662", "rating=200", "range=-1:5"}));
}

TEST(ResultInfo, FieldsOfNewerCoresAfterTheTagsAreIgnored) {
    const auto plain = DecodeResultInfo(body(opcode::ResultInfo, kTypedResult));
    const auto longer = DecodeResultInfo(body(opcode::ResultInfo, kTypedResult + " s:\"comment\" i8:1 i32:99"));
    EXPECT_EQ(longer.num, plain.num);
    EXPECT_EQ(longer.md4, plain.md4);
    EXPECT_EQ(longer.tags.size(), plain.tags.size());
    // The last tag sits right before the extra fields, so it would be the first to show bytes read
    // too far.
    EXPECT_EQ(longer.tags.last().value, QByteArray("-1:5"));
}

// Results are kept as the core sent them and read when first looked at, so the check on
// arrival must take exactly what the decoder reads: every cut, and every byte changed to
// a few telling values, is taken by both or refused by both, and what is kept reads alike.
TEST(ResultInfo, AResultKeptUnreadReadsAsTheDecoderReadsIt) {
    const QByteArray whole = body(opcode::ResultInfo, kTypedResult + " s:\"comment\" i8:1");
    QList<QByteArray> variants;
    // Runs up to and including the full length. Cuts that fall in the extra fields after the tags
    // still hold a complete record, so some of these variants must be taken.
    for (qsizetype n = 0; n <= whole.size(); ++n) variants.append(whole.first(n));
    // Starts behind the 2-byte opcode. Each later byte is replaced by five values in turn, which
    // hits counts, string lengths and tag types as well as plain content.
    for (qsizetype at = 2; at < whole.size(); ++at)
        for (const char value : {'\x00', '\x01', '\x07', '\x09', '\xff'}) {
            QByteArray changed = whole;
            changed[at] = value;
            variants.append(changed);
        }
    int taken = 0;
    for (const QByteArray& v : variants) {
        std::optional<result_info> decoded;
        try {
            decoded = DecodeResultInfo(v);
        } catch (const DecodeError&) {
        }
        std::optional<qint32> checked;
        try {
            checked = CheckResultInfo(v);
        } catch (const DecodeError&) {
        }
        // Agreement is needed both ways. A check that is too lenient would store a record that
        // fails when it is first read, and one that is too strict would drop a result the decoder
        // can read.
        ASSERT_EQ(decoded.has_value(), checked.has_value()) << v.toHex().toStdString();
        if (!decoded) continue;
        ++taken;
        ASSERT_EQ(*checked, decoded->num);
        // A fresh table for each variant keeps them apart: most variants share the number 7, and a
        // table keeps the first record of a number.
        ResultTable table;
        table.addUnread(*checked, v);
        EXPECT_EQ(table.searchOf(decoded->num), -1);
        // Claimed while the record is still unread, so the search number must survive the later
        // decoding, which by itself yields -1.
        EXPECT_TRUE(table.claim(decoded->num, 4));
        const result_info* kept = table.find(decoded->num);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->search_num, 4);
        EXPECT_EQ(kept->network, decoded->network);
        EXPECT_EQ(kept->names, decoded->names);
        EXPECT_EQ(kept->md4, decoded->md4);
        EXPECT_EQ(kept->size, decoded->size);
        EXPECT_EQ(kept->format, decoded->format);
        EXPECT_EQ(kept->media, decoded->media);
        ASSERT_EQ(kept->tags.size(), decoded->tags.size());
        for (qsizetype i = 0; i < kept->tags.size(); ++i) {
            EXPECT_EQ(kept->tags[i].name, decoded->tags[i].name);
            EXPECT_EQ(kept->tags[i].value, decoded->tags[i].value);
        }
    }
    // The changes that keep a readable record (in names, hash, texts and values) count.
    EXPECT_GT(taken, whole.size());
}

TEST(ResultInfo, EveryCutOffRecordChangesNothing) {
    const QByteArray whole = body(opcode::ResultInfo, kTypedResult);
    Rig rig;
    // Nothing follows the tags here, so every shorter length lacks part of the record. The count
    // is checked after each throw to show that no half-read record was stored.
    for (qsizetype n = 0; n < whole.size(); ++n) {
        EXPECT_THROW(rig.searches.onResultInfo(whole.first(n)), DecodeError) << "first " << n << " bytes";
        ASSERT_EQ(rig.searches.results().count(), 0) << "first " << n << " bytes";
    }
    // The same number is accepted after all the failed tries, so none of them left it marked as
    // known.
    rig.searches.onResultInfo(whole);
    EXPECT_EQ(rig.searches.results().count(), 1);
}

TEST(ResultInfo, AnUnknownTagTypeDropsTheRecord) {
    QByteArray b = resultInfo(3);
    b.chop(2);  // no tags: replace the count by one tag of type 9
    // One tag, then a name of length 1, the letter a, the type 9 and four value bytes. The layout
    // is complete, so the type is what makes the decoder refuse it.
    b += hex("01 00 01 00 61 09 00 00 00 00");
    Rig rig;
    EXPECT_THROW(rig.searches.onResultInfo(b), DecodeError);
    EXPECT_EQ(rig.searches.results().count(), 0);
}

TEST(ResultInfo, AKnownNumberKeepsTheFirstRecord) {
    Rig rig;
    rig.searches.onResultInfo(resultInfo(5, "old"));
    rig.searches.onResultInfo(resultInfo(5, "new"));
    ASSERT_EQ(rig.searches.results().count(), 1);
    // The second record with number 5 is ignored rather than merged or swapped in, so a row
    // already shown does not change its name.
    EXPECT_EQ(rig.searches.results().at(0).names.first(), QByteArray("old"));
}

TEST(SearchResult, ResultsLandInTheSearchThatClaimedThemFirst) {
    Rig rig;
    const qint32 one = rig.start("one");
    const qint32 two = rig.start("two");
    // The records come before the claims, and all three are unclaimed until then.
    for (qint32 r : {10, 11, 12}) rig.searches.onResultInfo(resultInfo(r));
    QList<std::pair<qint32, qint32>> claimed;
    QObject::connect(&rig.searches, &Searches::resultClaimed,
                     [&](qint32 s, qint32 r) { claimed.append({s, r}); });

    rig.searches.onSearchResult(searchResult(two, 12));
    rig.searches.onSearchResult(searchResult(one, 11));
    rig.searches.onSearchResult(searchResult(one, 10));
    rig.searches.onSearchResult(searchResult(two, 10));  // too late: search one has it

    // The list follows the order of the claims, 11 before 10, and not the numbers or the order in
    // which the records arrived.
    EXPECT_EQ(rig.searches.results().resultsOf(one), (QList<qint32>{11, 10}));
    EXPECT_EQ(rig.searches.results().resultsOf(two), (QList<qint32>{12}));
    EXPECT_EQ(rig.searches.results().find(10)->search_num, one);
    // Four claims were sent but three signals are expected: a claim that comes too late must not
    // announce the result a second time.
    EXPECT_EQ(claimed, (QList<std::pair<qint32, qint32>>{{two, 12}, {one, 11}, {one, 10}}));
    // The first search is the selected one; the header counts its results.
    EXPECT_EQ(rig.searches.selected(), one);
    EXPECT_EQ(rig.searches.header(), QStringLiteral("Results (2 files found)"));
    rig.searches.select(two);
    EXPECT_EQ(rig.searches.selectedResults(), (QList<qint32>{12}));
    EXPECT_EQ(rig.searches.header(), QStringLiteral("Results (1 files found)"));
}

TEST(SearchResult, WithNoSearchOpenOrForAClosedSearchTheResultIsDropped) {
    Rig rig;
    rig.searches.onResultInfo(resultInfo(1));
    rig.searches.onSearchResult(searchResult(1, 1));
    // The record is gone from the table, not just left unclaimed, so results without a search do
    // not pile up.
    EXPECT_EQ(rig.searches.results().count(), 0);

    const qint32 open = rig.start("x");
    rig.searches.onResultInfo(resultInfo(2));
    rig.searches.onResultInfo(resultInfo(3));
    // A claim for a number that is not open removes record 2, while record 3, claimed by the open
    // search, stays.
    rig.searches.onSearchResult(searchResult(open + 1, 2));  // never sent
    rig.searches.onSearchResult(searchResult(open, 3));
    EXPECT_EQ(numbersIn(rig.searches.results()), (QList<qint32>{3}));
}

TEST(SearchResult, IncompleteBodiesAndMessageThreeChangeNothing) {
    Rig rig;
    Dispatcher dispatcher;
    // The bodies go through the dispatcher from here on. It catches what a decoder throws, so the
    // cut claims below need no handling in the test.
    rig.searches.addDecoders(dispatcher);
    const qint32 s = rig.start("x");
    dispatcher.dispatch(resultInfo(4));
    const QByteArray claim = searchResult(s, 4);
    // The whole claim is 10 bytes: the opcode and two 32-bit numbers. The first two cuts do not
    // even hold a full opcode.
    for (qsizetype n = 0; n < claim.size(); ++n) dispatcher.dispatch(claim.first(n));
    EXPECT_EQ(rig.searches.results().find(4)->search_num, -1);
    EXPECT_TRUE(dispatcher.dispatch(hex("03 00 01 02 03 04 05")));
    EXPECT_EQ(rig.searches.results().count(), 1);
    // The full claim still works afterwards, so the broken ones did not use up or drop the result.
    dispatcher.dispatch(claim);
    EXPECT_EQ(rig.searches.results().find(4)->search_num, s);
}

TEST(CloseSearch, SendsItsNumberForgetsItsResultsAndSelectsAnother) {
    Rig rig;
    const qint32 a = rig.start("a"), b = rig.start("b"), c = rig.start("c");
    for (qint32 r : {1, 2, 3, 4}) rig.searches.onResultInfo(resultInfo(r));
    rig.searches.onSearchResult(searchResult(a, 1));
    rig.searches.onSearchResult(searchResult(b, 2));
    rig.searches.onSearchResult(searchResult(c, 3));
    // Search b gets a second result after c has got one, so closing b has to remove records that
    // are not next to each other.
    rig.searches.onSearchResult(searchResult(b, 4));

    // Drops the frames sent by the three starts, so the checks below see the close messages alone.
    rig.sender.wire.clear();
    rig.searches.select(b);
    ASSERT_TRUE(rig.searches.closeSelected());  // the middle one of three: the last is selected
    // Length 6, opcode 27 (1b 00) and the search number 2 as a 32-bit value.
    EXPECT_EQ(rig.sender.wire.toHex(' '), hex("06 00 00 00 1b 00 02 00 00 00").toHex(' '));
    EXPECT_EQ(numbersIn(rig.searches.results()), (QList<qint32>{1, 3}));
    EXPECT_EQ(rig.searches.selected(), c);

    ASSERT_TRUE(rig.searches.closeSelected());  // one of two: the remaining one
    EXPECT_EQ(rig.searches.selected(), a);
    EXPECT_EQ(rig.searches.header(), QStringLiteral("Results (1 files found)"));

    ASSERT_TRUE(rig.searches.closeSelected());  // the last one: nothing is selected
    EXPECT_EQ(rig.searches.selected(), 0);
    EXPECT_TRUE(rig.searches.open().isEmpty());
    EXPECT_EQ(rig.searches.results().count(), 0);
    // One message for each of the three closes since the wire was cleared.
    EXPECT_EQ(rig.sender.wire.count(hex("1b 00")), 3);
    // With nothing selected the call reports false instead of sending a message for search 0.
    EXPECT_FALSE(rig.searches.closeSelected());
}

TEST(DownloadResult, SendsTheNumberAndNamesTheFile) {
    Rig rig;
    rig.searches.onResultInfo(resultInfo(300, "song.mp3"));
    // The result was never claimed by a search; a stored record is enough for a download.
    EXPECT_EQ(rig.searches.download(300), QStringLiteral("Downloading: song.mp3"));
    // 300 is 0x012c, so it ends the frame as 2c 01 00 00. The length 8 counts everything after the
    // first four bytes.
    EXPECT_EQ(rig.sender.wire.toHex(' '), hex("08 00 00 00 07 00 00 00 2c 01 00 00").toHex(' '));
    rig.sender.wire.clear();
    // An unknown number gives an empty answer and, as the next check shows, puts nothing on the
    // wire.
    EXPECT_FALSE(rig.searches.download(301));
    EXPECT_TRUE(rig.sender.wire.isEmpty());
}

TEST(ResultTexts, AvailabilityIsTheLastTagThatReadsAsANumber) {
    struct Case {
        const char* name;
        QList<Tag> tags;
        const char* text;
    };
    // Tags are given as name, type and value. The value's text decides and not the type, so "12"
    // with type 2 counts. A later value that is no number leaves the earlier one standing: 3
    // followed by x gives 3. 99999999999999999999 exceeds 2^64, fails to parse and leaves 1.
    const Case cases[] = {
        {"none", {}, "0"},
        {"a number, then text", {{"availability", 0, "3"}, {"availability", 2, "x"}}, "3"},
        {"the last number wins", {{"availability", 0, "3"}, {"availability", 2, "12"}}, "12"},
        {"unsigned beyond 32 bits", {{"availability", 1, "4000000000"}}, "4000000000"},
        {"negative", {{"availability", 0, "-2"}}, "-2"},
        {"name must match exactly", {{"Availability", 0, "5"}, {"availability ", 0, "6"}}, "0"},
        {"blanks are not a number", {{"availability", 2, " 4"}, {"availability", 2, ""}}, "0"},
        {"other tags are ignored", {{"sources", 0, "9"}, {"availability", 5, "7"}}, "7"},
        {"too big for 64 bits", {{"availability", 0, "1"}, {"availability", 2, "99999999999999999999"}}, "1"},
    };
    for (const auto& c : cases) {
        result_info r;
        r.tags = c.tags;
        EXPECT_EQ(ResultCellText(r, result_column::Availability, {}), QString::fromLatin1(c.text)) << c.name;
    }
}

TEST(ResultTexts, EveryCellOfAResult) {
    NetworkTable networks;
    networks.add({1, "Donkey"});
    result_info r;
    r.num = 42;
    r.network = 1;
    r.names = {"cl\xc3\xa9.mp3"};
    r.md4 = "00112233445566778899AABBCCDDEEFF";
    r.size = 3'000'000'000u;
    r.media = "Audio";
    // The copies are taken once r is filled, so each differs from it in just the one field changed
    // below.
    result_info blank = r, nameless = r, elsewhere = r;
    // A name made of blanks falls back to the hash, whereas an empty name list gives "unknown".
    blank.names = {"  "};
    nameless.names.clear();
    elsewhere.network = 9;
    const ResultTextOptions shown{&networks, false};
    const ResultTextOptions inBytes{&networks, true};
    struct Case {
        const char* name;
        // A reference, so the records above must outlive the table of cases.
        const result_info& record;
        int column;
        ResultTextOptions options;
        QString text;
    };
    const Case cases[] = {
        {"ID", r, result_column::Id, shown, "42"},
        {"network", r, result_column::Network, shown, "Donkey"},
        {"unknown network", elsewhere, result_column::Network, shown, ""},
        {"no network table", r, result_column::Network, {}, ""},
        {"name as UTF-8", r, result_column::Filename, shown, QString::fromUtf8("cl\xc3\xa9.mp3")},
        {"blank name shows the hash", blank, result_column::Filename, shown, "00112233445566778899AABBCCDDEEFF"},
        {"no name", nameless, result_column::Filename, shown, "unknown"},
        {"size above 2^31 in bytes", r, result_column::Filesize, inBytes, "3000000000 bytes"},
        {"size above 2^31", r, result_column::Filesize, shown, FormatSize(3'000'000'000u)},
        {"media", r, result_column::Mediatype, shown, "Audio"},
    };
    for (const auto& c : cases) EXPECT_EQ(ResultCellText(c.record, c.column, c.options), c.text) << c.name;
    // Read as a signed 32-bit number, 3000000000 would become 3000000000 - 4294967296 =
    // -1294967296. The table compares against FormatSize itself, so the sign needs this check of
    // its own.
    EXPECT_FALSE(FormatSize(3'000'000'000u).startsWith('-'));
}
