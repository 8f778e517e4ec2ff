#include "downloads/chunk_ages.h"
#include "foundation/wire/wire_codec.h"

#include <gtest/gtest.h>

using namespace torvane;

namespace {

QByteArray WireList(const QList<QByteArray>& texts) { return WireWriter().stringList(texts).bytes(); }

}  // namespace

// Whatever the core sends comes back as sent; lists of plain times take 4 bytes an age.
TEST(ChunkAges, TextsComeBackExactlyAsSent) {
    const QByteArray longText(70'000, '7');  // the long string form, ff ff and a 32-bit count
    struct Case {
        const char* what;
        QList<QByteArray> texts;
        bool asNumbers;
    };
    const Case cases[] = {
        {"times in seconds", {"1797364789", "1797000000", "0", "5"}, true},
        {"the largest 32-bit number", {"4294967295"}, true},
        {"eight and nine digits", {"12345678", "987654321", "1000000000"}, true},
        {"none", {}, true},
        {"one past 32 bits", {"4294967296"}, false},
        {"a leading zero", {"12", "05"}, false},
        {"negative", {"-1"}, false},
        {"empty text", {"3", ""}, false},
        {"eleven digits", {"10000000000"}, false},
        {"not a number", {"1 h", "2"}, false},
        // Bytes just beside the digits, among the first eight and after them.
        {"a slash", {"1797/64789"}, false},
        {"a colon", {"1797364:89"}, false},
        {"a high byte", {"1797\xfa64789"}, false},
        {"a letter last", {"179736478x"}, false},
        {"a sign", {"+4"}, false},
        {"a long text", {"1", longText}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray wire = WireList(c.texts);
        const ChunkAges ages = ChunkAges::fromWire(wire);
        EXPECT_EQ(ages.texts(), c.texts);
        EXPECT_EQ(ChunkAges::fromTexts(c.texts).texts(), c.texts);
        if (c.asNumbers) EXPECT_LE(ages.heldBytes(), 4 * c.texts.size() + 32);
        else EXPECT_GE(ages.heldBytes(), wire.size());
    }
}

// A list cut short gives the ages that are whole, as reading the list itself would.
TEST(ChunkAges, ACutListKeepsTheWholeAges) {
    const QByteArray wire = WireList({"11", "22", "33"});
    for (qsizetype cut = 0; cut < wire.size(); ++cut) {
        SCOPED_TRACE(cut);
        const QByteArrayView part = QByteArrayView(wire).first(cut);
        EXPECT_EQ(ChunkAges::fromWire(part).texts(), WireReader(part).stringList());
    }
}
