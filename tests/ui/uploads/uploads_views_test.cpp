/*
 * Tests the uploads view, the statistics view and the statistic display page on a program without
 * a main window. Data reaches the program by two routes: packets handed straight to its
 * dispatcher, which need no waiting, and a fake core behind a local socket, whose answers have to
 * be waited for. Rate samples depend on the fixture's clock, which the tests advance themselves
 * before ticking the supervisor. Several tests also save a picture of the widget, and a failed
 * save fails the test.
 */
#include "fakecore/fake_core.h"
#include "settings/settings.h"
#include "foundation/clock.h"
#include "foundation/report_list/report_list.h"
#include "foundation/wire/wire_codec.h"
#include "program/program.h"
#include "protocol/commands.h"
#include "supervisor/statistics.h"
#include "supervisor/supervisor.h"
#include "support/scripted_prompter.h"
#include "support/test_support.h"
#include "ui/settings/statistic_display_page.h"
#include "ui/stats/stats_view.h"
#include "ui/uploads/uploads_view.h"
#include "uploads/uploads.h"
#include "support/headless_program.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

using namespace torvane;

namespace {

// Puts the two-byte opcode in front of the payload, with no frame length, which is the form the
// dispatcher is given here.
QByteArray body(quint16 op, const QByteArray& payload) { return EncodeInt(2, op) + payload; }

// The second part of a rate is the remainder after halving, so odd rates keep their sum: 27001
// becomes 13500 and 13501.
QByteArray clientStats(qint64 up, qint64 down, qint32 ulRate, qint32 dlRate) {
    // Each rate split over its two parts, as current cores do.
    return WireWriter().int64(up).int64(down).int64(0).int32(12).int32(ulRate / 2).int32(dlRate / 2)
        .int32(ulRate - ulRate / 2).int32(dlRate - dlRate / 2).int32(3).int32(5).bytes();
}

// Where the pictures go: $TORVANE_PICTURES, or a folder under /tmp.
QString pictureDir() {
    QString dir = qEnvironmentVariable("TORVANE_PICTURES");
    if (dir.isEmpty()) dir = QDir::tempPath() + QStringLiteral("/torvane_pictures");
    // The result is not checked here; if the folder can't be made, the later save assertions fail.
    QDir().mkpath(dir);
    return dir;
}

// GoogleTest constructs the fixture anew for each test, so settings, lists and the clock start
// fresh.
struct ViewsTest : ::testing::Test, test::HeadlessProgram {

    void send(quint16 op, const QByteArray& payload) { program.dispatcher().dispatch(body(op, payload)); }

