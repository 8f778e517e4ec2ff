/*
 * Drives the upload side of the program with core messages and checks the table of shared files
 * and the rows of the "uploadlist" list, which must stay in step. Most tests hand a message
 * straight to the dispatcher through UploadsTest::send and look at table and list at once. The
 * last test sends the same payloads over a connection to a simulated core, so there each effect
 * has to be waited for. It also covers the refresh request and the clearing on disconnect.
 */
#include "fakecore/fake_core.h"
#include "settings/settings.h"
#include "foundation/clock.h"
#include "foundation/report_list/report_list.h"
#include "foundation/wire/wire_codec.h"
#include "program/program.h"
#include "protocol/commands.h"
#include "supervisor/statistics.h"
#include "support/program_on_core.h"
#include "support/scripted_prompter.h"
#include "support/test_support.h"
#include "uploads/uploads.h"
#include "support/headless_program.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace torvane;

namespace {

// Puts the two-byte opcode in front, as the dispatcher expects it. The simulated core takes opcode
// and payload apart, so the last test passes the bare payload.
QByteArray body(quint16 op, const QByteArray& payload) { return EncodeInt(2, op) + payload; }

// The constant 1 after the number is the network. The size is 32 bits wide but the uploaded count
// 64, and the hash goes in as 16 raw bytes without a length.
QByteArray sharedFileInfo(qint32 num, const QByteArray& name, qint32 size, qint64 uploaded, qint32 requests,
                          const QByteArray& md4 = QByteArray(16, '\x11')) {
    return WireWriter().int32(num).int32(1).string(name).int32(size).int64(uploaded).int32(requests).raw(md4).bytes();
}
QByteArray sharedFileUpload(qint32 num, qint64 uploaded, qint32 requests) {
    return WireWriter().int32(num).int64(uploaded).int32(requests).bytes();
}

// HeadlessProgram is a base class, so program exists before the list reference is initialised from
// it. Turning it into a member declared after list would break that order.
struct UploadsTest : ::testing::Test, test::HeadlessProgram {
    ReportList& list = program.lists().get("uploadlist");

    // Stops the statistics timer so that no periodic tick runs in between the messages a test
    // sends.
    UploadsTest() { program.statistics().timer().stop(); }
    void send(quint16 op, const QByteArray& payload) { program.dispatcher().dispatch(body(op, payload)); }
};

}  // namespace

// Uploaded bytes are taken as a percentage of the size, so values above 100 are normal: 2500 of
// 1000 is 250 %. Two decimals are kept and trailing zeros dropped, as in 12.5 %. A size of zero
// gives "-" whatever was uploaded, which avoids the division.
TEST(UploadRatioText, PercentRoundedHalfUpAndNoRatioForEmptyFiles) {
    struct Case { quint32 uploaded, size; const char* text; };
    const Case cases[] = {
        {2500, 1000, "250 %"}, {1, 3, "33.33 %"}, {2, 3, "66.67 %"}, {1, 8, "12.5 %"},
        {0, 1000, "0 %"},      {1000, 1000, "100 %"}, {0, 0, "-"},     {700, 0, "-"},
        {1, 10000, "0.01 %"}, {1, 400000, "0 %"},  // 0.00025 % rounds to nothing
    };
    for (const Case& c : cases) EXPECT_EQ(UploadRatioText(c.uploaded, c.size), c.text) << c.uploaded << "/" << c.size;
}

// The bytes after the hash must be ignored. The row shows 2500 / 1024 = 2.44 KB, while 1000 stays
// in bytes because it is below 1024.
TEST_F(UploadsTest, SharedFileInfoAddsEntryAndRow) {
    const QByteArray md4 = test::hex("01 23 45 67 89 ab cd ef fe dc ba 98 76 54 32 10");
    send(opcode::SharedFileInfo, sharedFileInfo(7, "song.mp3", 1000, 2500, 4, md4) + "trailing");
    ASSERT_EQ(program.uploads().sharedTable().count(), 1);
    const shared_info& e = program.uploads().sharedTable().entries()[0];
    EXPECT_EQ(e.num, 7);
    EXPECT_EQ(e.network, 1);
    EXPECT_EQ(e.name, "song.mp3");
    EXPECT_EQ(e.size, 1000u);
    EXPECT_EQ(e.uploaded, 2500u);
    EXPECT_EQ(e.requests, 4);
    EXPECT_EQ(e.md4, "0123456789ABCDEFFEDCBA9876543210");
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.rowTexts(0), (QStringList{"7", "song.mp3", "4", "2.44 KB", "1000 bytes", "250 %"}));
}

