/*
 * Checks the cell comparison rules behind sorting: plain text, sizes with units, and the built-in
 * rule that picks a reading to suit the two texts. Each table of pairs goes through expectTable,
 * which tests both argument orders and the descending flag. The last test ties the two forms of a
 * rule together: CellOrder keys, each built from one text alone, must lead to the same order as
 * the direct comparison of the two texts. Expected values depend on decimal sign, date order and
 * collation, so every test pins a locale before it compares.
 */
#include "foundation/report_list/sort_rules.h"
#include "locale_pin.h"

#include <gtest/gtest.h>

using namespace torvane;
using torvane::test::LocalePin;

namespace {

// The texts are UTF-8 and are decoded in expectTable, so letters beyond ASCII are written as byte
// escapes.
struct Pair {
    const char* a;
    const char* b;
    int expected;  // sign of the ascending comparison
};

// Reduces a result to -1, 0 or 1, so that the tables depend only on its sign and not on its size.
int signOf(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Takes a plain function pointer so that the rules share one check. An expected 0 is its own
// negative, so ties must stay ties when swapped and when descending.
void expectTable(int (*compare)(const QString&, const QString&, bool), const std::vector<Pair>& cases) {
    for (const Pair& c : cases) {
        const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b);
        EXPECT_EQ(signOf(compare(a, b, false)), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(signOf(compare(b, a, false)), -c.expected) << c.b << " vs " << c.a;
        EXPECT_EQ(signOf(compare(a, b, true)), -c.expected) << c.a << " vs " << c.b << " descending";
    }
}

}  // namespace

// Letters weigh first and case only breaks ties: apple stands before Banana although the byte of B
// (0x42) is below that of a (0x61), and a stands before A because nothing else differs.
TEST(CompareCellText, LocaleAwareAndCaseSensitive) {
    LocalePin pin(test::dotLocale());
    expectTable(CompareCellText, {
                                     {"apple", "banana", -1},
                                     {"B", "a", 1},          // a byte comparison would put "B" first
                                     {"apple", "Banana", -1},
                                     {"a", "A", -1},         // case counts
                                     {"abc", "abc", 0},
                                     {"10.5 MB", "9.1 MB", -1},  // text order, not magnitude
                                     {"", "a", -1},
                                     {"\xc3\xa9t\xc3\xa9", "ete", 1},  // "été" after "ete", before "f"
                                     {"\xc3\xa9t\xc3\xa9", "f", -1},
                                 });
}

TEST(CompareCellSize, ReadsNumbersWithSizeUnits) {
    LocalePin pin(test::dotLocale());
    // Units step by 1024: 1 TB is 1024 GB and so beats 1023 GB, and 1.00 KB equals 1024 bytes.
    expectTable(CompareCellSize, {
                                     {"10.5 MB", "9.1 MB", 1},
                                     {"1.5 MB", "900 KB", 1},
                                     {"1.00 KB", "1024 bytes", 0},
                                     {"1 TB", "1023 GB", 1},
                                     {"1 GB", "1024 MB", 0},
                                     {"80 %", "9 %", 1},
                                     {"12", "12", 0},
                                     {"12", "112", -1},
                                     {"2 mb", "1", 1},  // "mb" is no unit: 2 against 1
                                     {"1 mb", "2", -1},
                                     {"-3", "2", -1},
                                 });
    EXPECT_DOUBLE_EQ(CellSizeValue(QStringLiteral("1.5 MB")), 1572864.0);
    EXPECT_DOUBLE_EQ(CellSizeValue(QStringLiteral("abc")), 0.0);
    // A real NaN would be neither below nor above any number and so break the ordering a sort
    // relies on; it counts as 0, like abc.
    EXPECT_DOUBLE_EQ(CellSizeValue(QStringLiteral("nan")), 0.0);
}

TEST(CompareCellSize, CommaLocale) {
    LocalePin pin(test::commaLocale());
    // The comma must be read as the decimal sign: 250,5 is above 250,25, whereas the digits after
    // the comma taken as whole numbers, 5 and 25, would give the opposite.
    expectTable(CompareCellSize, {
                                     {"10,5 MB", "9,1 MB", 1},
                                     {"1,5 MB", "900 KB", 1},
                                     {"1,00 KB", "1024 bytes", 0},
                                     {"250,5 %", "250,25 %", 1},
                                 });
}

TEST(CompareOwnerDrawn, SizesDatesNumbersThenText) {
    LocalePin pin(test::dotLocale());
    // A reading counts only if both texts fit it; otherwise the comparison falls back, in the end
    // to text. 1/2/2003 and 12/1/2002 are both dates and January 2003 is later, though as text the
    // first would sort lower. 9:05 and 10 share no reading, so the characters 9 and 1 decide.
    expectTable(CompareOwnerDrawn, {
                                       {"12.5 kb/s", "9 kb/s", 1},  // "kb/s" is no size unit: 12.5 against 9
                                       {"1.5 MB", "900 KB", 1},     // both to bytes
                                       {"1.5 mb", "900 kb", 1},     // units in any letter case
                                       {"1024 bytes", "1.00 KB", 0},
                                       {"45.3 %", "100 %", -1},
                                       {"7 (2)", "12 (0)", -1},
                                       {"Alpha [zzz]", "Alpha [aaa]", 0},  // first word only
                                       {"Beta [aaa]", "Alpha [zzz]", 1},
                                       {"10", "9", 1},
                                       {"1,234", "999", 1},         // thousands separator dropped on the second try
                                       {"1/2/2003", "12/1/2002", 1},  // month/day/year in this locale
                                       {"9:05", "10:00", -1},
                                       {"23:59:59", "23:59:58", 1},
                                       {"9:05", "10", 1},            // a time and a number: neither step, text
                                       {"1/32/2003", "12/1/2002", -1},  // no such date: text order ("/" before digits)
                                       {"Donkey", "BitTorrent", 1},
                                       {"donkey", "Donkey", -1},
                                       {"nan", "1", 1},              // not a number: text
                                       {"", "0", -1},
                                   });
}

TEST(CompareOwnerDrawn, CommaLocale) {
    LocalePin pin(test::commaLocale());
    // Dates put the day first here: 31.12.2002 is before 01.01.2003, while text order would place
    // it after. 1.5 against 1,2 compares 1.5 with 1.2, so both decimal signs can meet in one pair.
    expectTable(CompareOwnerDrawn, {
                                       {"12,5 kb/s", "9 kb/s", 1},
                                       {"1,5 MB", "900 KB", 1},
                                       {"45,3 %", "100 %", -1},
                                       {"1.5", "1,2", 1},                 // "." read first, then the locale form
                                       {"02.01.2003", "01.12.2002", 1},   // day.month.year
                                       {"31.12.2002", "01.01.2003", -1},
                                       {"9:05", "10:00", -1},
                                   });
}

TEST(SortRules, CellOrderKeysAgreeWithThePairwiseComparisons) {
    LocalePin pin(test::dotLocale());
    // Mixes the kinds that the built-in rule tells apart, with an empty text and two that differ
    // only in case. All 100 ordered pairs are tried for each rule, each text against itself
    // included.
    const QStringList texts{"1.5 MB", "900 KB", "12.5 kb/s", "9", "abc", "Abc", "1/2/2003", "9:05", "", "45.3 %"};
    const struct {
        SortRule rule;
        int (*pairwise)(const QString&, const QString&, bool);
    } rules[] = {{SortRule::Text, CompareCellText}, {SortRule::Size, CompareCellSize}, {SortRule::BuiltIn, CompareOwnerDrawn}};
    for (const auto& r : rules) {
        // A key is made without knowing the text it will meet, so it has to hold enough to settle
        // any pairing, such as 9 against 9:05 as well as 9 against 45.3 %.
        const CellOrder order = cellOrderFor(r.rule);
        ASSERT_TRUE(order);
        for (const QString& a : texts)
            for (const QString& b : texts)
                EXPECT_EQ(signOf(order.compare(order.key(a, LocaleCollator()), order.key(b, LocaleCollator()))),
                          signOf(r.pairwise(a, b, false)))
                    << int(r.rule) << ": " << a.toStdString() << " vs " << b.toStdString();
    }
    // None yields an order that tests false, unlike the three rules above.
    EXPECT_FALSE(cellOrderFor(SortRule::None));
}
