#include "foundation/clock.h"
#include "settings/settings.h"
#include "foundation/wire/wire_codec.h"
#include "program/program.h"
#include "supervisor/rate_graphs.h"
#include "supervisor/statistics.h"
#include "supervisor/supervisor.h"
#include "support/scripted_prompter.h"
#include "uploads/transfer_counters.h"
#include "uploads/uploads.h"
#include "support/headless_program.h"

#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace torvane;

namespace {

const QColor Bg(52, 0, 88), Text(174, 157, 187), Dl(255, 0, 0), Ul(0, 255, 0);

struct LocaleScope {
    QLocale saved;
    explicit LocaleScope(const QLocale& l) { QLocale::setDefault(l); }
    ~LocaleScope() { QLocale::setDefault(saved); }
};

struct GraphsTest : ::testing::Test, test::HeadlessProgram {
    Statistics& stats = program.statistics();
    TransferCounters& counters = program.uploads().counters();


    void rates(qint32 dl, qint32 ul) {
        counters.DownloadRate1 = dl;
        counters.DownloadRate2 = 0;
        counters.UploadRate1 = ul;
        counters.UploadRate2 = 0;
    }
    // One sample per call: time moves one interval and a second on.
    void sample(qint32 dl, qint32 ul) {
        rates(dl, ul);
        clock.advance(stats.interval() + 1);
        stats.SampleRates();
    }
    static QColor at(const QImage& img, int x, int y) { return img.pixelColor(x, y); }
    // Whether any pixel of the rectangle has the colour.
    static bool anyPixel(const QImage& img, const QRect& r, const QColor& c) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (img.pixelColor(x, y) == c) return true;
        return false;
    }
};

}  // namespace

TEST_F(GraphsTest, SamplesOnlyWhenNowIsPastTheDueSecond) {
    program.settings().set(S::graphupdateint, 10);
    const double start = double(clock.now());
    EXPECT_EQ(stats.history().NextRateSampleTime, start + 10);  // the track bar moved
    rates(5000, 700);
    clock.advance(10);
    stats.SampleRates();
    EXPECT_EQ(stats.history().download().back().rate, 0);  // due second itself is not past it
    clock.advance(1);
    stats.SampleRates();
    EXPECT_EQ(stats.history().download().back().rate, 5000);
    EXPECT_EQ(stats.history().upload().back().rate, 700);
    EXPECT_EQ(stats.history().download().back().time, start + 11);
    EXPECT_EQ(stats.history().NextRateSampleTime, start + 21);
    rates(6000, 800);
    clock.advance(11);
    stats.SampleRates();
    const auto& dl = stats.history().download();
    EXPECT_EQ(dl[RateHistory::Length - 2].rate, 5000);  // moved one place towards the oldest
    EXPECT_EQ(dl[RateHistory::Length - 1].rate, 6000);
    EXPECT_EQ(dl[0].rate, 0);
}

TEST_F(GraphsTest, IntervalZeroTakesNoSamplesButKeepsTheCurve) {
    program.settings().set(S::graphupdateint, 1);
    sample(200 * 1024, 0);
    program.settings().set(S::graphupdateint, 0);
    EXPECT_EQ(stats.trackBarText(), "Disabled");
    rates(999, 999);
    for (int i = 0; i < 5; ++i) {
        clock.advance(3);
        stats.SampleRates();
    }
    EXPECT_EQ(stats.history().download().back().rate, 200 * 1024);
    EXPECT_EQ(stats.history().download()[RateHistory::Length - 2].rate, 0);
    EXPECT_EQ(RateGraphCaption(0), "Stats are disabled.");
    const QImage& img = stats.dlimg();
    // The disabled caption starts at x 170; the interval caption would start at 90.
    EXPECT_FALSE(anyPixel(img, QRect(90, 290, 75, 12), Text));
    EXPECT_TRUE(anyPixel(img, QRect(170, 290, 60, 12), Text));
    // The held peak is still drawn: 200 kb/s on a scale of 202 kb/s reaches row 13.
    EXPECT_EQ(RateGraphY(200 * 1024, 202 * 1024), 13);
    EXPECT_EQ(at(img, 399, 13), Dl);
    EXPECT_EQ(at(img, 399, 12), Bg);
}

TEST(RateGraphCaption, SpanWrittenInTheUsersLongTimeFormat) {
    struct Case { QLocale locale; const char* time; };
    const Case cases[] = {
        {QLocale(QLocale::Czech, QLocale::Czechia), "0:45:00"},
        {QLocale(QLocale::Spanish, QLocale::Spain), "0:45:00"},
        {QLocale::c(), "00:45:00"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "12:45:00 AM"},
        {QLocale(QLocale::Finnish, QLocale::Finland), "0.45.00"},
    };
    for (const Case& c : cases) {
        LocaleScope scope(c.locale);
        EXPECT_EQ(RateGraphCaption(10), QStringLiteral("Stats of the last: %1 - Updated every 10 seconds").arg(c.time))
            << qPrintable(c.locale.name());
    }
    LocaleScope scope(QLocale(QLocale::Czech, QLocale::Czechia));
    EXPECT_EQ(RateGraphCaption(100), "Stats of the last: 7:30:00 - Updated every 100 seconds");
    EXPECT_EQ(RateGraphCaption(-3), "Stats are disabled.");
}

