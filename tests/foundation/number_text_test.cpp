/*
 * Checks the helpers that turn numbers, sizes and raw bytes into display text, mostly as tables of
 * input and expected output walked by one loop. Decimal separators follow QLocale's default, which
 * is shared by the whole process, so the tests whose texts depend on it pin a dot or a comma
 * locale with LocalePin, whose destructor puts the previous default back.
 */
#include "foundation/text/number_text.h"
#include "foundation/text/raw_text.h"
#include "locale_pin.h"

#include <gtest/gtest.h>

using namespace torvane;
using torvane::test::LocalePin;

// The half is added before the cut towards zero: 45.25 to one decimal goes 452.5, 453, 45.3, while
// -2.6 goes -2.1 and then -2. Negative values therefore do not mirror positive ones.
TEST(Rounding, HalfUpMultipliesAddsAHalfAndCuts) {
    struct Case {
        double value;
        int decimals;
        double expected;
    } cases[] = {
        {2.5, 0, 3},      {3.5, 0, 4},       {2.4999, 0, 2},  {0.125, 2, 0.13}, {45.25, 1, 45.3},
        {45.24, 1, 45.2}, {250.0, 2, 250},   {-2.5, 0, -2},   {-2.6, 0, -2},    {0.0, 3, 0},
        {1234.5678, 2, 1234.57},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(RoundHalfUp(c.value, c.decimals), c.expected) << c.value << " to " << c.decimals;
}

// Differs from RoundHalfUp on ties: 2.5 gives 2 here and 3 there, while 3.5 gives 4 in both.
TEST(Rounding, NearestIntegerSendsHalvesToTheEvenNeighbour) {
    struct Case {
        double value, expected;
    } cases[] = {{2.5, 2}, {3.5, 4}, {0.5, 0}, {1.5, 2}, {-2.5, -2}, {-3.5, -4}, {2.6, 3}, {2.4, 2}, {7, 7}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(RoundToEven(c.value), c.expected) << c.value;
}

TEST(NumberText, ShortestFormWithTheLocaleSeparator) {
    // 0.1 + 0.2 is stored as 0.30000000000000004, so expecting 0.3 also demands that such trailing
    // digits stay hidden.
    struct Case {
        double value;
        const char* dot;
        const char* comma;
    } cases[] = {
        {45, "45", "45"},           {45.25, "45.25", "45,25"},   {0.1 + 0.2, "0.3", "0,3"},
        {1234567, "1234567", "1234567"},  // no group separators
        {-1.5, "-1.5", "-1,5"},     {250.0, "250", "250"},
    };
    for (const Case& c : cases) {
        {
            // The inner block ends this pin before the comma locale is set.
            LocalePin pin(test::dotLocale());
            EXPECT_EQ(FormatNumber(c.value), QString::fromUtf8(c.dot));
        }
        LocalePin pin(test::commaLocale());
        EXPECT_EQ(FormatNumber(c.value), QString::fromUtf8(c.comma));
    }
}

TEST(FormatSize, StrictThresholdsAndTwoDecimalsCut) {
    const quint64 KB = 1024, MB = KB * 1024, GB = MB * 1024, TB = GB * 1024;
    // A size moves up a unit when it exceeds 1024 of the current one, so exactly MB stays 1024 KB.
    // A value that was cut keeps both digits, as in 1.00, while an exact 1.5 is not padded. The
    // last row is 2^64 - 1, which as a double becomes 2^64, and 2^64 / 2^40 is 16777216.
    struct Case {
        quint64 bytes;
        const char* dot;
        const char* comma;
    } cases[] = {
        {0, "0 bytes", "0 bytes"},
        {1, "1 bytes", "1 bytes"},
        {1024, "1024 bytes", "1024 bytes"},
        {1025, "1.00 KB", "1,00 KB"},  // 1.0009765625, cut after two digits
        {1536, "1.5 KB", "1,5 KB"},
        {2047, "1.99 KB", "1,99 KB"},  // 1.9990234375: cut, not rounded up
        {MB, "1024 KB", "1024 KB"},
        {MB + 1, "1.00 MB", "1,00 MB"},  // 1024.0009765625 KB is past 1024: one unit up
        {MB + MB / 2, "1.5 MB", "1,5 MB"},
        {GB, "1024 MB", "1024 MB"},
        {TB, "1024 GB", "1024 GB"},
        {TB + TB / 2, "1.5 TB", "1,5 TB"},
        {1024 * TB, "1024 TB", "1024 TB"},
        {1024 * 1024 * TB, "1048576 TB", "1048576 TB"},  // no unit above TB
        {~quint64(0), "16777216 TB", "16777216 TB"},
    };
    for (const Case& c : cases) {
        {
            LocalePin pin(test::dotLocale());
            EXPECT_EQ(FormatSize(c.bytes), QString::fromUtf8(c.dot)) << c.bytes;
        }
        LocalePin pin(test::commaLocale());
        EXPECT_EQ(FormatSize(c.bytes), QString::fromUtf8(c.comma)) << c.bytes;
    }
}

TEST(FormatSize, SizeTextShowsBytesWhenAsked) {
    LocalePin pin(test::dotLocale());
    EXPECT_EQ(SizeText(1572864, true), QStringLiteral("1572864 bytes"));
    EXPECT_EQ(SizeText(1572864, false), QStringLiteral("1.5 MB"));
    EXPECT_EQ(SizeText(0, true), QStringLiteral("0 bytes"));
}

TEST(NumberText, LeadingDigitIsTheFirstCharacterOfTheDecimalText) {
    // Covers zero, both sides of a power of ten and the largest quint32.
    const std::pair<quint32, char> cases[] = {{0, '0'}, {7, '7'}, {10, '1'}, {99, '9'},
                                              {100, '1'}, {255, '2'}, {4294967295u, '4'}};
    for (const auto& [value, digit] : cases) EXPECT_EQ(LeadingDigit(value), digit) << value;
}

TEST(RawText, Utf8ElseLatin1) {
    // The literals are split before "ant" because a hex escape swallows all hex digits that follow
    // it, and a is one.
    struct Case {
        QByteArray raw;
        QString shown;
    } cases[] = {
        {"plain", QStringLiteral("plain")},
        {"G\xc3\xa9" "ant", QString::fromUtf8("G\xc3\xa9" "ant")},  // valid UTF-8
        {"G\xe9" "ant", QString::fromUtf8("G\xc3\xa9" "ant")},      // not UTF-8: Latin-1
        {"\xc3", QString::fromUtf8("\xc3\x83")},                    // a cut sequence is no UTF-8 either
        {"", QString()},
    };
    for (const Case& c : cases) EXPECT_EQ(DisplayText(c.raw), c.shown) << c.raw.toHex().toStdString();
}
