/*
 * Checks how column widths, column order and sort choice are read from text and written back.
 * Tables pair a text and a column count with the expected value, and a text with any unusable part
 * is rejected whole, giving no value instead of a partial one. The last test feeds the formatters'
 * output to the parsers.
 */
#include "settings/column_layout.h"

#include <gtest/gtest.h>

using namespace torvane;

namespace {

// A text, the list's column count, and the numbers it gives (none: not used).
struct NumbersCase {
    const char* text;
    int count;
    std::optional<QList<int>> expected;
};

// Widths from 0 to 10000 inclusive are accepted, with blanks around a number allowed. The row with
// fourteen nines covers a number too large for an int.
const NumbersCase WidthCases[] = {
    {"30,60,120", 3, QList<int>{30, 60, 120}},
    {" 30 , 0,10000", 3, QList<int>{30, 0, 10000}},
    {"30,60", 3, std::nullopt},            // a list with other columns
    {"30,60,120,5", 3, std::nullopt},
    {"30,,120", 3, std::nullopt},
    {"30,-60,120", 3, std::nullopt},
    {"30,0x10,120", 3, std::nullopt},
    {"30,60,10001", 3, std::nullopt},      // wider than any screen
    {"30,60,99999999999999", 3, std::nullopt},
    {"", 1, std::nullopt},
    {"garbage", 1, std::nullopt},
};

// A valid order is a permutation of 0 to count - 1: with three columns "2,0,1" passes, while
// "0,1,3" names a column that does not exist.
const NumbersCase OrderCases[] = {
    {"0,1,2", 3, QList<int>{0, 1, 2}},
    {"2,0,1", 3, QList<int>{2, 0, 1}},
    {"0,0,1", 3, std::nullopt},  // a column twice, one missing
    {"0,1,3", 3, std::nullopt},
    {"0,1", 3, std::nullopt},
    {"0,1,2", 0, std::nullopt},
    {"a,b,c", 3, std::nullopt},
};

struct SortCase {
    const char* text;
    int count;
    std::optional<ColumnSort> expected;
};

// The column counts from zero, so 4 is the last one valid for five columns. The direction must be
// lower case, though a blank before it is accepted.
const SortCase SortCases[] = {
    {"2,desc", 5, ColumnSort{2, true}},
    {"0,asc", 5, ColumnSort{0, false}},
    {"4, asc", 5, ColumnSort{4, false}},
    {"5,asc", 5, std::nullopt},
    {"-1,asc", 5, std::nullopt},
    {"2,down", 5, std::nullopt},
    {"2,DESC", 5, std::nullopt},
    {"2", 5, std::nullopt},
    {"2,desc,1", 5, std::nullopt},
    {"", 5, std::nullopt},
};

}  // namespace

TEST(ColumnLayout, WidthsAreTheListsCountOfSensibleNumbers) {
    for (const NumbersCase& c : WidthCases)
        EXPECT_EQ(ParseColumnWidths(QString::fromLatin1(c.text), c.count), c.expected) << c.text;
}

TEST(ColumnLayout, OrderNamesEveryColumnOnce) {
    for (const NumbersCase& c : OrderCases)
        EXPECT_EQ(ParseColumnOrder(QString::fromLatin1(c.text), c.count), c.expected) << c.text;
}

TEST(ColumnLayout, SortIsAColumnOfTheListAndADirection) {
    for (const SortCase& c : SortCases)
        EXPECT_EQ(ParseColumnSort(QString::fromLatin1(c.text), c.count), c.expected) << c.text;
}

TEST(ColumnLayout, WrittenFormsReadBack) {
    const QList<int> widths{16, 0, 250, 73};
    EXPECT_EQ(FormatColumnNumbers(widths), "16,0,250,73");
    EXPECT_EQ(ParseColumnWidths(FormatColumnNumbers(widths), 4), widths);
    const QList<int> order{3, 0, 2, 1};
    EXPECT_EQ(ParseColumnOrder(FormatColumnNumbers(order), 4), order);
    // Covers both directions, and both the last and the first column of four.
    for (const ColumnSort sort : {ColumnSort{3, true}, ColumnSort{0, false}})
        EXPECT_EQ(ParseColumnSort(FormatColumnSort(sort), 4), sort);
    EXPECT_EQ(FormatColumnSort({3, true}), "3,desc");
}