TEST(RateGraphScale, IdleCorePeaksAndFloors) {
    RateHistory h;
    EXPECT_EQ(RateGraphScale(h.download(), 100), 100 * 1024);  // idle core
    EXPECT_EQ(RateGraphScale(h.upload(), 0), 0);
    EXPECT_EQ(RateGraphLabel(100 * 1024), "100 ");
    EXPECT_EQ(RateGraphLabel(50 * 1024), "50 ");
    EXPECT_EQ(RateGraphLabel(0), "0 ");
    h.sample(1, 1, 1'000'000, -5000);
    EXPECT_EQ(RateGraphScale(h.download(), 100), 1'002'048);
    EXPECT_EQ(RateGraphLabel(1'002'048), "978.56 ");
    EXPECT_EQ(RateGraphLabel(501'024), "489.28 ");
    EXPECT_EQ(RateGraphY(1'000'000, 1'002'048), 11);
    EXPECT_EQ(RateGraphY(1'002'048, 1'002'048), 10);
    EXPECT_EQ(RateGraphY(0, 1'002'048), 280);
    EXPECT_EQ(RateGraphScale(h.upload(), 0), 0);  // a negative rate is no traffic
    EXPECT_EQ(RateGraphScale(h.download(), 2000), 2000 * 1024);
}

TEST_F(GraphsTest, FrameGridAndIdleCurveOnTheBottomEdge) {
    program.settings().set(S::graphupdateint, 10);
    program.settings().set(S::minulgraph, 0);
    sample(0, 0);
    const QImage& img = stats.dlimg();
    ASSERT_EQ(img.size(), QSize(416, 320));
    EXPECT_EQ(at(img, 0, 0), Bg);
    EXPECT_EQ(at(img, 415, 319), Bg);
    for (QPoint p : {QPoint(50, 10), QPoint(400, 10), QPoint(400, 280), QPoint(225, 10), QPoint(50, 150),
                     QPoint(400, 150), QPoint(50, 279)})
        EXPECT_EQ(at(img, p.x(), p.y()), Text) << p.x() << "," << p.y();
    for (QPoint p : {QPoint(49, 150), QPoint(401, 150), QPoint(51, 150), QPoint(225, 279), QPoint(225, 11)})
        EXPECT_EQ(at(img, p.x(), p.y()), Bg) << p.x() << "," << p.y();
    // Dotted grid: three on, three off, from the left edge, every 45 rows.
    for (int y : {55, 100, 145, 190, 235}) {
        EXPECT_EQ(at(img, 51, y), Text);
        EXPECT_EQ(at(img, 52, y), Text);
        EXPECT_EQ(at(img, 53, y), Bg);
        EXPECT_EQ(at(img, 55, y), Bg);
        EXPECT_EQ(at(img, 56, y), Text);
        EXPECT_EQ(at(img, 54, y + 1), Bg);
    }
    // Idle download with a floor of 100 kb/s: the curve lies on the bottom edge.
    EXPECT_EQ(at(img, 50, 280), Dl);
    EXPECT_EQ(at(img, 225, 280), Dl);
    EXPECT_EQ(at(img, 399, 280), Dl);
    EXPECT_EQ(at(img, 225, 279), Bg);
    // No upload and no floor: no curve at all, the bottom edge stays a frame line.
    const QImage& up = stats.ulimg();
    EXPECT_FALSE(anyPixel(up, QRect(0, 0, 416, 320), Ul));
    EXPECT_EQ(at(up, 225, 280), Text);
    // Texts are there, in the text colour: scale labels left of the frame, caption, title.
    EXPECT_TRUE(anyPixel(img, QRect(5, 10, 40, 12), Text));
    EXPECT_TRUE(anyPixel(img, QRect(5, 145, 40, 12), Text));
    EXPECT_TRUE(anyPixel(img, QRect(5, 270, 10, 12), Text));
    EXPECT_TRUE(anyPixel(img, QRect(90, 290, 75, 12), Text));
    EXPECT_TRUE(anyPixel(img, QRect(170, 305, 60, 12), Text));
}

TEST_F(GraphsTest, PeakStrokeReachesRow11TwoPixelsWide) {
    program.settings().set(S::graphupdateint, 10);
    sample(0, 0);
    sample(1'000'000, 30 * 1024);
    const QImage& img = stats.dlimg();
    // The newest pair (0 then the peak) is drawn at x 399, over columns 398 and 399.
    for (int y : {11, 150, 280}) {
        EXPECT_EQ(at(img, 398, y), Dl) << y;
        EXPECT_EQ(at(img, 399, y), Dl) << y;
    }
    EXPECT_EQ(at(img, 398, 10), Text);  // top edge untouched
    EXPECT_EQ(at(img, 397, 150), Bg);
    EXPECT_EQ(at(img, 400, 150), Text);
    EXPECT_EQ(at(img, 397, 280), Dl);  // the pair before: both on the bottom edge
    // Upload: 30 kb/s over a floor of 25 kb/s: scale 30 * 1024 + 2048, top at 280 - 253.
    const int top = 280 - int(std::nearbyint(30.0 / 32.0 * 270));
    EXPECT_EQ(top, 27);
    EXPECT_EQ(at(stats.ulimg(), 399, top), Ul);
    EXPECT_EQ(at(stats.ulimg(), 399, top - 1), Bg);
}

TEST_F(GraphsTest, ColourChangesShowOnlyAtTheNextDrawing) {
    program.settings().set(S::graphupdateint, 10);
    sample(50'000, 0);
    const QImage before = stats.dlimg().copy();
    prompter.colourAnswers << QColor(1, 2, 3);
    stats.chooseColour(S::stats_bg);
    EXPECT_EQ(program.settings().get(S::stats_bg), QColor(1, 2, 3));
    program.settings().set(S::stats_dl, QColor(9, 9, 9));
    EXPECT_EQ(stats.dlimg(), before);
    program.settings().set(S::graphupdateint, 11);  // the track bar moved
    EXPECT_EQ(at(stats.dlimg(), 0, 0), QColor(1, 2, 3));
    EXPECT_EQ(at(stats.dlimg(), 399, 280), QColor(9, 9, 9));
    EXPECT_EQ(stats.trackBarText(), "Update every 11 seconds");

    stats.chooseColour(S::stats_text);  // cancelled: nothing changes
    EXPECT_EQ(program.settings().get(S::stats_text), Text);
    stats.setDefaultColours();
    EXPECT_EQ(program.settings().get(S::stats_bg), Bg);
    EXPECT_EQ(program.settings().get(S::stats_dl), Dl);
    EXPECT_EQ(at(stats.dlimg(), 0, 0), QColor(1, 2, 3));
    sample(0, 0);
    EXPECT_EQ(at(stats.dlimg(), 0, 0), Bg);
}

TEST_F(GraphsTest, ConnectClearsTheHistoryAndTickRefreshesTheTransferBlock) {
    program.settings().set(S::graphupdateint, 2);
    sample(4096, 1024);
    program.hooks().runConnected();
    EXPECT_EQ(stats.history().download().back().rate, 0);
    EXPECT_EQ(stats.history().upload().back().time, 0);
    EXPECT_EQ(stats.history().NextRateSampleTime, 0);

    counters.SessionDownloaded = 300;
    counters.SessionUploaded = 200;
    rates(2048, 0);
    clock.advance(1);
    program.supervisor().tick();
    EXPECT_EQ(stats.history().download().back().rate, 2048);  // due at once after a connect
    EXPECT_EQ(counters.transferBlock().stat_dlul_ratio_session, "1 : 1.5 (session)");
    EXPECT_EQ(counters.transferBlock().stat_dl_session, "300 bytes");
}

// A reset clears whatever was sampled since the one before, however many times the two
// alternate; a sample refused for a zero interval leaves the history zero.
TEST(RateHistoryTest, EveryResetClearsTheSamplesTakenSinceTheLastOne) {
    RateHistory history;
    const auto allZero = [&history] {
        for (const RateHistory::Series* s : {&history.download(), &history.upload()})
            for (const RateSample& sample : *s)
                if (sample.time != 0 || sample.rate != 0) return false;
        return true;
    };
    history.reset();
    EXPECT_TRUE(allZero());
    for (int round = 1; round <= 3; ++round) {
        ASSERT_TRUE(history.sample(100, 5, 1000 * round, 10 * round));
        ASSERT_TRUE(history.sample(200, 5, 2000 * round, 20 * round));
        EXPECT_EQ(history.download()[RateHistory::Length - 2].rate, 1000 * round);
        EXPECT_EQ(history.upload().back().rate, 20 * round);
        history.reset();
        EXPECT_TRUE(allZero()) << "round " << round;
        EXPECT_EQ(history.NextRateSampleTime, 0);
    }
    EXPECT_FALSE(history.sample(300, 0, 7, 7));
    EXPECT_EQ(history.NextRateSampleTime, 300);
    EXPECT_TRUE(allZero());
    history.reset();
    EXPECT_EQ(history.NextRateSampleTime, 0);
}