// A second message for a known number changes neither the entry nor the row, counters included:
// the ratio stays at 10 / 1000 = 1 %.
TEST_F(UploadsTest, RepeatedSharedFileInfoKeepsTheFirstDescription) {
    send(opcode::SharedFileInfo, sharedFileInfo(7, "first", 1000, 10, 1));
    send(opcode::SharedFileInfo, sharedFileInfo(7, "second", 5000, 4000, 9));
    ASSERT_EQ(program.uploads().sharedTable().count(), 1);
    EXPECT_EQ(program.uploads().sharedTable().entries()[0].name, "first");
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.rowTexts(0), (QStringList{"7", "first", "1", "10 bytes", "1000 bytes", "1 %"}));
}

// The updates come in the opposite order of the rows, so each must find its row by file number and
// not by position. The ratio cell is worked out again from the new count and the size already
// held: 1 of 3 bytes is 33.33 %.
TEST_F(UploadsTest, UploadCountersUpdateTheirCellsOnly) {
    send(opcode::SharedFileInfo, sharedFileInfo(3, "a", 3, 0, 0));
    send(opcode::SharedFileInfo, sharedFileInfo(5, "b", 1000, 0, 0));
    send(opcode::SharedFileUpload, sharedFileUpload(5, 2500, 12));
    send(opcode::SharedFileUpload, sharedFileUpload(3, 1, 2));
    send(opcode::SharedFileUpload, sharedFileUpload(99, 1, 2));  // unknown: nothing
    EXPECT_EQ(list.rowTexts(0), (QStringList{"3", "a", "2", "1 bytes", "3 bytes", "33.33 %"}));
    EXPECT_EQ(list.rowTexts(1), (QStringList{"5", "b", "12", "2.44 KB", "1000 bytes", "250 %"}));
    EXPECT_EQ(program.uploads().sharedTable().find(5)->uploaded, 2500u);
    EXPECT_EQ(program.uploads().sharedTable().count(), 2);
    EXPECT_EQ(list.count(), 2);
}

// The message carries 64 bits but the entry keeps the value modulo 2^32, so (3 << 32) + 2000
// becomes 2000. The ratio uses the kept value, which gives 200 % of 1000 bytes.
TEST_F(UploadsTest, CountersOf4GiBAndMoreKeepTheirLow32Bits) {
    send(opcode::SharedFileInfo, sharedFileInfo(1, "big", 1000, (qint64(1) << 32) + 500, 0));
    EXPECT_EQ(program.uploads().sharedTable().find(1)->uploaded, 500u);
    send(opcode::SharedFileUpload, sharedFileUpload(1, (qint64(3) << 32) + 2000, 1));
    EXPECT_EQ(program.uploads().sharedTable().find(1)->uploaded, 2000u);
    EXPECT_EQ(list.text(0, 5), "200 %");
}

// A row is removed only if the table has an entry of that number. Number 4 has a row but no entry,
// so all three rows are still there after the first message.
TEST_F(UploadsTest, UnsharedRemovesEntryAndRowAndIgnoresUnknownNumbers) {
    send(opcode::SharedFileInfo, sharedFileInfo(1, "a", 10, 0, 0));
    send(opcode::SharedFileInfo, sharedFileInfo(2, "b", 10, 0, 0));
    list.addRow("4", {"row made elsewhere"});  // no entry 4: must survive
    send(opcode::SharedFileUnshared, WireWriter().int32(4).bytes());
    EXPECT_EQ(list.count(), 3);
    send(opcode::SharedFileUnshared, WireWriter().int32(1).bytes());
    EXPECT_EQ(program.uploads().sharedTable().count(), 1);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.caption(0), "2");
    EXPECT_EQ(list.caption(1), "4");
}

// The setting is switched on before the files arrive, so their rows are made with plain byte
// counts. A name of 300 bytes is cut to 255 in the entry.
TEST_F(UploadsTest, SizesInBytesWhenAskedAndLongOrLatin1NamesShownSafely) {
    program.settings().set(S::sizeinbyte, true);
    const QByteArray longName(300, 'x');
    send(opcode::SharedFileInfo, sharedFileInfo(1, longName, 1572864, 1025, 0));
    send(opcode::SharedFileInfo, sharedFileInfo(2, "caf\xe9", 10, 0, 0));
    EXPECT_EQ(program.uploads().sharedTable().find(1)->name.size(), 255);
    EXPECT_EQ(list.text(0, 3), "1025 bytes");
    EXPECT_EQ(list.text(0, 4), "1572864 bytes");
    // Byte E9 is not valid UTF-8 on its own, so the list shows it as the Latin-1 letter, while the
    // entry keeps the raw byte.
    EXPECT_EQ(list.text(1, 1), QString::fromUtf8("caf\xc3\xa9"));
    EXPECT_EQ(program.uploads().sharedTable().find(2)->name, "caf\xe9");  // bytes kept as sent
}

