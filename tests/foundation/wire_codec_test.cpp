/*
 * Pins down the byte layout written by WireWriter and read by WireReader, by comparing with hex
 * bytes and by reading back what was written. Integers go low byte first, and strings and lists
 * carry a count in front. A read past the end does not throw: it returns zero, empty or what was
 * there and sets overrun(), and requireComplete() turns such a read into a DecodeError. An unknown
 * tag type throws at once. Several tests put a marker byte after the data, so that a read which
 * takes too much or too little shows up in the next field.
 */
#include "foundation/wire/wire_codec.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace torvane;
using torvane::test::hex;

TEST(WireCodec, DecodeAndEncodeIntegers) {
    // Low byte first: 0x2c + 0x01 * 256 = 44 + 256. Two bytes are enough, as the input's length
    // sets the width.
    EXPECT_EQ(DecodeInt(hex("2c 01")), 300);
    // DecodeInt does not extend the sign, so four ff bytes are 2^32 - 1; int32() below reads the
    // same bytes as -1.
    EXPECT_EQ(DecodeInt(hex("ff ff ff ff")), 4294967295LL);
    const QByteArray minusOne = hex("ff ff ff ff");
    EXPECT_EQ(WireReader(minusOne).int32(), -1);
    EXPECT_EQ(EncodeInt(4, 300), hex("2c 01 00 00"));
    EXPECT_EQ(EncodeInt(8, -1), hex("ff ff ff ff ff ff ff ff"));
    EXPECT_EQ(DecodeInt(hex("01 00 00 00 00 00 00 00 ff")), 1);  // bytes past the eighth are ignored
    EXPECT_EQ(DecodeInt({}), 0);
}

TEST(WireCodec, FieldsPastTheEndReadAsZeroOrEmpty) {
    const QByteArray body = hex("05 00 61 62");
    WireReader in(body);
    EXPECT_EQ(in.string(), QByteArray("ab"));  // count says 5, only 2 came
    // The short string used up the body, so the reads after it find nothing; none of them throws,
    // and only overrun() tells.
    EXPECT_EQ(in.int32(), 0);
    EXPECT_EQ(in.string(), QByteArray());
    EXPECT_TRUE(in.overrun());
}

TEST(WireCodec, LongStringsUseTheEscapedCount) {
    const QByteArray big(70000, 'x');
    const QByteArray wire = WireWriter().string(big).bytes();
    // ff ff marks the long form and four count bytes follow: 0x00011170 is 70000. As 65535 is
    // taken by the marker, 65534 is the largest count the short form can hold.
    EXPECT_EQ(wire.left(6), hex("ff ff 70 11 01 00"));
    WireReader in(wire);
    EXPECT_EQ(in.string(), big);
    EXPECT_TRUE(in.atEnd());
    // 65534 bytes still fit the short form.
    EXPECT_EQ(WireWriter().string(QByteArray(65534, 'y')).bytes().left(2), hex("fe ff"));
}

TEST(WireCodec, TagsReadEveryValueType) {
    struct Case { const char* wire; quint8 type; QByteArray value; };
    // Each tag is a counted name (01 00 61 is a), a type byte and a value whose length depends on
    // the type: two bytes for type 4, eight for type 6. Values come out as text, and types 0 and 1
    // read the same four bytes as signed and unsigned.
    const Case cases[] = {
        {"01 00 61 00 ff ff ff ff", 0, "-1"},
        {"01 00 61 01 ff ff ff ff", 1, "4294967295"},
        {"01 00 61 02 02 00 68 69", 2, "hi"},
        {"01 00 61 03 c0 a8 00 01", 3, "192.168.0.1"},
        {"01 00 61 04 2c 01", 4, "300"},
        {"01 00 61 05 07", 5, "7"},
        {"01 00 61 06 01 00 00 00 02 00 00 00", 6, "1:2"},
    };
    for (const auto& c : cases) {
        const QByteArray body = hex(c.wire) + hex("aa");
        WireReader in(body);
        const Tag t = in.tag();
        EXPECT_EQ(t.name, QByteArray("a")) << c.wire;
        EXPECT_EQ(t.type, c.type) << c.wire;
        EXPECT_EQ(t.value, c.value) << c.wire;
        EXPECT_EQ(in.int8(), 0xaa) << "the field after the tag stays in place: " << c.wire;
    }
    // The wire gives no length for a value, so the end of one with an unknown type cannot be found
    // and the reader must throw.
    const QByteArray badBody = hex("01 00 61 09");
    WireReader bad(badBody);
    EXPECT_THROW(bad.tag(), DecodeError);
}

