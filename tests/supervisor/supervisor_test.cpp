// The supervisor tick on the manual clock: hours of ticks run in milliseconds. Commands
// go to a simulated core over loopback, so what the core receives is what was sent.

#include "clients/client_info.h"
#include "core_link/console_commands.h"
#include "downloads/downloads.h"
#include "downloads/file_bodies.h"
#include "program/lifecycle.h"
#include "foundation/locale_pin.h"
#include "foundation/text/number_text.h"
#include "foundation/wire/wire_codec.h"
#include "protocol/commands.h"
#include "servers/servers.h"
#include "supervisor/status_texts.h"
#include "supervisor/supervisor.h"
#include "support/program_on_core.h"
#include "support/test_support.h"
#include "uploads/transfer_counters.h"
#include "uploads/uploads.h"

#include <gtest/gtest.h>

#include <array>

using namespace torvane;
using torvane::test::LocalePin;
using torvane::test::waitUntil;

namespace {

// The fields carry no names on the wire, so their order and widths must match what the program
// reads. The number also goes into the name: server 2 is called "Srv2".
QByteArray serverInfo(qint32 num, int state, qint32 score) {
    WireWriter w;
    w.int32(num).int32(1).int8(0).ipv4("10.0.0.1").int16(4661).int32(score).int16(0);
    w.int32(100).int32(2000).int8(quint8(state)).string("Srv" + QByteArray::number(num)).string("A server");
    return w.take();
}

// Subtracting the half from the whole keeps the sum exact for odd rates: 5 is sent as 2 and 3. The
// program has to add both parts to get the rate back.
QByteArray clientStats(qint64 up, qint64 down, qint32 shared, qint32 ulRate, qint32 dlRate, qint32 downloading,
                       qint32 downloaded) {
    // Each rate split over its two parts, as current cores do.
    return WireWriter()
        .int64(up).int64(down).int64(0).int32(shared)
        .int32(ulRate / 2).int32(dlRate / 2).int32(ulRate - ulRate / 2).int32(dlRate - dlRate / 2)
        .int32(downloading).int32(downloaded)
        .take();
}

// Fixture that joins a whole program to a simulated core. A test usually connects, fills the
// tables, turns on one duty, moves the clock and ticks by hand, then calls flush() before it looks
// at what the core received.
class SupervisorTest : public ::testing::Test, public test::ProgramOnCore {
protected:
    void SetUp() override {
        // A failed build ends SetUp here, before program is dereferenced.
        ASSERT_TRUE(build());
        Settings& s = program->settings();
        s.set(S::recon, false);
        s.set(S::displayflags, false);
        // Each test turns on the duty it looks at.
        s.set(S::doautoupdate, false);
        s.set(S::doautoreconnectall, false);
        s.set(S::autoclearservers, false);
        // An interval of zero stops the rate graphs from taking samples during the ticks.
        s.set(S::graphupdateint, 0);
    }
    void TearDown() override {
        // TearDown also runs after a failed SetUp, when there may be no program to disconnect.
        if (program) program->connection().disconnectFromCore();
    }

    Supervisor& supervisor() { return program->supervisor(); }
    ShellState& shell() { return program->shell(); }
    TransferCounters& counters() { return program->uploads().counters(); }
    FileTable& files() { return program->downloads().files(); }

