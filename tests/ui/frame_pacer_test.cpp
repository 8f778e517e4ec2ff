#include "foundation/clock.h"
#include "shell_fixture.h"
#include "ui/frame_pacer.h"

#include <QLabel>
#include <QStatusBar>
#include <QTest>

using namespace torvane;

namespace {

// The gap after a frame follows its drawing time: eight times it, 16 to 100 ms.
TEST(FramePacer, AFrameAskedForTooEarlyWaitsForItsGap) {
    struct Case {
        qint64 drawMs;   // what the first frame took to draw
        qint64 askedAt;  // when the next one is asked for, from the first one's start
        bool drawn;
    };
    const Case cases[] = {
        {0, 15, false}, {0, 16, true},     // a quick window draws at 60 frames a second
        {2, 5, false},  {2, 16, true},     //
        {10, 79, false}, {10, 80, true},   // a costly frame keeps the next 80 ms off
        {20, 99, false}, {20, 100, true},  // at most 100 ms apart however costly
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "drawn in " << c.drawMs << " ms, next asked at " << c.askedAt);
        ManualClock clock;
        int requests = 0;
        FramePacer pacer(clock, [&] { ++requests; });
        int draws = 0;
        const auto draw = [&](qint64 ms) {
            return [&, ms] {
                ++draws;
                clock.advanceMs(ms);
                return true;
            };
        };
        EXPECT_TRUE(pacer.frame(draw(c.drawMs)));
        EXPECT_EQ(draws, 1) << "the first frame draws at once";
        clock.advanceMs(c.askedAt - c.drawMs);
        EXPECT_TRUE(pacer.frame(draw(0)));
        EXPECT_EQ(draws, c.drawn ? 2 : 1);
        EXPECT_EQ(pacer.frameHeldBack(), !c.drawn);
        EXPECT_EQ(requests, 0);
    }
}

// A frame held back is asked for again when its time comes, and then drawn, even when the
// clock says otherwise (the timer may fire a little early).
TEST(FramePacer, AHeldBackFrameIsDrawnWhenDue) {
    ManualClock clock;
    int requests = 0, draws = 0;
    FramePacer pacer(clock, [&] { ++requests; });
    const auto draw = [&] {
        ++draws;
        return true;
    };
    pacer.frame(draw);
    pacer.frame(draw);
    pacer.frame(draw);  // held back twice, asked for once
    EXPECT_EQ(draws, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return requests > 0; }, 1000));
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(pacer.frame(draw));
    EXPECT_EQ(draws, 2);
    EXPECT_FALSE(pacer.frameHeldBack());
}

// The main window paces its frames and loses none: a change made right after a frame is
// drawn in a later one.
class PacedWindow : public test::ShellTest {};

TEST_F(PacedWindow, AChangeRightAfterAFrameIsDrawnLater) {
    window->show();
    QLabel* label = window->sbarPanel(0);
    ASSERT_NE(label, nullptr);
    int paints = 0;
    struct Counter : QObject {
        int& n;
        explicit Counter(int& count) : n(count) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++n;
            return false;
        }
    } counter(paints);
    label->installEventFilter(&counter);
    for (int round = 1; round <= 3; ++round) {
        const int before = paints;
        label->setText(QStringLiteral("round %1").arg(round));
        ASSERT_TRUE(QTest::qWaitFor([&] { return paints > before; }, 2000)) << "round " << round;
    }
    label->removeEventFilter(&counter);
}

}  // namespace
