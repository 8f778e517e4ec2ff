// The table of records in order of arrival: finding by number, by find() (which remembers
// the record it found, to try it first next time) and by peek(), across a removal that
// moves the records after it.

#include "foundation/arrival_table.h"

#include <gtest/gtest.h>

#include <memory>

using namespace torvane;

namespace {
struct Numbered {
    qint32 num = 0;
};
}  // namespace

TEST(ArrivalTable, PeekFindsWhatFindFinds) {
    ArrivalTable<Numbered> table;
    for (qint32 num : {7, 3, 900000, -2}) table.append(std::make_unique<Numbered>(Numbered{num}));
    table.remove(3);  // the records after it move up

    for (qint32 num : {7, 900000, -2, 3, 5}) {
        SCOPED_TRACE(num);
        const Numbered* found = std::as_const(table).find(num);
        EXPECT_EQ(table.peek(num), found);
        if (num == 3 || num == 5) EXPECT_EQ(found, nullptr);
        else EXPECT_EQ(found->num, num);
    }
    // A peek between two finds of the same record, as a warm-up does between two packets.
    EXPECT_EQ(table.find(-2)->num, -2);
    EXPECT_EQ(table.peek(7)->num, 7);
    EXPECT_EQ(table.find(-2)->num, -2);
    EXPECT_EQ(table.position(-2), 2);
}
