/*
 * Feeds hand-built stats messages to TransferCounters and checks the session values, all-session
 * totals and display texts it derives from them. A message passes through handleClientStats, which
 * works out how far the core's counters grew since the last values kept in Settings and adds that
 * growth to the totals. The counters write back to the Settings they are given, so each test
 * declares Settings first and lets it outlive them. Display texts need a separate
 * refreshTransferBlock call after a message, and resetSession stands for the end of a connection.
 */
#include "foundation/wire/wire_codec.h"
#include "settings/settings.h"
#include "uploads/transfer_counters.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace torvane;

namespace {

// The members stand in the order the tests name them in designated initialisers, which C++
// requires to follow declaration order. A member left out stays zero, so a test states just the
// fields it is about.
struct Stats {
    qint64 up = 0, down = 0, shared = 0;
    qint32 files = 0, ulRate1 = 0, dlRate1 = 0, ulRate2 = 0, dlRate2 = 0, downloading = 0, downloaded = 0;
};

// Writes the two-byte opcode 49, three 64-bit counters and seven 32-bit values, 54 bytes before
// the tail. The order of the chained calls is the wire layout: swapping two of them shifts or
// exchanges fields without any compile error.
QByteArray clientStats(const Stats& s, const QByteArray& tail = {}) {
    return EncodeInt(2, 49) + WireWriter()
                                  .int64(s.up).int64(s.down).int64(s.shared).int32(s.files)
                                  .int32(s.ulRate1).int32(s.dlRate1).int32(s.ulRate2).int32(s.dlRate2)
                                  .int32(s.downloading).int32(s.downloaded).bytes() + tail;
}

}  // namespace

// Each 64-bit value needs more than 32 bits, so a field read too narrow or at a wrong offset shows
// up as a wrong number.
TEST(ClientStats, FieldsAtTheirOffsetsWith64BitCountersAndTrailingNetworksIgnored) {
    Settings settings;
    TransferCounters c(settings);
    const Stats s{0x1'2345'6789LL, 0x7'0000'0001LL, 0x10'0000'0000LL, 42, 1000, 2000, 300, 400, 5, 6};
    // Current cores append a list of network numbers.
    c.handleClientStats(clientStats(s, WireWriter().int16(2).int32(1).int32(3).bytes()));
    EXPECT_EQ(c.SessionUploaded, 0x1'2345'6789LL);
    EXPECT_EQ(c.SessionDownloaded, 0x7'0000'0001LL);
    EXPECT_EQ(c.SharedBytes, 0x10'0000'0000LL);
    EXPECT_EQ(c.SharedFileCount, 42);
    // Each direction reports the sum of its two rates: 1000 + 300 up, 2000 + 400 down.
    EXPECT_EQ(c.uploadRate(), 1300);
    EXPECT_EQ(c.downloadRate(), 2400);
    EXPECT_EQ(c.DownloadingFileCount, 5);
    EXPECT_EQ(c.DownloadedFileCount, 6);
    // With empty settings the last counter is zero, so the whole first counter counts as growth.
    EXPECT_EQ(c.allSessionsDownloaded(), 0x7'0000'0001LL);
    EXPECT_EQ(settings.get(S::olddlcounter), 0x7'0000'0001LL);
    EXPECT_EQ(settings.get(S::oldulcounter), 0x1'2345'6789LL);
}