// Sorting by the shown number alone would put 1.5 MB before 921.59 KB, so the unit has to count.
// The first click on a column sorts upwards and a second click on the same column turns the order
// round.
TEST_F(UploadsTest, HeaderClicksSortSizesByMagnitudeAndNamesAsText) {
    send(opcode::SharedFileInfo, sharedFileInfo(10, "b", 943718, 0, 0));    // 921.59 KB
    send(opcode::SharedFileInfo, sharedFileInfo(9, "c", 1572864, 0, 0));    // 1.5 MB
    send(opcode::SharedFileInfo, sharedFileInfo(11, "a", 0, 5, 0));         // "-" ratio
    list.headerClicked(4);
    EXPECT_EQ((QStringList{list.caption(0), list.caption(1), list.caption(2)}), (QStringList{"11", "10", "9"}));
    list.headerClicked(4);
    EXPECT_EQ((QStringList{list.caption(0), list.caption(1), list.caption(2)}), (QStringList{"9", "10", "11"}));
    // Numbers sort by value; as text, "10" and "11" would come before "9".
    list.headerClicked(0);
    EXPECT_EQ((QStringList{list.caption(0), list.caption(1), list.caption(2)}), (QStringList{"9", "10", "11"}));
    // The names a, b and c belong to the files 11, 10 and 9.
    list.headerClicked(1);
    EXPECT_EQ((QStringList{list.caption(0), list.caption(1), list.caption(2)}), (QStringList{"11", "10", "9"}));
    list.headerClicked(5);  // a "-" among percentages neither crashes nor loses rows
    EXPECT_EQ(list.count(), 3);
}

// Through a simulated core: the refresh request, its answers, and the end of the connection.
TEST(UploadsWithCore, RefreshListAnswersUpdateRowsAndDisconnectEmptiesEverything) {
    test::ProgramOnCore wired;
    ASSERT_TRUE(wired.build());
    fakecore::FakeCore& core = wired.core;
    Program& program = *wired.program;
    program.statistics().timer().stop();
    program.settings().set(S::recon, false);
    program.connection().connectToCore();
    // Two packets received mean the handshake is through, so what the core sends from here on
    // reaches a linked program.
    ASSERT_TRUE(test::waitUntil([&] { return core.received().size() >= 2; }));

    ReportList& list = program.lists().get("uploadlist");
    ReportList& shared = program.lists().get("sharedfileslist");
    core.send(opcode::SharedFileInfo, sharedFileInfo(4, "x.avi", 1000, 0, 0));
    // The later waits read cells of row 0, so the row must exist before they start.
    ASSERT_TRUE(test::waitUntil([&] { return list.count() == 1; }));
    // This row has no entry in the uploads table, yet the disconnect must remove it as well.
    shared.addRow("8", {"made by the downloads", "1 KB"});

    program.uploads().RefreshList();
    ASSERT_TRUE(test::waitUntil([&] { return !core.receivedWith(opcode::RefreshUploads).isEmpty(); }));
    // The request is the opcode alone, with no payload.
    EXPECT_EQ(core.receivedWith(opcode::RefreshUploads).first().payload, QByteArray());

    core.send(opcode::SharedFileUpload, sharedFileUpload(4, 500, 3));
    // Sets a download rate of 20 + 2 and a session count of 400, so that the zeros checked after
    // the disconnect are real changes.
    core.send(opcode::ClientStats, WireWriter().int64(100).int64(400).int64(0).int32(1).int32(10).int32(20)
                                       .int32(1).int32(2).int32(0).int32(0).bytes());
    ASSERT_TRUE(test::waitUntil([&] { return list.text(0, 2) == "3"; }));
    EXPECT_EQ(list.rowTexts(0), (QStringList{"4", "x.avi", "3", "500 bytes", "1000 bytes", "50 %"}));
    // The request count in the cell shows that the first message has been handled, not the second,
    // so the stats need a wait of their own.
    ASSERT_TRUE(test::waitUntil([&] { return program.uploads().counters().SessionDownloaded == 400; }));

    core.closeClient();
    // The closing of the socket is noticed later, in the event loop, so the wait covers both the
    // connection state and the emptied list before the rest is read.
    ASSERT_TRUE(test::waitUntil([&] { return !program.connection().isConnected() && list.count() == 0; }));
    EXPECT_EQ(shared.count(), 0);
    EXPECT_EQ(program.uploads().sharedTable().count(), 0);
    EXPECT_EQ(program.uploads().counters().SessionDownloaded, 0);
    EXPECT_EQ(program.uploads().counters().downloadRate(), 0);
    EXPECT_EQ(program.uploads().counters().allSessionsDownloaded(), 400);  // totals survive
}
