/*
 * Checks that Console keeps the newest lines up to a bound and drops the oldest beyond it. The
 * bound comes from the constructor or setMaxLines, and lowering it trims the lines already held.
 */
#include "foundation/console.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace torvane;

namespace {
// Both ends are included: numbered(4, 6) gives "4", "5", "6".
QStringList numbered(int from, int to) {
    QStringList out;
    for (int i = from; i <= to; ++i) out << QString::number(i);
    return out;
}
}  // namespace

TEST(Console, KeepsTenThousandLinesUnlessToldOtherwise) {
    Console console;
    EXPECT_EQ(console.maxLines(), 10000);
    for (int i = 1; i <= 10005; ++i) console.addLine(QString::number(i));
    EXPECT_EQ(console.lines(), numbered(6, 10005));
}

TEST(Console, TheBoundDropsTheOldestLines) {
    struct Case {
        int constructed;
        int setTo;         // 0: not set
        int kept;          // the bound in effect
        QStringList lines; // after lines 1..6, then the setter
    };
    const Case cases[] = {
        {3, 0, 3, numbered(4, 6)},
        {10, 0, 10, numbered(1, 6)},
        {10, 2, 2, numbered(5, 6)},
        {2, 10, 10, numbered(5, 6)},  // a larger bound brings nothing back
        {0, 0, 1, numbered(6, 6)},    // below 1 is taken as 1
        {5, -4, 1, numbered(6, 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.constructed << " then " << c.setTo);
        Console console(nullptr, c.constructed);
        // The spy is attached after construction, so it sees just what the setter emits.
        QSignalSpy changed(&console, &Console::maxLinesChanged);
        for (int i = 1; i <= 6; ++i) console.addLine(QString::number(i));
        if (c.setTo != 0) console.setMaxLines(c.setTo);
        EXPECT_EQ(console.maxLines(), c.kept);
        EXPECT_EQ(console.lines(), c.lines);
        // One signal is due when the setter moves the bound away from the constructed one, itself
        // raised to at least 1.
        EXPECT_EQ(changed.count(), c.setTo != 0 && c.kept != std::max(1, c.constructed) ? 1 : 0);
        console.addLine("next");
        // Shows the bound at work on later lines: {2, 10} grows from 2 lines to 3, while {10, 2}
        // stays at 2.
        EXPECT_EQ(console.lines().size(), std::min<qsizetype>(c.kept, c.lines.size() + 1));
        EXPECT_EQ(console.lines().last(), "next");
    }
}