    // Connected, greeted, and the program has answered.
    void connect() {
        // Counted before connecting, so that a second connect in the same test waits for two new
        // packets and is not satisfied by those of the first.
        const qsizetype before = core.received().size();
        program->connection().connectToCore();
        ASSERT_TRUE(waitUntil([&] { return core.received().size() >= before + 2; }));
    }
    // The clock stands still between these ticks, so all n of them fall into the same second. Ten
    // match one second of the real timer, which fires every 100 ms.
    void runTicks(int n) {
        for (int i = 0; i < n; ++i) supervisor().tick();
    }
    // The table owns the file; the returned reference lets a test alter its counters before the
    // next tick. Refresh times are measured from last_info_time, so a file added here is not due
    // at once.
    file_info& addFile(qint32 num, char state) {
        auto f = std::make_unique<file_info>();
        f->num = num;
        f->state = state;
        f->last_info_time = clock.now();  // news just now
        return files().append(std::move(f));
    }
    // Waits until everything the program sent so far has reached the core: a command the
    // supervisor never sends goes last.
    void flush() {
        program->commands().ConnectMoreServers();
        ++m_markers;
        // Compared with the running count of markers, so a test that sent ConnectMoreServers by
        // any other way would make this wait fail.
        ASSERT_TRUE(waitUntil([&] { return core.receivedWith(opcode::ConnectMoreServers).size() == m_markers; }));
    }
    // The file or server numbers of every packet of one opcode the core received.
    QList<qint32> sentNumbers(quint16 op) const {
        // Only the leading number of each payload is read, and the order of arrival is kept. Call
        // flush() first, or packets still on their way are missed.
        QList<qint32> out;
        for (const fakecore::Packet& p : core.receivedWith(op)) out << WireReader(p.payload).int32();
        return out;
    }
    void sendServers(const QList<std::array<qint32, 3>>& servers) {
        for (const auto& [num, state, score] : servers) core.send(opcode::ServerInfo, serverInfo(num, state, score));
        // The count must match exactly, so the server table has to be empty before this call.
        ASSERT_TRUE(waitUntil([&] { return program->servers().table().count() == servers.size(); }));
    }
    qsizetype consoleCount(const QString& line) const { return program->console().lines().count(line); }

private:
    qsizetype m_markers = 0;
};

// The views, icon and panel are first set to values a connected program could show, so the
// expected ones can only come from the tick.
TEST_F(SupervisorTest, NotConnectedDisablesTheViewsAndShowsNotConnected) {
    shell().setViewsEnabled(true);
    shell().setTrayIcon(9);
    shell().setSbarText(1, "Servers: (3/4)");
    supervisor().tick();
    EXPECT_FALSE(shell().viewsEnabled());
    EXPECT_EQ(shell().sbarText(0), "Not Connected");
    for (int panel = 1; panel < ShellState::SbarPanels; ++panel) EXPECT_EQ(shell().sbarText(panel), "") << panel;
    EXPECT_EQ(shell().trayTip(), "Torvane\nNot Connected");
    EXPECT_EQ(shell().trayIcon(), 0);
}

TEST_F(SupervisorTest, DebugModeWritesTheDiagnosticLineWithAndWithoutTables) {
    LocalePin pin(test::dotLocale());
    shell().setStatusText("left alone");
    supervisor().tick();
    EXPECT_EQ(shell().statusText(), "left alone");  // debug mode is off

    // Debug mode is switched on by typing a console command, the way a user would do it.
    ASSERT_TRUE(program->consoleCommands().enterPressed("trvn_debug"));
    supervisor().tick();
    // Before the first connect neither table exists, so both show a bare 0. After it the result
    // table exists but is empty and shows its name.
    EXPECT_EQ(shell().statusText(), "0 - 0 -- 0 bytes received from core");

    connect();
    for (qint32 num : {4, 5, 6}) core.send(opcode::ClientInfo, test::clientInfoPayload(num, 3, "peer"));
    ASSERT_TRUE(waitUntil([&] { return program->clients().table().count() == 3; }));
    supervisor().tick();
    const qint64 received = program->connection().receiver().receivedBytes();
    ASSERT_GT(received, 0);
    EXPECT_EQ(shell().statusText(),
              "usersarray:3 - 1.56 KB - resultarray:0 - 0 bytes -- " + FormatSize(quint64(received)) + " received from core");
}

// No connection is needed: the tick refreshes these labels while disconnected too. The smaller
// side is written as 1, so 300 down and 200 up give "1 : 1.5", and 200 down and 300 up give "1.5 :
// 1".
TEST_F(SupervisorTest, TransferRatioLabelsFollowTheCounters) {
    LocalePin pin(test::dotLocale());
    TransferCounters& c = counters();
    struct Step { qint64 down, up; const char* ratio; };
    const Step steps[] = {
        {300, 200, "1 : 1.5 (session)"},
        {200, 300, "1.5 : 1 (session)"},
        {200, 0, "1.5 : 1 (session)"},  // a counter at 0 leaves the label as it was
        {1000, 3, "1 : 333.33 (session)"},
    };
    for (const Step& s : steps) {
        c.SessionDownloaded = s.down;
        c.SessionUploaded = s.up;
        supervisor().tick();
        EXPECT_EQ(c.transferBlock().stat_dlul_ratio_session, s.ratio) << s.down << " " << s.up;
        // The plain counter label follows even in the step where the ratio is left alone.
        EXPECT_EQ(c.transferBlock().stat_dl_session, QString::number(s.down) + " bytes");
    }
    // The all-time totals are read from the settings, not from the session counters.
    program->settings().set(S::alldlcounter, 300);
    program->settings().set(S::allulcounter, 200);
    supervisor().tick();
    EXPECT_EQ(c.transferBlock().stat_dlul_ratio_all, "1 : 1.5 (all)");
    EXPECT_EQ(c.transferBlock().stat_ul_all, "200 bytes");
}

TEST_F(SupervisorTest, ReconnectAllWithIntervalZeroGoesOutOnceASecondForRunningFiles) {
    connect();
    addFile(1, '0');
    addFile(2, '1');
    addFile(3, '2');  // finished: never reconnected
    addFile(4, '9');
    program->settings().set(S::doautoreconnectall, true);
    program->settings().set(S::reconnectallinterval, 0);
    // These ten ticks share the second of the connect and must send nothing. Each of the three
    // seconds below then brings one round, although it has ten ticks as well.
    runTicks(10);  // not yet a second past the connect
    for (int second = 0; second < 3; ++second) {
        clock.advance(1);
        runTicks(10);
    }
    flush();
    EXPECT_EQ(sentNumbers(opcode::ReconnectAll), (QList<qint32>{1, 2, 1, 2, 1, 2}));
    // The line is written once per round, not per file: three lines for six packets.
    EXPECT_EQ(consoleCount("Sending to all files \"Reconnect all\""), 3);
    EXPECT_EQ(program->connection().lastReconnectAllTime, clock.now());
}

// Each request waits one interval longer than the last, and the time must be past, not just
// reached: 180 + 1 = 181, then 360 + 1 more = 542, then 540 + 1 more = 1083. The next would come
// at 1804, beyond the loop.
TEST_F(SupervisorTest, RefreshGapsGrowByOneIntervalWhileTheCoreStaysSilent) {
    connect();
    const qint64 news = clock.now();
    addFile(1, '0');
    addFile(2, '2');  // finished files are refreshed too, but not reconnected
    program->settings().set(S::doautoupdate, true);
    program->settings().set(S::updateinterval, 180);
    program->settings().set(S::doautoreconnectall, true);
    program->settings().set(S::reconnectallinterval, 10);
    QList<qint64> requestedAt;
    for (int second = 1; second <= 1100; ++second) {
        clock.advance(1);
        // Read before the ten ticks, so the change is noted with the second in which it happened.
        // The packet list further down shows that no second held two requests.
        const qint32 before = files().find(1)->refresh_count;
        runTicks(10);
        if (files().find(1)->refresh_count != before) requestedAt << clock.now() - news;
    }
    EXPECT_EQ(requestedAt, (QList<qint64>{181, 542, 1083}));
    EXPECT_EQ(files().find(2)->refresh_count, 3);
    flush();
    EXPECT_EQ(sentNumbers(opcode::RefreshFileInfo), (QList<qint32>{1, 2, 1, 2, 1, 2}));
    // The reconnect interval counts in minutes: 10 is 600 seconds, passed at 601. A second round
    // would need 1202 seconds.
    EXPECT_EQ(sentNumbers(opcode::ReconnectAll), (QList<qint32>{1}));  // at 601 s
}

// The counters are signed but judged as unsigned: -1 reads as 4294967295, above the border of
// 4200000000. Automatic refresh is off here, so the requests can only come from the repair.
TEST_F(SupervisorTest, BrokenSourceCountersAreRecountedAndRefreshedOnce) {
    connect();
    addFile(5, '0').source_count = -1;
    addFile(6, '0').connected_count = -1;
    file_info& sound = addFile(7, '0');
    sound.source_count = 3;
    sound.connected_count = 1;
    // Stored as -94967296, which reads as exactly 4200000000 when unsigned. A plain test for
    // negative numbers would wrongly catch this file.
    addFile(8, '0').source_count = qint32(4'200'000'000u);  // the border itself is no breakage
    supervisor().tick();
    // No client lists them: the recount finds none.
    EXPECT_EQ(files().find(5)->source_count, 0);
    EXPECT_EQ(files().find(6)->connected_count, 0);
    EXPECT_EQ(files().find(7)->source_count, 3);
    // The recount has already put the counters right, so further ticks must not ask again.
    runTicks(5);
    flush();
    EXPECT_EQ(sentNumbers(opcode::RefreshFileInfo), (QList<qint32>{5, 6}));
}

TEST_F(SupervisorTest, LowScoreServersAreRemovedEvery1800Seconds) {
    connect();
    // Scores 5 and -3 are removed and 10 is kept. The state plays no part: server 1 is connected
    // and goes all the same.
    sendServers({{{1, 4, 5}}, {{2, 0, 10}}, {{3, 4, 25}}, {{4, 0, -3}}});
    program->settings().set(S::autoclearservers, true);
    const double firstRun = program->connection().nextServerCleanupTime;
    ASSERT_EQ(firstRun, double(clock.now()) + 1800);
    // Two hours hold three rounds, each due once more than 1800 seconds have passed since the one
    // before; a fourth would come at 7204.
    for (int second = 1; second <= 2 * 3600; ++second) {
        clock.advance(1);
        supervisor().tick();
    }
    flush();
    // At 1801, 3602 and 5403 seconds after the connect.
    EXPECT_EQ(sentNumbers(opcode::RemoveServer), (QList<qint32>{1, 4, 1, 4, 1, 4}));
    EXPECT_EQ(consoleCount("Clearing old servers... please wait..."), 3);
    EXPECT_EQ(consoleCount("Clearing old server... done!"), 3);
    // firstRun - 1800 is the moment of the connect, 5403 the last round after it, and the final
    // 1800 the wait for the next.
    EXPECT_EQ(program->connection().nextServerCleanupTime, firstRun - 1800 + 5403 + 1800);
}

// Without a connect the cleanup time already lies in the past, so the first tick runs a round even
// offline. That round sets the next time, and the second tick stays quiet.
TEST_F(SupervisorTest, FirstTickAfterStartUpCleansAnEmptyServerListAtOnce) {
    program->lifecycle().startUp();
    program->settings().set(S::autoclearservers, true);
    EXPECT_TRUE(supervisor().timer().isActive());
    EXPECT_EQ(supervisor().timer().interval(), 100);
    supervisor().tick();
    EXPECT_EQ(consoleCount("Clearing old servers... please wait..."), 1);
    EXPECT_EQ(consoleCount("Clearing old server... done!"), 1);
    EXPECT_EQ(program->connection().nextServerCleanupTime, double(clock.now()) + 1800);
    supervisor().tick();
    EXPECT_EQ(consoleCount("Clearing old servers... please wait..."), 1);
}

TEST_F(SupervisorTest, TheTimerTicksOnItsOwnOnceStartedUp) {
    // This is the panel's text before any tick has run. Nothing below calls tick(), so its
    // clearing proves that the timer did.
    ASSERT_EQ(shell().sbarText(1), "Servers: (0/0)");
    EXPECT_FALSE(supervisor().timer().isActive());
    program->lifecycle().startUp();
    EXPECT_TRUE(waitUntil([&] { return shell().sbarText(1).isEmpty() && shell().trayTip() == "Torvane\nNot Connected"; }));
}

TEST_F(SupervisorTest, StatusBarTrayTipAndIconFollowTheCoreTraffic) {
    LocalePin pin(test::dotLocale());
    connect();
    sendServers({{{1, 4, 50}}, {{2, 0, 50}}});
    // 3 downloading and 5 downloaded make the total of 8 in the panel and the tip.
    core.send(opcode::ClientStats, clientStats(3 * 1024 * 1024, 1536, 12, 2048, 10 * 1024 + 512, 3, 5));
    ASSERT_TRUE(waitUntil([&] { return counters().downloadRate() == 10 * 1024 + 512; }));
    supervisor().tick();
    const QChar spinner = SpinnerChar(program->connection().receiver().spinnerIndex());
    EXPECT_EQ(shell().sbarText(0), QStringLiteral("  ") + spinner + " - DL:10.5 kb/s - UL: 2 kb/s");
    EXPECT_EQ(shell().sbarText(1), "Servers: (1/2)");
    EXPECT_EQ(shell().sbarText(2), "(12 files shared) - (3 MB uploaded)");
    EXPECT_EQ(shell().sbarText(3), "(5 of 8 files downloaded) - (1.5 KB downloaded)");
    EXPECT_EQ(shell().trayTip(), "Torvane\nCurrent speed: 10.5 kb/s\nDownloaded: (5/8)\nServers: (1/2)");
    EXPECT_EQ(shell().trayIcon(), 3);
    // The texts keep 10.5, but the band rounds the half to the even 10. The 11.5 sent next rounds
    // up to 12 and moves the icon from 3 to 4.
    EXPECT_EQ(supervisor().lastTrayBand(), 10);

    // Sent ahead of the new rates, so once the rate below has arrived the server's state has been
    // handled too.
    core.send(opcode::ServerState, WireWriter().int32(2).int8(4).take());
    core.send(opcode::ClientStats, clientStats(3 * 1024 * 1024, 1536, 12, 2048, 11 * 1024 + 512, 2, 6));
    ASSERT_TRUE(waitUntil([&] { return counters().downloadRate() == 11 * 1024 + 512; }));
    supervisor().tick();
    EXPECT_EQ(shell().trayIcon(), 4);
    EXPECT_EQ(supervisor().lastTrayBand(), 12);
    EXPECT_EQ(shell().trayTip(), "Torvane\nCurrent speed: 11.5 kb/s\nDownloaded: (6/8)\nServers: (2/2)");

    // The spinner turns with the packets the receive loop cuts.
    for (int i = 0; i < 60; ++i) core.send(opcode::ClientStats, clientStats(0, 0, 0, 0, 150 * 1024, 0, 0));
    ASSERT_TRUE(waitUntil([&] { return program->connection().receiver().spinnerIndex() != 0; }));
    supervisor().tick();
    EXPECT_EQ(shell().sbarText(0), QStringLiteral("  ") +
                                       SpinnerChar(program->connection().receiver().spinnerIndex()) +
                                       " - DL:150 kb/s - UL: 0 kb/s");
    // Position 2 is the spinner, after the two leading spaces. Index 0 would show the bar, which
    // the wait above rules out.
    EXPECT_NE(shell().sbarText(0).at(2), u'|');
    EXPECT_EQ(shell().trayIcon(), 14);
}

TEST_F(SupervisorTest, WaitingForTheFirstPacketKeepsThePanelsButNotTheTip) {
    core.setGreetingRaw({});  // the core says nothing
    program->connection().connectToCore();
    // Both ends are checked: the core has accepted the client and the program counts itself
    // connected, yet no packet has come.
    ASSERT_TRUE(waitUntil([&] { return core.hasClient() && program->connection().isConnected(); }));
    ASSERT_TRUE(program->connection().receiver().firstPacketPending());
    // A marker text: the tick may rewrite panel 0 while waiting but has to leave this one as it
    // is.
    shell().setSbarText(1, "kept");
    supervisor().tick();
    EXPECT_EQ(shell().sbarText(0), "Connected - waiting for data... ");
    EXPECT_EQ(shell().sbarText(1), "kept");
    EXPECT_EQ(shell().trayTip(), "Torvane\nCurrent speed: 0 kb/s\nDownloaded: (0/0)\nServers: (0/0)");
    EXPECT_FALSE(shell().viewsEnabled());  // only the handshake enables them
}

TEST_F(SupervisorTest, AReconnectShowsTheBandAgainEvenWhenItDidNotChange) {
    connect();
    supervisor().tick();
    EXPECT_EQ(shell().trayIcon(), 2);  // connected and idle
    program->connection().disconnectFromCore();
    supervisor().tick();
    EXPECT_EQ(shell().trayIcon(), 0);
    // The idle band is 0 both before and after the break, while the icon has gone to 0. If the
    // tick set the icon only when the band changed, the second connect would leave the
    // disconnected icon standing instead of 2.
    EXPECT_EQ(supervisor().lastTrayBand(), 0);  // kept across the disconnect
    connect();
    supervisor().tick();
    EXPECT_EQ(shell().trayIcon(), 2);
}

}  // namespace