// A counter at or above the last one adds the difference, 1500 - 1000 = 500. A lower one means a
// restart from zero, so 200 after 1500 adds all 200 and not -1300.
TEST(ClientStats, AllSessionTotalsGrowByNewBytesOnly) {
    struct Case { qint64 last, now, growth; const char* what; };
    const Case cases[] = {
        {1000, 1500, 500, "core kept counting"},
        {1500, 200, 200, "core restarted: all of the new counter is new"},
        {1500, 1500, 0, "same counter again"},
        {0, 0, 0, "nothing yet"},
        {5'000'000'000LL, 9'000'000'000LL, 4'000'000'000LL, "beyond 32 bits"},
    };
    // Every case gets its own Settings, because totals and last counters stored by one case would
    // become the starting point of the next.
    for (const Case& k : cases) {
        Settings settings;
        settings.set(S::alldlcounter, qint64(10'000));
        settings.set(S::allulcounter, qint64(20'000));
        settings.set(S::olddlcounter, k.last);
        settings.set(S::oldulcounter, k.last);
        TransferCounters c(settings);
        c.handleClientStats(clientStats({.up = k.now, .down = k.now}));
        EXPECT_EQ(c.allSessionsDownloaded(), 10'000 + k.growth) << k.what;
        EXPECT_EQ(c.allSessionsUploaded(), 20'000 + k.growth) << k.what;
        EXPECT_EQ(c.lastDownloadCounter(), k.now) << k.what;
        EXPECT_EQ(c.lastUploadCounter(), k.now) << k.what;
    }
}

TEST(ClientStats, SameCounterTwiceAddsOnce) {
    Settings settings;
    TransferCounters c(settings);
    c.handleClientStats(clientStats({.up = 300, .down = 1000}));
    c.handleClientStats(clientStats({.up = 300, .down = 1000}));
    EXPECT_EQ(c.allSessionsDownloaded(), 1000);
    EXPECT_EQ(c.allSessionsUploaded(), 300);
    c.handleClientStats(clientStats({.up = 300, .down = 1500}));
    EXPECT_EQ(c.allSessionsDownloaded(), 1500);
}

// The stored last counter has to survive the reset. Were it zeroed too, the 25 bytes reported
// afterwards would be added to the 20 already counted and give 45.
TEST(ClientStats, DisconnectZeroesSessionValuesButKeepsTotalsAndFileCounts) {
    Settings settings;
    TransferCounters c(settings);
    c.handleClientStats(clientStats({.up = 10, .down = 20, .shared = 30, .files = 4, .ulRate1 = 5, .dlRate1 = 6,
                                     .ulRate2 = 7, .dlRate2 = 8, .downloading = 9, .downloaded = 10}));
    c.resetSession();
    EXPECT_EQ(c.SessionUploaded, 0);
    EXPECT_EQ(c.SessionDownloaded, 0);
    EXPECT_EQ(c.SharedBytes, 0);
    EXPECT_EQ(c.SharedFileCount, 0);
    EXPECT_EQ(c.uploadRate(), 0);
    EXPECT_EQ(c.downloadRate(), 0);
    EXPECT_EQ(c.DownloadingFileCount, 9);
    EXPECT_EQ(c.DownloadedFileCount, 10);
    EXPECT_EQ(c.allSessionsDownloaded(), 20);
    EXPECT_EQ(c.lastUploadCounter(), 10);
    // The core counts on from where it was: nothing is counted twice.
    c.handleClientStats(clientStats({.up = 10, .down = 25}));
    EXPECT_EQ(c.allSessionsDownloaded(), 25);
}

// The smaller side becomes 1 and the larger is divided by it: 300 / 200 gives "1 : 1.5". Trailing
// zeros are dropped, and 1001 / 8 is exactly 125.125, which tells half-up from half-even rounding.
TEST(TransferRatio, QuotientRoundedHalfUpToTwoDecimals) {
    struct Case { qint64 up, down; const char* text; };
    const Case cases[] = {
        {1 << 20, 4 << 20, "1 : 4 (session)"}, {3, 2, "1.5 : 1 (session)"}, {200, 300, "1 : 1.5 (session)"},
        {5, 5, "1 : 1 (session)"},             {3, 1, "3 : 1 (session)"},   {3, 10, "1 : 3.33 (session)"},
        {8, 1001, "1 : 125.13 (session)"},  // 125.125 goes up
    };
    for (const Case& c : cases) EXPECT_EQ(TransferRatioText(c.up, c.down, "session"), QString(c.text));
    // A zero on either side leaves no quotient to show, and the result tests false instead of
    // holding a text.
    EXPECT_FALSE(TransferRatioText(0, 5, "session"));
    EXPECT_FALSE(TransferRatioText(5, 0, "all"));
}

TEST(TransferBlock, TextsFromCountersAndRatioKeptWhileNothingUploaded) {
    Settings settings;
    TransferCounters c(settings);
    QSignalSpy changed(&c, &TransferCounters::transferBlockChanged);
    EXPECT_EQ(c.transferBlock(), TransferBlockTexts{});
    c.handleClientStats(clientStats({.up = 1 << 20, .down = 4 << 20}));
    c.refreshTransferBlock();
    EXPECT_EQ(c.transferBlock().stat_dl_session, "4 MB");
    // Exactly 1 MiB still shows in KB, so the change to MB comes above that size.
    EXPECT_EQ(c.transferBlock().stat_ul_session, "1024 KB");
    EXPECT_EQ(c.transferBlock().stat_dl_all, "4 MB");
    EXPECT_EQ(c.transferBlock().stat_ul_all, "1024 KB");
    EXPECT_EQ(c.transferBlock().stat_dlul_ratio_session, "1 : 4 (session)");
    EXPECT_EQ(c.transferBlock().stat_dlul_ratio_all, "1 : 4 (all)");
    EXPECT_EQ(changed.count(), 1);
    c.refreshTransferBlock();
    EXPECT_EQ(changed.count(), 1);  // same texts, no change

    // Core restarted with nothing uploaded yet: the session ratio keeps its text.
    c.handleClientStats(clientStats({.up = 0, .down = 2048}));
    c.refreshTransferBlock();
    // The upload counter fell from 1 MiB to 0, which is a restart that adds nothing, so the upload
    // total stays at 1 MiB.
    EXPECT_EQ(c.transferBlock().stat_ul_session, "0 bytes");
    EXPECT_EQ(c.transferBlock().stat_dlul_ratio_session, "1 : 4 (session)");
    EXPECT_EQ(c.transferBlock().stat_dl_all, "4.00 MB");  // 4 MB + 2048 bytes, cut to two decimals
    // The totals now give 4196352 / 1048576 = 4.00195, which rounds to 4.
    EXPECT_EQ(c.transferBlock().stat_dlul_ratio_all, "1 : 4 (all)");
}
