// The exact StartSearch frames the query panel's values produce.

#include "protocol/commands.h"
#include "search/searches.h"
#include "support/recording_sender.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace torvane;
using test::hex;

namespace {

// Checks the exact bytes that starting a search puts on the wire, and how searches are numbered.
// Small builders make a SearchInput, and a table pairs such inputs with the expected frame or with
// the field an error must name. A FrameRecorder takes the place of the connection, so Searches and
// Commands run on top of it and the bytes they send can be compared. The second test keeps one
// Searches alive over several starts, closes and new connections, because the numbering depends on
// that history.
SearchInput keywordsOnly(const QString& keywords) {
    SearchInput in;
    in.keywords = keywords;
    return in;
}

// The keywords are fixed, so a case's frame differs from the plain one just by the leaves its
// options add. Media entry and media text are set apart from each other, since a typed text comes
// with entry -1.
SearchInput withOptions(int mediaEntry, const QString& media, const QString& min, SizeUnit minUnit,
                        const QString& max, SizeUnit maxUnit) {
    SearchInput in;
    in.keywords = QStringLiteral("linux iso");
    in.optionsShown = true;
    in.mediaEntry = mediaEntry;
    in.mediaText = media;
    in.minSize = min;
    in.minUnit = minUnit;
    in.maxSize = max;
    in.maxUnit = maxUnit;
    return in;
}

// The keywords leaf of "linux iso": kind 4, empty label, the 9 bytes.
const char* const kLinuxIso = "04 00 00 09 00 6c 69 6e 75 78 20 69 73 6f";
// Max hits 2000, search type 1.
const char* const kTail = "d0 07 00 00 01 00 00 00";

// The length is passed in as bytes and not worked out here. It counts what follows it: for bare
// keywords, 6 bytes of opcode and search number, 14 of query and 8 of tail make 28, which is 1c.
// The search number is always 1, so a frame fits just the first search of a Searches.
QByteArray frame(const char* length, const QByteArray& query) {
    return hex(length) + hex("2a 00 01 00 00 00") + query + hex(kTail);
}

}  // namespace

