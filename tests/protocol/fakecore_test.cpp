// The simulated core's own text form and scenarios: other tests build on them.

#include "link_fixture.h"

#include "foundation/wire/wire_codec.h"

using namespace torvane;
using test::hex;
using test::waitUntil;

TEST(ScenarioFields, EachFieldKindHasItsWireForm) {
    // Integers are little-endian: 300 is 0x012c and becomes 2c 01. Strings and string lists start
    // with a two-byte count, while addresses keep their written byte order. A tag is its name as a
    // string, one byte for its type, then a value whose size depends on that type.
    const struct {
        const char* fields;
        QByteArray bytes;
    } cases[] = {
        {"i8:255 i16:300 i32:-1 i64:1000", hex("ff 2c 01 ff ff ff ff e8 03 00 00 00 00 00 00")},
        {"i32:0x10", hex("10 00 00 00")},
        {R"(s:"name" s:"")", hex("04 00") + "name" + hex("00 00")},
        {R"(s:"a \"q\" b\\ \x01\n")", hex("0b 00") + "a \"q\" b\\ " + hex("01 0a")},
        {R"(s:"two words")", hex("09 00") + "two words"},
        {"ip:192.168.0.1", hex("c0 a8 00 01")},
        {"md4:00112233445566778899aabbccddeeff", hex("00112233445566778899aabbccddeeff")},
        {R"(strs:["a", "bc"] strs:[])", hex("02 00 01 00 61 02 00 62 63 00 00")},
        {"hex:0a0b0c", hex("0a 0b 0c")},
        {R"(tag:2:"n":"v")", hex("01 00 6e 02 01 00 76")},
        {R"(tag:0:"n":-1 tag:3:"ip":10.0.0.2)", hex("01 00 6e 00 ff ff ff ff 02 00 69 70 03 0a 00 00 02")},
        {R"(tag:6:"p":1:2 tag:4:"s":300 tag:5:"b":7)",
         hex("01 00 70 06 01 00 00 00 02 00 00 00 01 00 73 04 2c 01 01 00 62 05 07")},
        {"", QByteArray()},
    };
    for (const auto& c : cases) {
        QString error;
        const auto bytes = fakecore::parseFields(c.fields, &error);
        ASSERT_TRUE(bytes.has_value()) << c.fields << ": " << error.toStdString();
        EXPECT_EQ(bytes->toHex(' '), c.bytes.toHex(' ')) << c.fields;
    }
    // What the tag writer produces, the tag reader reads back.
    const QByteArray tags = *fakecore::parseFields(R"(tag:1:"u":4294967295 tag:6:"p":-3:4)");
    // Both tags are read from one reader, so a wrong size for the first would spoil the second.
    // 4294967295 has all 32 bits set and would come back as -1 if read as signed, whereas the
    // pair's -3 must keep its sign.
    WireReader in(tags);
    EXPECT_EQ(in.tag().value, QByteArray("4294967295"));
    EXPECT_EQ(in.tag().value, QByteArray("-3:4"));
}

TEST(ScenarioFields, MistakesAreRefusedWithTheLine) {
    // Among these are an address part above 255, an odd number of hex digits, a tag type past the
    // highest one used above, and text without quotes where quotes are needed.
    for (const char* bad : {"i32:x", "s:noquote", R"(s:"open)", "ip:1.2.3", "ip:1.2.3.400", "md4:0011",
                            "hex:abc", "tag:7:\"n\":1", "tag:2:\"n\":bare", "strs:[a]", "nokind"}) {
        EXPECT_FALSE(fakecore::parseFields(bad).has_value()) << bad;
    }
    const auto parsed = fakecore::parseScenario("# greeting done\nsend 19 s:\"ok\"\n\nsend 19 i32:zz\n");
    EXPECT_FALSE(parsed.ok());
    EXPECT_TRUE(parsed.error.startsWith("line 4: ")) << parsed.error.toStdString();
    for (const char* bad : {"send", "send 70000", "wait-for 5 6", "raw", "raw xyz", "close now", "jump 3"})
        EXPECT_FALSE(fakecore::parseScenario(bad).ok()) << bad;
}

TEST(ScenarioFields, StepsInOrder) {
    // Indentation, a trailing comment and the grouping of hex digits must make no difference: the
    // raw step is six bytes however they are spaced.
    const auto parsed = fakecore::parseScenario("wait-for 5\n  send 47   # refuse\nraw 0200 0000 0300\nclose\n");
    ASSERT_TRUE(parsed.ok()) << parsed.error.toStdString();
    ASSERT_EQ(parsed.steps.size(), 4);
    EXPECT_EQ(parsed.steps[0].kind, fakecore::ScenarioStep::WaitFor);
    EXPECT_EQ(parsed.steps[1].kind, fakecore::ScenarioStep::Send);
    EXPECT_EQ(parsed.steps[1].opcode, 47);
    EXPECT_EQ(parsed.steps[1].line, 2);
    EXPECT_EQ(parsed.steps[2].bytes, hex("02 00 00 00 03 00"));
    EXPECT_EQ(parsed.steps[3].kind, fakecore::ScenarioStep::Close);
}

namespace {
using LinkTest = test::LinkTest;
}

TEST_F(LinkTest, ScenarioWaitsForTheProgramThenSends) {
    QList<QByteArray> texts;
    program->dispatcher().add(19, [&](QByteArrayView body) { texts.append(WireReader(body, 2).string()); });
    // The scenario is set before the handshake, whose opcode 5 releases the first wait. The second
    // wait holds until KillCore() sends opcode 3, so exactly one text may arrive in between.
    ASSERT_TRUE(core.playScenario("wait-for 5\nsend 19 s:\"first\"\nwait-for 3\nsend 19 s:\"after kill\"\n"));
    ASSERT_TRUE(handshake());
    ASSERT_TRUE(waitUntil([&] { return texts.size() == 1; }));
    EXPECT_TRUE(core.scenarioRunning()) << "still waiting for opcode 3";
    program->commands().KillCore();
    ASSERT_TRUE(waitUntil([&] { return texts.size() == 2; }));
    EXPECT_EQ(texts, (QList<QByteArray>{"first", "after kill"}));
    EXPECT_FALSE(core.scenarioRunning());
}

TEST_F(LinkTest, ScenarioWithAnErrorPlaysNothing) {
    // The first step is valid on its own, yet it must not be played: a mistake anywhere refuses
    // the whole scenario.
    EXPECT_FALSE(core.playScenario("send 19 s:\"fine\"\nsend 19 s:broken\n"));
    EXPECT_TRUE(core.lastError().startsWith("line 2: "));
    EXPECT_FALSE(core.scenarioRunning());
}
