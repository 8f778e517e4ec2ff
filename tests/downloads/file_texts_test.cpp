/*
 * Pins the texts, row colours and rename commands made from a file's numbers and strings. Several
 * tests run a table of cases against exact results, which fixes rounding, padding and separators.
 * Rates arrive as text, and how they read depends on the default QLocale, which the whole process
 * shares. The tests that change it therefore save it first and put it back at the end, or the
 * change would carry over into later tests.
 */
#include "downloads/download_commands.h"
#include "downloads/file_texts.h"
#include "foundation/wire/wire_codec.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace torvane;

// The rate is rounded to a whole number first, then the bytes left are divided by it: 1,024,000 /
// 1024 is 1000 seconds, or 16 mins 40 secs. At most the two largest units are shown, so 90,000
// seconds, 25 hours, gives days and hours. A rate that is zero, negative or not a number gives
// "-".
TEST(FileTexts, RemainingTime) {
    struct Case { quint32 size, downloaded; const char* rate; const char* text; };
    const Case cases[] = {
        {1'024'000, 0, "1024", "16 mins 40 secs"},
        {90'000, 0, "1", "01 days 01 h"},
        {40u * 86400u, 0, "1", "40 days 00 h"},
        {3900, 0, "1", "01 h 05 mins"},
        {309, 0, "1", "05 mins 09 secs"},
        {9, 0, "1", "09 secs"},
        {1000, 0, "0.4", "-"},       // rounds to 0: nothing arrives
        {1000, 0, "0.5", "-"},       // halves go to the even neighbour
        {1000, 0, "0.6", "16 mins 40 secs"},
        {1000, 0, "2.5", "08 mins 20 secs"},  // 2.5 -> 2
        {1000, 2000, "10", "00 secs"},        // overshoot: nothing left
        {1000, 0, "0.", "-"},                 // as some cores print a float
        {1000, 0, "-5", "-"},
        {1000, 0, "nan", "-"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatRemainingTime(c.size, c.downloaded, c.rate), c.text) << c.rate;
}

TEST(FileTexts, PercentRateAndSources) {
    EXPECT_EQ(PercentText(500, 0), "0 %");
    // 453 of 1000 is 45.3 percent; a whole result such as 0 or 100 drops the decimal.
    EXPECT_EQ(PercentText(453, 1000), "45.3 %");
    EXPECT_EQ(PercentText(25, 10000), "0.3 %");  // 0.25: half up
    EXPECT_EQ(PercentText(1000, 1000), "100 %");
    // The rate is divided by 1024: 12636.16 / 1024 = 12.34.
    EXPECT_EQ(RateText("12636.16"), "12.34 kb/s");
    EXPECT_EQ(RateText("0"), "0 kb/s");
    EXPECT_EQ(SourcesText(7, 2), "7 (2)");
    EXPECT_THROW(RateText("fast"), DecodeError);
}

TEST(FileTexts, RateTextFollowsTheLocaleDecimalSeparator) {
    // A default-constructed QLocale is a copy of the current default.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(StoreRateText("12.5"), "12,5");
    // Text that already has the locale's comma passes through unchanged, so storing a rate twice
    // does no harm.
    EXPECT_EQ(StoreRateText("12,5"), "12,5");
    // RateText must be able to read the stored form: 12800 / 1024 = 12.5, shown with a comma.
    EXPECT_EQ(RateText(StoreRateText("12800.0")), "12,5 kb/s");
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(StoreRateText("12.5"), "12.5");
    QLocale::setDefault(saved);
}

// Whatever shortcut reading a rate takes, its verdict is the locale's own.
TEST(FileTexts, ARateReadsAsSentExactlyWhenTheLocaleReadsIt) {
    const QLocale saved;
    const QLocale locales[] = {QLocale::c(),
                               QLocale(QLocale::English, QLocale::UnitedStates),
                               QLocale(QLocale::German, QLocale::Germany),
                               QLocale(QLocale::German, QLocale::Switzerland),
                               QLocale(QLocale::French, QLocale::France),
                               QLocale(QLocale::English, QLocale::India),
                               QLocale(QLocale::Arabic, QLocale::Egypt),
                               QLocale(QLocale::Persian, QLocale::Iran),
                               QLocale(QLocale::Bangla, QLocale::Bangladesh)};
    // Some of these read differently by locale: "1.234" is a fraction in the C locale but 1234 in
    // German, where the point groups digits.
    const char* const rates[] = {"12.5", "0", "12800.0", "007", "1.234", "1,234", "12,5", "1.", ".5", "",
                                 "1e3", "-3.5", "+2", "12.5.1", "1 000", "99999999999999999999.25", "fast"};
    for (const QLocale& locale : locales) {
        QLocale::setDefault(locale);
        for (const char* rate : rates) {
            bool localeReads = false;
            locale.toDouble(QString::fromLatin1(rate), &localeReads);
            // Starts as the opposite of the expected answer, so the check fails if StoreRateText
            // leaves the flag untouched.
            bool readsAsSent = !localeReads;
            StoreRateText(rate, &readsAsSent);
            EXPECT_EQ(readsAsSent, localeReads) << qPrintable(locale.name()) << " \"" << rate << '"';
        }
    }
    QLocale::setDefault(saved);
}

TEST(FileTexts, ChooseNameIndex) {
    file_info f;
    f.md4 = "00112233445566778899AABBCCDDEEFF";
    f.names = {f.md4, "real.avi", "other.avi"};
    EXPECT_EQ(ChooseNameIndex(f, 0), 1);  // the hash alone is not a name
    EXPECT_EQ(ChooseNameIndex(f, 2), 2);  // a chosen index stays
    f.name = "other.avi";
    // The name set above matches entry 2, which overrides the index 1 passed in.
    EXPECT_EQ(ChooseNameIndex(f, 1), 2);                 // the core's own name wins
    EXPECT_EQ(ChooseNameIndex(f, 0, false), 1);          // finished rows ignore it
    f.names = {f.md4};
    EXPECT_EQ(ChooseNameIndex(f, 0), 0);  // one name only: keep it
    // Index 3 lies past the single entry, so a fixed text is shown instead of reading outside the
    // list.
    EXPECT_EQ(ShownName(f, 3), "unknown");
    f.names.clear();
    EXPECT_EQ(ShownName(f, 0), "unknown");
}

TEST(FileTexts, SmallHelpers) {
    // The width is a minimum: short numbers get leading zeros, longer ones are not cut.
    EXPECT_EQ(PadNumber(5, 2), "05");
    EXPECT_EQ(PadNumber(123, 2), "123");
    EXPECT_EQ(DecodeBlanks("a%20b%20%20c"), "a b  c");
}

TEST(FileTexts, Availability) {
    // With relative set, the percentage covers just the '0' chunks: in "0020" these are chunks 0,
    // 1 and 3, and one of them has a non-zero availability, so 1 / 3 gives 33.3 %. Without it all
    // chunks count: 2 of 4 in "1120" gives 50 %. In these cases done equals the number of '1'
    // digits and highest the largest availability byte.
    struct Case { const char* chunks; QByteArray avail; bool relative; const char* text; int done, highest; };
    const Case cases[] = {
        {"1120", QByteArray("\x02\x00\x05\x00", 4), true, "0 %", 2, 5},
        {"1120", QByteArray("\x02\x00\x05\x00", 4), false, "50 %", 2, 5},
        {"2222", QByteArray("\x01\x01\x01\x01", 4), true, "0 %", 0, 1},  // nothing missing
        {"0000", QByteArray("\x01\x00\x03", 3), true, "50 %", 0, 3},     // missing bytes count 0
        {"0020", QByteArray("\x01\x00\x03", 3), true, "33.3 %", 0, 3},
    };
    for (const Case& c : cases) {
        const ChunkCounts counts = CountChunks(c.chunks, c.avail, c.relative);
        EXPECT_EQ(AvailabilityText(counts), c.text) << c.chunks << c.relative;
        EXPECT_EQ(counts.done, c.done);
        EXPECT_EQ(counts.highest, c.highest);
    }
}

// The shade of green follows the percentage downloaded, rounded with halves going to the even
// neighbour: 105 of 1000 is 10.5 and counts as 10, 115 is 11.5 and counts as 12.
TEST(FileTexts, RowColours) {
    file_info f;
    f.size = 1000;
    f.rate = "100";
    struct Case { char state; quint32 downloaded; const char* rate; QColor colour; };
    const Case cases[] = {
        {'1', 0, "0", QColor(241, 165, 41)},   // paused wins over a zero rate
        {'0', 950, "0", QColor(255, 0, 0)},    // nothing arrives: red
        {'0', 950, "0.5", QColor(255, 0, 0)},  // 0.5 rounds to 0
        {'0', 0, "100", QColor(57, 104, 57)},
        {'0', 105, "100", QColor(57, 106, 57)},  // 10.5 -> 10
        {'0', 115, "100", QColor(57, 108, 57)},  // 11.5 -> 12
        {'0', 455, "100", QColor(47, 124, 47)},
        {'0', 1500, "100", QColor(30, 175, 30)},
    };
    for (const Case& c : cases) {
        f.state = c.state;
        f.downloaded = c.downloaded;
        f.rate = c.rate;
        EXPECT_EQ(RowTextColour(f), c.colour) << c.downloaded << c.rate;
    }
    // The last case left downloaded at 1500 and the rate at "100"; without a size there is no
    // percentage, so the row gets the colour of 0 percent.
    f.size = 0;
    f.state = '0';
    EXPECT_EQ(RowTextColour(f), QColor(57, 104, 57));
}

// Double quotes are the default and single quotes serve a name that contains a double one. A name
// with both kinds fits neither, and a final backslash would stand right before the closing quote,
// so both get no command; nullptr marks these cases.
TEST(FileTexts, RenameQuoting) {
    struct Case { QByteArray name; const char* line; };
    const Case cases[] = {
        {"new name.avi", "rename 17 \"new name.avi\""},
        {"it's here", "rename 17 \"it's here\""},
        {"say \"hi\"", "rename 17 'say \"hi\"'"},
        {"a\\b", "rename 17 \"a\\b\""},  // an inner backslash stays as it is
        {"both \" and '", nullptr},
        {"trailing\\", nullptr},
        {"quote\"trailing\\", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<QByteArray> line = RenameLine(17, c.name);
        if (c.line) {
            // Stops the test here, since the next line dereferences the optional.
            ASSERT_TRUE(line.has_value()) << c.name.constData();
            EXPECT_EQ(*line, c.line);
        } else {
            EXPECT_FALSE(line.has_value()) << c.name.constData();
        }
    }
}