    // A core whose rates wander over some dozens of samples, with one download burst.
    void runRateScenario(int samples) {
        // Each round moves the clock 3 seconds, more than this interval of 2, so every tick finds
        // a sample due.
        program.settings().set(S::graphupdateint, 2);
        // The totals start from zero on every call, so a second call in one test sends counters
        // that have gone back.
        qint64 up = 0, down = 0;
        for (int i = 0; i < samples; ++i) {
            // The base curve stays between 15,000 and 105,000. The burst covers i = 31 to 37,
            // seven samples; at i = 35 the rate is about 60,000 + 29,564 + 150,000 = 239,564. Runs
            // of 31 samples or fewer never reach it.
            const qint32 dl = qint32(60'000 + 45'000 * std::sin(i / 5.0) + (i > 30 && i < 38 ? 150'000 : 0));
            const qint32 ul = qint32(18'000 + 9'000 * std::cos(i / 3.0));
            // The factor 3 equals the clock step below, so totals and rates agree: the first round
            // adds 60,000 * 3 = 180,000 bytes. Change both together.
            down += qint64(dl) * 3;
            up += qint64(ul) * 3;
            // The packet has to come before the tick, so that the sample is taken from this
            // round's rates.
            send(opcode::ClientStats, clientStats(up, down, ul, dl));
            clock.advance(3);
            program.supervisor().tick();
        }
    }
};

}  // namespace

TEST_F(ViewsTest, UploadsViewShowsBothListsAndRefreshSendsTheRequest) {
    fakecore::FakeCore core;
    ASSERT_TRUE(core.listen());
    program.settings().set(S::host, "127.0.0.1");
    // The port is read after listen, once the fake core has one.
    program.settings().set(S::port, QString::number(core.port()));
    // Keeps the program from reconnecting when the fake core, a local of this test, is destroyed
    // ahead of the fixture's program.
    program.settings().set(S::recon, false);
    program.connection().connectToCore();
    ASSERT_TRUE(test::waitUntil([&] { return core.received().size() >= 2; }));

    std::unique_ptr<QWidget> view(createUploadsView(program, nullptr));
    view->resize(900, 520);
    view->show();

    // The sizes and uploads cover a file sent twice over, one sent in part, one sent exactly once,
    // an empty file and a tiny share of 1 in 1000. The empty file has no meaningful percentage.
    const struct { qint32 num; const char* name; qint32 size; qint64 up; qint32 req; } files[] = {
        {12, "Ubuntu 24.04 desktop amd64.iso", 1'572'864'000, 3'145'728'000, 41},
        {7, "holiday_video_2019.avi", 734'003'200, 244'667'733, 9},
        {31, "lecture notes (week 3).pdf", 1'048'576, 1'048'576, 2},
        {4, "empty.txt", 0, 0, 0},
        {19, "caf\xc3\xa9 playlist.m3u", 1000, 1, 1},
    };
    // All five files carry the same 16 raw bytes at the end, so the checks below find their rows
    // by num.
    for (const auto& f : files)
        send(opcode::SharedFileInfo, WireWriter().int32(f.num).int32(1).string(f.name).int32(f.size).int64(f.up)
                                         .int32(f.req).raw(QByteArray(16, '\x5a')).bytes());
    ReportList& shared = program.lists().get("sharedfileslist");
    shared.addRow("3", {"debian-12.5.0-amd64-netinst.iso", "628 MB"});
    shared.addRow("8", {"some album.zip", "97.65 MB"});

    auto* refresh = view->findChild<QPushButton*>("refreshuploads");
    ASSERT_TRUE(refresh);
    EXPECT_EQ(refresh->text(), "Refresh list");
    EXPECT_EQ(refresh->width(), 129);
    QTest::mouseClick(refresh, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !core.receivedWith(opcode::RefreshUploads).isEmpty(); }));
    // 1,468,006,400 is twice the 734,003,200 bytes of file 7, which gives the 200 % expected
    // below. The request count goes from 9 to 17, and the wait watches for that because the packet
    // crosses a socket.
    core.send(opcode::SharedFileUpload, WireWriter().int32(7).int64(1'468'006'400).int32(17).bytes());
    ReportList& list = program.lists().get("uploadlist");
    ASSERT_TRUE(test::waitUntil([&] { return list.text(list.findRecord(7), 2) == "17"; }));
    EXPECT_EQ(list.text(list.findRecord(7), 5), "200 %");
    // A size of zero shows a dash instead of a division by zero.
    EXPECT_EQ(list.text(list.findRecord(4), 5), "-");
    EXPECT_EQ(list.text(list.findRecord(19), 1), QString::fromUtf8("caf\xc3\xa9 playlist.m3u"));

    // The copy item of the shared files popup follows the selection.
    auto* copy = view->findChild<QMenu*>("sharedfilespopup")->findChild<QAction*>("copylink1");
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->isEnabled());
    shared.selectRow(1);
    EXPECT_TRUE(copy->isEnabled());
    shared.clearSelection();
    EXPECT_FALSE(copy->isEnabled());
    shared.selectRow(0);
    // Clearing the list while a row is selected must disable the item too, a different path from
    // clearSelection.
    shared.clear();
    EXPECT_FALSE(copy->isEnabled());
    // Puts back the rows that clear removed, with one selected, for the picture below.
    shared.addRow("3", {"debian-12.5.0-amd64-netinst.iso", "628 MB"});
    shared.addRow("8", {"some album.zip", "97.65 MB"});
    shared.selectRow(1);

    // The remembered panel height comes back when the setting changes.
    program.settings().set(S::lastuploadpanelheight, 240);
    // Lets pending events run before the geometry is read.
    QApplication::processEvents();
    EXPECT_EQ(view->findChild<QWidget*>("uploadpanel")->height(), 240);

    // Dragging the splitter remembers the panel's new height.
    auto* split = qobject_cast<QSplitter*>(view.get());
    ASSERT_TRUE(split);
    // Handle 1 lies between the first two widgets; QSplitter keeps handle 0 hidden.
    QWidget* handle = split->handle(1);
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(20, 2));
    // From y 2 to y -38 is 40 pixels up, so the panel above the handle shrinks from 240 to 200.
    QTest::mouseMove(handle, QPoint(20, -38));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(20, -38));
    EXPECT_EQ(view->findChild<QWidget*>("uploadpanel")->height(), 200);
    EXPECT_EQ(program.settings().get(S::lastuploadpanelheight), 200);

    const QString file = pictureDir() + "/uploads_view.png";
    ASSERT_TRUE(view->grab().save(file));
    std::printf("picture: %s\n", qPrintable(file));
}