TEST(WireCodec, FrameAndAddresses) {
    // The length 2 covers the two bytes 03 00 and the empty body, not its own four bytes.
    EXPECT_EQ(FramePacket(3, {}), hex("02 00 00 00 03 00"));
    const QByteArray address = hex("c0 a8 00 01");
    EXPECT_EQ(WireReader(address).ipv4Text(), QByteArray("192.168.0.1"));
    EXPECT_EQ(WireWriter().ipv4("10.1.2.3").bytes(), hex("0a 01 02 03"));
}

TEST(WireCodec, TagsWrittenAreReadBackAlike) {
    const Tag tags[] = {{"int", 0, "-7"}, {"uint", 1, "4000000000"}, {"text", 2, "abc"},
                        {"addr", 3, "10.20.30.40"}, {"short", 4, "65535"}, {"byte", 5, "255"},
                        {"pair", 6, "-1:2"}};
    WireWriter out;
    // Tags follow each other without separators, so one wrong length would shift all that come
    // after it.
    for (const Tag& t : tags) out.tag(t);
    out.int8(0x5a);
    const QByteArray wire = out.take();
    WireReader in(wire);
    for (const Tag& t : tags) {
        const Tag back = in.tag();
        EXPECT_EQ(back.name, t.name);
        EXPECT_EQ(back.type, t.type) << t.name.constData();
        EXPECT_EQ(back.value, t.value) << t.name.constData();
    }
    EXPECT_EQ(in.int8(), 0x5a);
    EXPECT_FALSE(in.overrun());
}

// A kept tag list is the wire's bytes: it reads back as the list itself, and anything
// tagList() would refuse (cut short at any byte, an unknown type) is refused on the way in.
TEST(WireCodec, TagListBytesAreTheListAsSent) {
    const QList<Tag> tags = {{"int", 0, "-7"},  {"uint", 1, "4000000000"}, {"text", 2, "abc"}, {"addr", 3, "10.20.30.40"},
                             {"short", 4, "65535"}, {"byte", 5, "255"}, {"pair", 6, "-1:2"}};
    WireWriter out;
    out.int16(quint16(tags.size()));
    for (const Tag& t : tags) out.tag(t);
    // Taken before the marker is added, so it holds the count and the tags only.
    const QByteArray list = out.bytes();
    out.int8(0x5a);
    const QByteArray wire = out.take();

    WireReader in(wire);
    // A view, not a copy: wire has to stay alive and unchanged while kept is in use.
    const QByteArrayView kept = in.tagListBytes();
    EXPECT_EQ(kept, list);
    EXPECT_EQ(in.int8(), 0x5a);
    EXPECT_FALSE(in.overrun());
    WireReader again(kept);
    const QList<Tag> back = again.tagList();
    ASSERT_EQ(back.size(), tags.size());
    for (qsizetype i = 0; i < tags.size(); ++i) {
        EXPECT_EQ(back[i].name, tags[i].name);
        EXPECT_EQ(back[i].type, tags[i].type);
        EXPECT_EQ(back[i].value, tags[i].value);
    }

    // Tries each shorter prefix, from no bytes at all to one byte short.
    for (qsizetype cut = 0; cut < list.size(); ++cut) {
        const QByteArray part = list.first(cut);
        WireReader r(part);
        r.tagListBytes();
        EXPECT_TRUE(r.overrun()) << "cut at " << cut;
    }
    // One tag named a with type 9. Four bytes follow the type, so the refusal comes from the type
    // and not from a lack of data.
    const QByteArray unknown = hex("01 00 01 00 61 09 00 00 00 00");
    WireReader bad(unknown);
    EXPECT_THROW(bad.tagListBytes(), DecodeError);
}

