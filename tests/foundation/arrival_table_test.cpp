// The table of records in order of arrival: finding by number (find() tries the record it
// found last first) across a removal that moves the records after it.

#include "foundation/arrival_table.h"

#include <gtest/gtest.h>

#include <memory>

using namespace torvane;

namespace {
struct Numbered {
    qint32 num = 0;
};
}  // namespace

TEST(ArrivalTable, FindsEveryRecordAcrossARemoval) {
    ArrivalTable<Numbered> table;
    for (qint32 num : {7, 3, 900000, -2}) table.append(std::make_unique<Numbered>(Numbered{num}));
    EXPECT_EQ(table.find(900000)->num, 900000);  // now the one tried first
    table.remove(3);  // the records after it move up

    for (qint32 num : {900000, 7, -2, 3, 5}) {
        SCOPED_TRACE(num);
        const Numbered* found = table.find(num);
        if (num == 3 || num == 5) {
            EXPECT_EQ(found, nullptr);
        } else {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->num, num);
        }
    }
    EXPECT_EQ(table.position(7), 0);
    EXPECT_EQ(table.position(900000), 1);
    EXPECT_EQ(table.position(-2), 2);
    EXPECT_EQ(table.count(), 3);
}