TEST_F(ViewsTest, StatsViewShowsTheGraphsAndTheTransferBlock) {
    std::unique_ptr<QWidget> view(createStatsView(program, nullptr));
    view->resize(870, 500);
    view->show();
    // Both all-time totals are too big for a signed 32-bit integer; the second exceeds its maximum
    // by exactly one.
    program.settings().set(S::alldlcounter, qint64(7'340'032'000));
    program.settings().set(S::allulcounter, qint64(2'147'483'648));
    program.settings().set(S::olddlcounter, qint64(0));
    // 48 samples take in the whole burst and end 144 seconds later on the test clock.
    runRateScenario(48);

    auto* dl = view->findChild<QLabel*>("dlimg");
    auto* ul = view->findChild<QLabel*>("ulimg");
    ASSERT_TRUE(dl && ul);
    EXPECT_EQ(dl->pixmap().toImage(), program.statistics().dlimg());
    EXPECT_EQ(ul->pixmap().toImage(), program.statistics().ulimg());
    EXPECT_EQ(dl->mapTo(view.get(), QPoint(0, 0)), QPoint(9, 9));
    EXPECT_EQ(ul->mapTo(view.get(), QPoint(0, 0)), QPoint(433, 9));
    // The labels are compared with the counters' own texts, so this checks the wiring; only the
    // session ratio's wording is checked independently.
    const TransferBlockTexts& t = program.uploads().counters().transferBlock();
    EXPECT_EQ(view->findChild<QLabel*>("stat_dl_session")->text(), t.stat_dl_session);
    EXPECT_EQ(view->findChild<QLabel*>("stat_dlul_ratio_session")->text(), t.stat_dlul_ratio_session);
    EXPECT_EQ(view->findChild<QLabel*>("stat_dlul_ratio_all")->text(), t.stat_dlul_ratio_all);
    EXPECT_TRUE(t.stat_dlul_ratio_session.startsWith("1 : "));
    EXPECT_TRUE(t.stat_dlul_ratio_session.endsWith(" (session)"));

    const QString file = pictureDir() + "/stats_view.png";
    ASSERT_TRUE(view->grab().save(file));
    std::printf("picture: %s\n", qPrintable(file));

    // Sampling switched off: the held curves stay, the caption says so.
    program.settings().set(S::graphupdateint, 0);
    // No tick runs after the setting changes, so the label must already hold the current image.
    EXPECT_EQ(dl->pixmap().toImage(), program.statistics().dlimg());
    ASSERT_TRUE(program.statistics().dlimg().save(pictureDir() + "/rate_graph_disabled.png"));
}

TEST_F(ViewsTest, AHiddenStatsViewTakesTheNewestGraphsWhenShownAgain) {
    std::unique_ptr<QWidget> view(createStatsView(program, nullptr));
    view->show();
    runRateScenario(4);
    auto* dl = view->findChild<QLabel*>("dlimg");
    ASSERT_TRUE(dl);
    const QImage shown = dl->pixmap().toImage();
    EXPECT_EQ(shown, program.statistics().dlimg());

    view->hide();
    runRateScenario(6);
    // Guards the next check: had the graph stayed the same, an unchanged label would prove
    // nothing.
    ASSERT_NE(program.statistics().dlimg(), shown);
    EXPECT_EQ(dl->pixmap().toImage(), shown);  // hidden: not handed over

    view->show();
    // Checked directly after show, without a tick, so showing the view must itself fetch the
    // images.
    EXPECT_EQ(dl->pixmap().toImage(), program.statistics().dlimg());
    EXPECT_EQ(view->findChild<QLabel*>("ulimg")->pixmap().toImage(), program.statistics().ulimg());
}

TEST_F(ViewsTest, StatisticDisplayPageBindsTrackBarSwatchesAndDefaults) {
    std::unique_ptr<QWidget> page(createStatisticDisplayPage(program, nullptr));
    page->resize(460, 420);
    page->show();
    auto* slider = page->findChild<QSlider*>("graphupdateint");
    auto* text = page->findChild<QLabel*>("graphupdateintlabel");
    ASSERT_TRUE(slider && text);
    EXPECT_EQ(slider->value(), 10);
    EXPECT_EQ(text->text(), "Update every 10 seconds");
    slider->setValue(0);
    EXPECT_EQ(program.settings().get(S::graphupdateint), 0);
    EXPECT_EQ(text->text(), "Disabled");
    slider->setValue(25);
    EXPECT_EQ(text->text(), "Update every 25 seconds");
    // A new interval reschedules the next sample from now. The clock stands still in this test, so
    // exact equality holds.
    EXPECT_EQ(program.statistics().history().NextRateSampleTime, double(clock.now()) + 25);

    page->findChild<QSpinBox*>("minulgraph")->setValue(0);
    EXPECT_EQ(program.settings().get(S::minulgraph), 0);

    auto* bg = page->findChild<QWidget*>("stats_bg");
    ASSERT_TRUE(bg);
    EXPECT_EQ(bg->size(), QSize(25, 25));
    // The answer must be queued before the click, which asks the prompter for a colour.
    prompter.colourAnswers << QColor(10, 20, 30);
    QTest::mouseClick(bg, Qt::RightButton);  // any button
    EXPECT_EQ(program.settings().get(S::stats_bg), QColor(10, 20, 30));
    EXPECT_EQ(bg->palette().color(QPalette::Window), QColor(10, 20, 30));
    QTest::mouseClick(page->findChild<QPushButton*>("setdefaultcolours"), Qt::LeftButton);
    EXPECT_EQ(program.settings().get(S::stats_bg), QColor(52, 0, 88));
    // The swatch has to follow a change made by another button, not only its own click.
    EXPECT_EQ(bg->palette().color(QPalette::Window), QColor(52, 0, 88));

    const QString file = pictureDir() + "/statistic_display_page.png";
    ASSERT_TRUE(page->grab().save(file));
    std::printf("picture: %s\n", qPrintable(file));
}