TEST(WireCodec, HashesAndListsKeepTheirSize) {
    // The field is fixed at 16 bytes: 2 bytes are filled up with 14 zeros, and 20 are cut.
    EXPECT_EQ(WireWriter().md4(hex("01 02")).bytes(), hex("01 02") + QByteArray(14, '\0'));
    EXPECT_EQ(WireWriter().md4(QByteArray(20, 'a')).bytes(), QByteArray(16, 'a'));
    // As hexadecimal text: every byte value in both digits, zero-filled when short.
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i) all[i] = char(i);
    for (qsizetype at = 0; at < all.size(); at += 16) {
        const QByteArray hash = all.sliced(at, 16);
        WireReader r(hash);
        EXPECT_EQ(r.md4Hex(), hash.toHex().toUpper());
    }
    const QByteArray shortHash = hex("ab 0f");
    WireReader cut(shortHash);
    EXPECT_EQ(cut.md4Hex(), "AB0F" + QByteArray(28, '0'));
    EXPECT_TRUE(cut.overrun());
    const QByteArray list = WireWriter().stringList({"a", "", "bc"}).bytes();
    // Count 3, then 01 00 61, 00 00 and 02 00 62 63: the empty string keeps its place as a bare
    // count.
    EXPECT_EQ(list, hex("03 00 01 00 61 00 00 02 00 62 63"));
    EXPECT_EQ(WireReader(list).stringList(), (QList<QByteArray>{"a", "", "bc"}));
    // A count far beyond the body stops at its end instead of looping on.
    const QByteArray huge = hex("ff ff 01 00 61");
    WireReader in(huge);
    // The count says 65535, but only one string is there, and no empty ones are added for the
    // rest.
    EXPECT_EQ(in.stringList(), QList<QByteArray>{"a"});
    EXPECT_TRUE(in.overrun());
    // Kept as bytes, the list is the same span, and cut anywhere it is cut short.
    const QByteArray after = list + hex("5a");
    WireReader kept(after);
    EXPECT_EQ(kept.stringListBytes(), list);
    EXPECT_EQ(kept.int8(), 0x5a);
    EXPECT_FALSE(kept.overrun());
    for (qsizetype cut = 0; cut < list.size(); ++cut) {
        const QByteArray part = list.first(cut);
        WireReader r(part);
        r.stringListBytes();
        EXPECT_TRUE(r.overrun()) << "cut at " << cut;
    }
}

TEST(WireCodec, RequireCompleteRefusesWhatRanPastTheEnd) {
    using Read = void (*)(WireReader&);
    struct Case {
        const char* what;
        const char* wire;
        // Lambdas without captures convert to this plain function pointer, so the reads can stand
        // in the table.
        Read read;
        const char* error;  // nullptr: the read fitted
    };
    // The byte named is where the field that did not fit begins. In "string cut" the number takes
    // bytes 0 to 3 and the count 4 and 5, so the five announced characters start at 6, with just
    // two there. Bytes left unread are no error.
    const Case cases[] = {
        {"int32 whole", "01 00 00 00", [](WireReader& r) { r.int32(); }, nullptr},
        {"int32 cut", "01 00 00", [](WireReader& r) { r.int32(); }, "byte 0"},
        {"string cut", "01 00 00 00 05 00 61 62", [](WireReader& r) { r.int32(); r.string(); }, "byte 6"},
        {"string count cut", "01", [](WireReader& r) { r.string(); }, "byte 0"},
        {"empty list", "00 00", [](WireReader& r) { r.stringList(); }, nullptr},
        {"list short of its count", "02 00 01 00 61", [](WireReader& r) { r.stringList(); }, "byte 5"},
        {"tag list short of its count", "02 00 01 00 61 05 07", [](WireReader& r) { r.tagList(); }, "byte 7"},
        {"trailing bytes left", "01 00 00 00 ff ff", [](WireReader& r) { r.int32(); }, nullptr},
    };
    for (const Case& c : cases) {
        const QByteArray body = hex(c.wire);
        WireReader in(body);
        c.read(in);
        if (!c.error) {
            EXPECT_NO_THROW(in.requireComplete()) << c.what;
            continue;
        }
        // Caught by hand because the message is checked too, not just the type thrown.
        try {
            in.requireComplete();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const DecodeError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << c.what << ": " << e.what();
        }
    }
}
