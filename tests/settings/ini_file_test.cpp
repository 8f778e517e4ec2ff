/*
 * Checks that IniFile keeps a hand-written text as it is apart from the entries that are changed,
 * and that names are found in any letter case. The tests parse or build a file in memory and
 * compare the serialized bytes; only the missing file test goes through a path. ParseIniInteger
 * and ParseIniCounter turn values into numbers and return nothing unless the whole text is a
 * number in range.
 */
#include "settings/config_file.h"
#include "settings/ini_file.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace torvane;

TEST(IniFile, KeepsCommentsUnknownKeysAndOrderWhenWritingBack) {
    const QByteArray text =
        "; written by hand\n"
        "[other]\n"
        "x = 1\n"
        "\n"
        "[cfg]\r\n"
        "port = 4000\n"
        "mine=keep me\n"
        "server=host\n"
        "\n"
        "[stats]\n"
        "alldlcounter=5\n";
    IniFile ini;
    ini.parse(text);
    EXPECT_EQ(ini.sections(), (QList<QByteArray>{"other", "cfg", "stats"}));
    EXPECT_EQ(ini.keys("cfg"), (QList<QByteArray>{"port", "mine", "server"}));
    EXPECT_EQ(ini.value("CFG", "Port"), QByteArray("4000"));  // names match in any case
    EXPECT_EQ(ini.value("cfg", "mine"), QByteArray("keep me"));
    EXPECT_FALSE(ini.value("cfg", "x").has_value());
    EXPECT_FALSE(ini.value("nosuch", "x").has_value());

    ini.setValue("cfg", "port", "4001");     // in place
    ini.setValue("cfg", "usepw", "1");       // after the last key, before the blank line
    ini.setValue("sizes", "mainwidth", "9"); // new section at the end
    // Removing the only key leaves the [stats] header in place.
    ini.remove("stats", "alldlcounter");
    // Lines that were not set keep their spacing, as x = 1 does, while port is rewritten without
    // spaces. The CRLF after [cfg] comes out as a plain line feed.
    EXPECT_EQ(ini.serialize(),
              QByteArray("; written by hand\n"
                         "[other]\n"
                         "x = 1\n"
                         "\n"
                         "[cfg]\n"
                         "port=4001\n"
                         "mine=keep me\n"
                         "server=host\n"
                         "usepw=1\n"
                         "\n"
                         "[stats]\n"
                         "[sizes]\n"
                         "mainwidth=9\n"));
}

TEST(IniFile, ValueWithLineBreakStaysOnOneLine) {
    IniFile ini;
    // A line break inside the value becomes a space and the one at the end is dropped. Written as
    // it is, b would start a line of its own.
    ini.setValue("cfg", "server", "a\nb\r");
    EXPECT_EQ(ini.serialize(), QByteArray("[cfg]\nserver=a b\n"));
}

TEST(IniFile, MissingFileLoadsEmpty) {
    QTemporaryDir dir;
    IniFile ini;
    // A missing file counts as success with no content, not as an error.
    EXPECT_TRUE(ini.load(dir.filePath("none.ini")));
    EXPECT_TRUE(ini.sections().isEmpty());
    EXPECT_TRUE(ini.serialize().isEmpty());
}

struct IntegerCase {
    const char* text;
    std::optional<qint32> expected;
};

TEST(IniFile, IntegerValueForms) {
    // Hex digits fill 32 bits, so 0xFFFFFFFF is -1, while the nine digits of 0x123456789 do not
    // fit. In decimal, 2147483648 is one past the largest value and gives nothing.
    const IntegerCase cases[] = {
        {"42", 42},          {" 42 ", 42},     {"+42", 42},         {"-7", -7},
        {"0x1F", 31},        {"0XfF", 255},    {"0xFFFFFFFF", -1},  {"-0x10", -16},
        {"2147483647", 2147483647},            {"-2147483648", std::numeric_limits<qint32>::min()},
        {"2147483648", std::nullopt},          {"yes", std::nullopt}, {"", std::nullopt},
        {"12abc", std::nullopt},               {"0x", std::nullopt},  {"0x123456789", std::nullopt},
        {"1.5", std::nullopt},                 {"-", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseIniInteger(c.text), c.expected) << c.text;
}

TEST(IniFile, CounterValueForms) {
    EXPECT_EQ(ParseIniCounter("9000000000"), 9000000000LL);
    EXPECT_EQ(ParseIniCounter("-9223372036854775808"), std::numeric_limits<qint64>::min());
    // One more than the largest 64-bit value: it is refused and does not wrap round.
    EXPECT_EQ(ParseIniCounter("9223372036854775808"), std::nullopt);
    EXPECT_EQ(ParseIniCounter("12 kB"), std::nullopt);
}