TEST(StartSearch, QueryPanelValuesGiveTheseFrames) {
    const auto mb = SizeUnit::Mb;
    const auto kb = SizeUnit::Kb;
    const auto bytes = SizeUnit::Bytes;
    struct Case {
        const char* name;
        SearchInput input;
        QByteArray frame;        // empty: nothing is sent
        const char* errorField;  // the field the error names, or nullptr
    };
    // A lone keywords leaf is sent as it is. With more leaves, a 00 byte and a 16-bit count come
    // first, then keywords, media, minimum and maximum in that order. Sizes travel as decimal text
    // in bytes: 3 mb is 3 * 1048576 = 3145728, 7 digits, hence 07 00. The large sizes sit on
    // integer edges: 2048 mb is 2^31, 4096 mb is 2^32, and 8796093022208 mb is 2^43 * 2^20 = 2^63,
    // one more than a signed 64-bit number holds.
    const Case cases[] = {
        {"keywords, options hidden", keywordsOnly("linux iso"), frame("1c 00 00 00", hex(kLinuxIso)), nullptr},
        {"options hidden: whatever they hold is not read",
         [] { SearchInput in = withOptions(1, "Audio", "abc", mb, "7", mb); in.optionsShown = false; return in; }(),
         frame("1c 00 00 00", hex(kLinuxIso)), nullptr},
        {"options shown at their defaults", withOptions(0, "All", "", mb, "", mb),
         frame("1c 00 00 00", hex(kLinuxIso)), nullptr},
        {"Audio, minimum 3 mb", withOptions(1, "Audio", "3", mb, "", mb),
         frame("35 00 00 00", hex("00 03 00") + hex(kLinuxIso) + hex("08 00 00 05 00") + "Audio" +
                                  hex("05 00 00 07 00") + "3145728"),
         nullptr},
        {"typed media, no list entry", withOptions(-1, "ebook", "", mb, "", mb),
         frame("29 00 00 00", hex("00 02 00") + hex(kLinuxIso) + hex("08 00 00 05 00") + "ebook"), nullptr},
        {"minimum 5 kb, maximum 700 bytes", withOptions(0, "All", "5", kb, "700", bytes),
         frame("30 00 00 00", hex("00 03 00") + hex(kLinuxIso) + hex("05 00 00 04 00") + "5120" +
                                  hex("06 00 00 03 00") + "700"),
         nullptr},
        {"maximum 4096 mb is 4 GiB in full", withOptions(0, "All", "", mb, "4096", mb),
         frame("2e 00 00 00", hex("00 02 00") + hex(kLinuxIso) + hex("06 00 00 0a 00") + "4294967296"), nullptr},
        {"maximum 2048 mb", withOptions(0, "All", "", mb, "2048", mb),
         frame("2e 00 00 00", hex("00 02 00") + hex(kLinuxIso) + hex("06 00 00 0a 00") + "2147483648"), nullptr},
        {"minimum 100 GB as 102400 mb", withOptions(0, "All", "102400", mb, "", mb),
         frame("30 00 00 00", hex("00 02 00") + hex(kLinuxIso) + hex("05 00 00 0c 00") + "107374182400"), nullptr},
        {"media, both sizes", withOptions(2, "Video", "1", mb, "2", mb),
         frame("41 00 00 00", hex("00 04 00") + hex(kLinuxIso) + hex("08 00 00 05 00") + "Video" +
                                  hex("05 00 00 07 00") + "1048576" + hex("06 00 00 07 00") + "2097152"),
         nullptr},
        {"pasted text in the minimum", withOptions(0, "All", "12 GB", mb, "", mb), {}, "Minimum filesize"},
        {"a sign in the maximum", withOptions(0, "All", "", mb, "-5", mb), {}, "Maximum filesize"},
        {"more digits than 64 bits hold", withOptions(0, "All", "", mb, "99999999999999999999", bytes), {},
         "Maximum filesize"},
        {"fits 64 bits only before the multiplier", withOptions(0, "All", "8796093022208", mb, "", mb), {},
         "Minimum filesize"},
        {"blank keywords", keywordsOnly("   "), {}, nullptr},
    };
    for (const auto& c : cases) {
        // A new recorder and a new Searches for each case, so the number starts at 1 and no
        // earlier bytes are left in wire.
        test::FrameRecorder sender;
        Commands commands(sender);
        Searches searches(commands);
        const SearchStart started = searches.start(c.input);
        // Compared as spaced hex text, so that a failure prints readable bytes.
        EXPECT_EQ(sender.wire.toHex(' ').toStdString(), c.frame.toHex(' ').toStdString()) << c.name;
        if (c.errorField) {
            EXPECT_EQ(started.outcome, SearchStart::Invalid) << c.name;
            EXPECT_TRUE(started.text.startsWith(QLatin1String(c.errorField))) << c.name;
        } else {
            // An empty frame without an error field is the blank keywords case: nothing is sent,
            // but the outcome is not Invalid.
            EXPECT_EQ(started.outcome, c.frame.isEmpty() ? SearchStart::Blank : SearchStart::Sent) << c.name;
        }
        // Nothing sent means no search was opened and no number used.
        EXPECT_EQ(searches.open().size(), c.frame.isEmpty() ? 0 : 1) << c.name;
        EXPECT_EQ(searches.counter(), c.frame.isEmpty() ? 0 : 1) << c.name;
    }
}

TEST(StartSearch, NumbersCountUpPerConnectionAndAreNeverReused) {
    test::FrameRecorder sender;
    Commands commands(sender);
    Searches searches(commands);
    searches.connected();
    for (int i = 0; i < 3; ++i) searches.start(keywordsOnly("a"));
    // The first search is the only one: it is selected, with an empty list under "Results".
    EXPECT_EQ(searches.selected(), 1);
    EXPECT_EQ(searches.header(), QStringLiteral("Results"));
    // Ends when closeSelected has nothing more to close. With no search open the next number must
    // still be 4, so it cannot be derived from the open searches.
    while (searches.closeSelected()) {}
    const SearchStart fourth = searches.start(keywordsOnly("b c"));
    EXPECT_EQ(fourth.search, 4);
    EXPECT_EQ(fourth.text, QStringLiteral("Searching for: b c"));
    EXPECT_EQ(searches.open().first().caption, QStringLiteral("b c"));
    // The search "b c" is still open here, yet the new connection starts the count at 1 again.
    searches.connected();
    EXPECT_EQ(searches.start(keywordsOnly("a")).search, 1);
}
