/*
 * Runs the program's downloads side against a fake core and checks both directions of the link. A
 * test sends core messages, lets the link settle, and then reads the report lists, the file and
 * client tables or the details panel. For the other direction it calls menu handlers, with a
 * scripted prompter answering the questions, and examines the packets the fake core received.
 * Settling comes between sending and reading, since the messages travel over the link before they
 * change anything. File states decide which list holds a row, and client states decide how a
 * source is counted.
 */
#include "clients/clients.h"
#include "settings/settings.h"
#include "downloads/download_commands.h"
#include "downloads/downloads.h"
#include "downloads/link_fixture.h"

#include <gtest/gtest.h>

using namespace torvane;
using namespace torvane::test;

namespace {

// Holds one linked program per test: GoogleTest builds a new fixture object each time, so rows,
// settings and received packets do not carry over between tests.
class DownloadsLink : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests can rely on a started
    // link.
    void SetUp() override { ASSERT_TRUE(link.start()); }

    ReportList& running() { return link.list("dllist"); }
    ReportList& finished() { return link.list("downloaded"); }
    ReportList& shared() { return link.list("sharedfileslist"); }
    DownloadCommands& menus() { return link.downloads().menus(); }
    // Looks the row up by file number, so a test does not depend on how the list is sorted. The
    // file must have a running row, because findRecord gives -1 for a missing one.
    QString cell(int num, int column) { return running().text(running().findRecord(num), column); }
    // Replaces the whole selection. The order of the numbers is not the order in which the list
    // reports its selected rows; a test that cares reads selectedRows.
    void selectRunning(QList<int> nums) {
        running().clearSelection();
        for (int n : nums) running().selectRow(running().findRecord(n));
    }
    // An image without pixels passes too, as neither loop runs, so the tests check the image size
    // as well.
    static bool allWhite(const QImage& image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255)) return false;
        return true;
    }
    // Reads the file number from the first four bytes of each payload and ignores what follows,
    // which lets one helper serve several commands. A payload shorter than four bytes breaks its
    // precondition.
    static QList<qint32> numbers(const QList<fakecore::Packet>& packets) {
        QList<qint32> out;
        for (const auto& p : packets) out << qint32(DecodeInt(QByteArrayView(p.payload).first(4)));
        return out;
    }

    LinkedProgram link;
};

// Builds a message for file `num` with a single name, such as file7.avi for 7. In these tests
// state 0 is a running file, 1 a paused one that stays in the running list, 2 finished, 3 shared
// and 4 cancelled. The name is copied from the list here, so a test that later replaces `names`
// must also set `name` if the two should agree.
FileInfoBody file(qint32 num, quint8 state = 0, quint32 size = 1000, quint32 downloaded = 0) {
    FileInfoBody b;
    b.num = num;
    b.state = state;
    b.size = size;
    b.downloaded = downloaded;
    b.names = {"file" + QByteArray::number(num) + ".avi"};
    b.name = b.names.first();
    return b;
}

}  // namespace

// A cancelled file the program has never seen must not create a record first and then leave it
// behind, so the table is checked along with the three lists.
TEST_F(DownloadsLink, FirstFileInfoCancelledLeavesNothing) {
    link.sendFile(file(5, 4));
    ASSERT_TRUE(link.settle());
    EXPECT_EQ(link.downloads().files().find(5), nullptr);
    EXPECT_EQ(running().findRecord(5), -1);
    EXPECT_EQ(finished().findRecord(5), -1);
    EXPECT_EQ(shared().findRecord(5), -1);
}

TEST_F(DownloadsLink, NameChosenByHashThenByCoreName) {
    FileInfoBody b = file(1);
    // The first entry is the same text the details test reads as the file's md4, and the core's
    // own name matches neither entry. The row therefore passes over the hash and shows the second
    // name.
    b.names = {"00112233445566778899AABBCCDDEEFF", "second.avi"};
    b.name = "something else";
    link.sendFile(b);
    ASSERT_TRUE(link.settle());
    EXPECT_EQ(cell(1, DlFilename), "second.avi");

    b.names = {"a.avi", "b.avi", "c.avi"};
    b.name = "c.avi";
    link.sendFile(b);
    ASSERT_TRUE(link.settle());
    EXPECT_EQ(cell(1, DlFilename), "c.avi");
    // The user's choice holds only until the core names the file again.
    selectRunning({1});
    // Picks entry 0 for the selected row. This is a local choice that sets name_index, and the
    // next FileInfo puts the core's name back.
    link.downloads().filenameChange(0);
    EXPECT_EQ(cell(1, DlFilename), "a.avi");
    EXPECT_EQ(link.downloads().files().find(1)->name_index, 0);
    link.sendFile(b);
    ASSERT_TRUE(link.settle());
    EXPECT_EQ(cell(1, DlFilename), "c.avi");
}

TEST_F(DownloadsLink, RunningRowTexts) {
    // 906,000 of 2,000,000 bytes is 45.3 %, and the remaining 1,094,000 bytes at 1024 a second
    // take 1068 seconds, or 17 minutes 48. Sizes are cut after two decimals, not rounded: 884.765
    // KB shows as 884.76 and 1.907 MB as 1.90.
    FileInfoBody b = file(3, 0, 2'000'000, 906'000);
    // Relative availability looks only at the chunks still missing. Those are the first two, with
    // 3 and 0 sources, so one of two is served and the cell reads 50 %.
    b.chunks = "0022";
    b.availability = QByteArray("\x03\x00\x01\x01", 4);
    b.rate = "1024";
    link.sendFile(b);
    FileInfoBody paused = file(4, 1, 0, 0);
    paused.rate = "0.4";
    link.sendFile(paused);
    ASSERT_TRUE(link.settle());
    const QStringList row = running().rowTexts(running().findRecord(3));
    EXPECT_EQ(row, (QStringList{"3", "unknown", "file3.avi", "", "45.3 %", "50 %", "884.76 KB", "1.90 MB",
                                "1 kb/s", "0 (0)", "17 mins 48 secs"}));
    // With no size there is nothing to divide by, and the cell has to fall back to zero.
    EXPECT_EQ(cell(4, DlPercent), "0 %");  // size 0
    EXPECT_EQ(cell(4, DlTime), "Paused");
    // Relative availability off: served chunks of all chunks.
    link.program->settings().set(S::userelav, false);
    link.sendFile(b);
    ASSERT_TRUE(link.settle());
    // Now chunks 0, 2 and 3 count as served, held or not: three of four.
    EXPECT_EQ(cell(3, DlAvailibility), "75 %");
    // Progress updates rewrite only their cells.
    link.send(opcode::FileDownloaded, fileDownloadedPayload(3, 1'000'000, "2048"));
    ASSERT_TRUE(link.settle());
    EXPECT_EQ(cell(3, DlPercent), "50 %");
    EXPECT_EQ(cell(3, DlDownloaded), "976.56 KB");
    EXPECT_EQ(cell(3, DlRate), "2 kb/s");
    // 1,000,000 bytes are left at 2048 a second, which is 488 seconds.
    EXPECT_EQ(cell(3, DlTime), "08 mins 08 secs");
    EXPECT_EQ(cell(3, DlAvailibility), "75 %");
    // In byte mode the count is printed whole, so the single extra byte sent next is visible.
    link.program->settings().set(S::sizeinbyte, true);
    link.send(opcode::FileDownloaded, fileDownloadedPayload(3, 1'000'001, "2048"));
    ASSERT_TRUE(link.settle());
    EXPECT_EQ(cell(3, DlDownloaded), "1000001 bytes");
}

// Follows one file number through states 0, 2, 3 and 4. Each step must remove the old row as well
// as add the new one, or the file would show in two lists; the last step also drops the record.
TEST_F(DownloadsLink, FileMovesFromRunningToFinishedToShared) {
    link.sendFile(file(7, 0));
    ASSERT_TRUE(link.settle());
    ASSERT_GE(running().findRecord(7), 0);
    link.sendFile(file(7, 2, 1000));
    ASSERT_TRUE(link.settle());
    EXPECT_EQ(running().findRecord(7), -1);
    const int row = finished().findRecord(7);
    ASSERT_GE(row, 0);
    EXPECT_EQ(finished().rowTexts(row), (QStringList{"7", "file7.avi", "1000 bytes"}));
    EXPECT_EQ(link.downloads().files().find(7)->rate, "0");
    link.sendFile(file(7, 3, 1000));
    ASSERT_TRUE(link.settle());
    EXPECT_EQ(finished().findRecord(7), -1);
    ASSERT_GE(shared().findRecord(7), 0);
    EXPECT_EQ(shared().rowTexts(shared().findRecord(7)), (QStringList{"7", "file7.avi", "1000 bytes"}));
    link.sendFile(file(7, 4));
    ASSERT_TRUE(link.settle());
    EXPECT_EQ(shared().findRecord(7), -1);
    EXPECT_EQ(link.downloads().files().find(7), nullptr);
}

// A file that reports more bytes than its size gets a verify command without the user asking.
// Paused counts as running here, finished does not.
TEST_F(DownloadsLink, AutomaticVerifyForRunningFilesOnly) {
    link.sendFile(file(1, 1, 1000));  // paused
    link.sendFile(file(2, 2, 1000));  // finished
    ASSERT_TRUE(link.settle());
    link.send(opcode::FileDownloaded, fileDownloadedPayload(1, 1001, "0"));
    link.send(opcode::FileDownloaded, fileDownloadedPayload(2, 1001, "0"));
    link.send(opcode::FileDownloaded, fileDownloadedPayload(1, 1002, "0"));  // repeats while it holds
    ASSERT_TRUE(link.settle());
    // File 1 went over its size of 1000 twice, with 1001 and 1002, and each message sent its own
    // command. File 2 also reported 1001 but is finished, so its number is absent.
    EXPECT_EQ(numbers(link.sentAfterSettle(opcode::VerifyAllChunks)), (QList<qint32>{1, 1}));
    EXPECT_TRUE(link.program->console().contains(
        "Error: Downloaded filesize for file number 1 is bigger than real filesize. Doing a auto \"Verify all "
        "chunks\" to this file."));
    link.program->settings().set(S::autoverifyallchunks, false);
    link.send(opcode::FileDownloaded, fileDownloadedPayload(1, 1003, "0"));
    ASSERT_TRUE(link.settle());
    // The fake core keeps its packets, so an unchanged total of two means the third message sent
    // nothing.
    EXPECT_EQ(link.sentAfterSettle(opcode::VerifyAllChunks).size(), 2);
}

// Keeps two counters per file: sources that count, and those among them that are transferring.
// State 3 adds to both, state 4 only to the first, and state 6 to neither, though the client stays
// in the source list.
TEST_F(DownloadsLink, SourceCountsFollowClientStates) {
    link.sendFile(file(1));
    link.sendFile(file(2));
    link.send(opcode::ClientInfo, clientInfoPayload(10, 4, "alice"));
    link.send(opcode::ClientInfo, clientInfoPayload(11, 3, "bob"));
    link.send(opcode::ClientInfo, clientInfoPayload(12, 6, "carol"));
    link.send(opcode::FileAddSource, fileAddSourcePayload(1, 10));
    link.send(opcode::FileAddSource, fileAddSourcePayload(1, 11));
    link.send(opcode::FileAddSource, fileAddSourcePayload(1, 11));  // already listed
    link.send(opcode::FileAddSource, fileAddSourcePayload(1, 12));  // state 6 counts nowhere
    link.send(opcode::FileAddSource, fileAddSourcePayload(2, 11));
    link.send(opcode::FileAddSource, fileAddSourcePayload(2, 99));  // unknown client
    ASSERT_TRUE(link.settle());
    const FileTable& files = link.downloads().files();
    // Looks the record up on each call so that it reads current counters. There is no null check,
    // so the file must be in the table.
    auto counts = [&](int num) {
        const file_info* f = files.find(num);
        return std::make_pair(f->source_count, f->connected_count);
    };
    EXPECT_EQ(files.find(1)->sources, (QList<qint32>{10, 11, 12}));
    // Clients 10 and 11 count, 12 does not, and only 11 is transferring. The repeated message for
    // 11 adds nothing.
    EXPECT_EQ(counts(1), std::make_pair(2, 1));
    EXPECT_EQ(counts(2), std::make_pair(1, 1));

    // Client 10 goes from 4 to 3: the source total stays at 2 and the transfers rise from 1 to 2.
    link.send(opcode::ClientState, clientStatePayload(10, 3));
    ASSERT_TRUE(link.settle());
    EXPECT_EQ(counts(1), std::make_pair(2, 2));
    link.send(opcode::ClientState, clientStatePayload(11, 4));  // both files lose a transfer
    ASSERT_TRUE(link.settle());
    EXPECT_EQ(counts(1), std::make_pair(2, 1));
    EXPECT_EQ(counts(2), std::make_pair(1, 0));
    link.send(opcode::ClientState, clientStatePayload(11, 7));  // gone from every file
    link.send(opcode::ClientState, clientStatePayload(55, 3));  // never described: nothing
    ASSERT_TRUE(link.settle());
    // State 7 takes the client out of the source lists and the client table, whereas client 12
    // remains listed although it is not counted.
    EXPECT_EQ(files.find(1)->sources, (QList<qint32>{10, 12}));
    EXPECT_EQ(counts(1), std::make_pair(1, 1));
    EXPECT_EQ(counts(2), std::make_pair(0, 0));
    EXPECT_EQ(link.program->clients().table().find(11), nullptr);
    // The Srcs cell shows the counters at the next progress message.
    link.send(opcode::FileDownloaded, fileDownloadedPayload(1, 10, "0"));
    ASSERT_TRUE(link.settle());
    EXPECT_EQ(cell(1, DlSrcs), "1 (1)");
    // A running FileInfo keeps the counters; a finished one drops them.
    link.sendFile(file(1));
    ASSERT_TRUE(link.settle());
    EXPECT_EQ(counts(1), std::make_pair(1, 1));
    link.sendFile(file(1, 2));
    ASSERT_TRUE(link.settle());
    EXPECT_EQ(counts(1), std::make_pair(0, 0));
    EXPECT_TRUE(files.find(1)->sources.isEmpty());
    // Client 10 was a transferring source before the file finished. Its later change must not be
    // subtracted from counters already reset, which would take them below zero.
    link.send(opcode::ClientState, clientStatePayload(10, 0));
    ASSERT_TRUE(link.settle());
    EXPECT_EQ(counts(1), std::make_pair(0, 0));
}

// The files are sent out of number order and file 10 stays unselected, so the test shows both the
// order of the packets and that no unselected row gets one.
TEST_F(DownloadsLink, PerRowCommandsGoInListOrder) {
    for (int n : {30, 10, 20, 40}) link.sendFile(file(n));
    ASSERT_TRUE(link.settle());
    selectRunning({20, 30, 40});
    // The expected order is read from the list itself, whose captions are the file numbers, so the
    // test assumes no particular sorting.
    const QList<qint32> order = {running().caption(running().selectedRows()[0]).toInt(),
                                 running().caption(running().selectedRows()[1]).toInt(),
                                 running().caption(running().selectedRows()[2]).toInt()};
    menus().Pause1Click();
    menus().Resume1Click();
    menus().Reconnectall1Click();
    menus().Verifyallchucks1Click();
    menus().Refreshinformations1Click();
    const QList<fakecore::Packet> pauses = link.sentAfterSettle(opcode::PauseResumeDownload);
    ASSERT_EQ(pauses.size(), 6);
    // Pause and resume share one opcode. After the file number come the bytes 00 00 for pause and
    // 01 00 for resume, and all three pauses precede the resumes.
    EXPECT_EQ(pauses[0].payload, WireWriter().int32(order[0]).raw(QByteArray("\x00\x00", 2)).take());
    EXPECT_EQ(pauses[3].payload, WireWriter().int32(order[0]).raw(QByteArray("\x01\x00", 2)).take());
    EXPECT_EQ(numbers(pauses), order + order);
    // No further settling is needed: the five clicks came before sentAfterSettle, so these packets
    // have arrived too.
    EXPECT_EQ(numbers(link.core.receivedWith(opcode::ReconnectAll)), order);
    EXPECT_EQ(numbers(link.core.receivedWith(opcode::VerifyAllChunks)), order);
    EXPECT_EQ(numbers(link.core.receivedWith(opcode::RefreshFileInfo)), order);
}

// One question covers the whole selection and lists the file names. A no sends nothing, and a yes
// sends one command per selected file.
TEST_F(DownloadsLink, CancelAsksFirst) {
    for (int n : {1, 2, 3}) link.sendFile(file(n));
    ASSERT_TRUE(link.settle());
    selectRunning({1, 3});
    link.prompter.yesNoAnswers = {false};
    menus().CancelDownload1Click();
    ASSERT_EQ(link.prompter.questions.size(), 1);
    EXPECT_EQ(link.prompter.questions[0],
              "Do you really want to cancel the download of this files?:\nfile1.avi\nfile3.avi\n");
    EXPECT_TRUE(link.sentAfterSettle(opcode::CancelDownload).isEmpty());
    link.prompter.yesNoAnswers = {true};
    menus().CancelDownload1Click();
    EXPECT_EQ(numbers(link.sentAfterSettle(opcode::CancelDownload)), (QList<qint32>{1, 3}));
    // The rows go when the core reports the files cancelled.
    EXPECT_GE(running().findRecord(1), 0);
}

// The menu state is worked out from the selection at each popup. No selection turns everything
// off, one file allows everything, and several files lose rename and web lookup, which need a
// single file.
TEST_F(DownloadsLink, RunningMenuStates) {
    RunningMenuState m = menus().PopupMenu1Popup();
    EXPECT_EQ(m.title, "-- nothing selected --");
    EXPECT_FALSE(m.pause || m.resume || m.cancel || m.verify || m.copyLink || m.reconnect || m.refresh
                 || m.webLookup || m.rename);
    FileInfoBody b = file(17);
    b.names = {"one.avi", "two.avi"};
    link.sendFile(b);
    link.sendFile(file(18));
    ASSERT_TRUE(link.settle());
    selectRunning({17});
    m = menus().PopupMenu1Popup();
    EXPECT_EQ(m.title, "-- File 17 --");
    EXPECT_TRUE(m.pause && m.resume && m.cancel && m.verify && m.copyLink && m.reconnect && m.refresh
                && m.webLookup && m.rename);
    // A fixed entry comes first, so name i of the file sits at item i + 1; the rename handler
    // counts its index the same way.
    EXPECT_EQ(m.renameItems, (QStringList{"customize name", "one.avi", "two.avi"}));
    selectRunning({17, 18});
    m = menus().PopupMenu1Popup();
    EXPECT_EQ(m.title, "-- Multiselect (2 items) --");
    EXPECT_FALSE(m.rename || m.webLookup);
    EXPECT_TRUE(m.pause && m.resume && m.cancel && m.verify && m.copyLink && m.reconnect && m.refresh);
}

// A rename travels as a console line, so the name must be quoted. Double quotes are the normal
// form, single quotes serve a name that contains double ones, and a name with both kinds cannot be
// sent.
TEST_F(DownloadsLink, RenameSendsQuotedConsoleLines) {
    FileInfoBody b = file(17);
    b.names = {"new name.avi", "say \"hi\".avi", "both \" and '.avi"};
    b.name = "new name.avi";
    link.sendFile(b);
    ASSERT_TRUE(link.settle());
    selectRunning({17});
    menus().PopupMenu1Popup();
    // The two answers are used up in turn by the two clicks on item 0, which asks for a name
    // instead of taking one from the list.
    link.prompter.textAnswers = {QString(""), QString("typed.avi")};
    menus().ren2Click(0);  // empty: nothing
    menus().ren2Click(0);
    EXPECT_EQ(link.prompter.questions, (QStringList{"Rename file 17to...", "Rename file 17to..."}));
    menus().ren2Click(1);
    menus().ren2Click(2);
    menus().ren2Click(3);  // cannot be quoted: refused with a message
    QList<QByteArray> lines;
    // Collects the console lines in the order they arrived. Five clicks leave three lines, as the
    // empty answer and the name with both quotes send none.
    for (const auto& p : link.sentAfterSettle(opcode::ConsoleCommand)) lines << WireReader(p.payload).string();
    EXPECT_EQ(lines, (QList<QByteArray>{"rename 17 \"typed.avi\"", "rename 17 \"new name.avi\"",
                                        "rename 17 'say \"hi\".avi'"}));
    EXPECT_EQ(link.prompter.messages.size(), 1);
}

// Save and save as need a selected row, while save all needs only a row in the finished list.
TEST_F(DownloadsLink, FinishedMenuAndSaving) {
    FinishedMenuState m = menus().PopupMenu3Popup();
    EXPECT_FALSE(m.save || m.saveAs || m.saveAll);
    FileInfoBody b = file(5, 2);
    b.names = {"five.avi", "cinq.avi"};
    link.sendFile(b);
    link.sendFile(file(6, 2));
    ASSERT_TRUE(link.settle());
    m = menus().PopupMenu3Popup();
    EXPECT_FALSE(m.save || m.saveAs);
    EXPECT_TRUE(m.saveAll);  // rows but no selection
    finished().selectRow(finished().findRecord(5));
    m = menus().PopupMenu3Popup();
    EXPECT_TRUE(m.save && m.saveAs && m.saveAll);
    EXPECT_EQ(m.saveItems, (QStringList{"-- Save --", "five.avi", "cinq.avi"}));
    menus().SaveasClick(0);  // the title item does nothing
    // Item 0 is the title, so item 2 is the file's second name, cinq.avi.
    menus().SaveasClick(2);
    // An empty optional stands for a cancelled prompt, so the second save as sends nothing.
    link.prompter.textAnswers = {QString("chosen.avi"), std::nullopt};
    menus().Saveas1Click();
    menus().Saveas1Click();  // cancelled
    // Ignores the selection and saves both finished files, each under its shown name: five.avi and
    // file6.avi.
    menus().SaveAll1Click();
    menus().Closeallopenfiles1Click();
    QList<QByteArray> saves;
    for (const auto& p : link.sentAfterSettle(opcode::SaveFile)) {
        WireReader r(p.payload);
        // The number is read in a statement of its own because it precedes the name in the
        // payload. Inside one expression C++ would not fix which of the two reads runs first.
        const qint32 n = r.int32();
        saves << QByteArray::number(n) + ":" + r.string();
    }
    EXPECT_EQ(saves, (QList<QByteArray>{"5:cinq.avi", "5:chosen.avi", "5:five.avi", "6:file6.avi"}));
    EXPECT_EQ(link.prompter.questions.value(0), "Save file 5 as...");
    const auto consoles = link.core.receivedWith(opcode::ConsoleCommand);
    ASSERT_EQ(consoles.size(), 1);
    EXPECT_EQ(WireReader(consoles[0].payload).string(), "close_fds");
}

// The details panel is filled by selecting a row. Its texts come from the file record and its user
// list from the clients known as sources.
TEST_F(DownloadsLink, DetailsOfTheSelectedFile) {
    FileInfoBody b = file(8);
    b.chunks = "1120";
    b.availability = QByteArray("\x02\x00\x05\x00", 4);
    link.sendFile(b);
    link.send(opcode::ClientInfo, clientInfoPayload(20, 0, "idle"));
    link.send(opcode::ClientInfo, clientInfoPayload(21, 3, "busy"));
    link.send(opcode::ClientInfo, clientInfoPayload(22, 5, "queued"));
    for (int c : {20, 21, 22}) link.send(opcode::FileAddSource, fileAddSourcePayload(8, c));
    link.send(opcode::FileAddSource, fileAddSourcePayload(8, 23));  // unknown: not listed
    ASSERT_TRUE(link.settle());
    // A reference to the live details, so the later checks see each update without fetching it
    // again.
    const DownloadDetails& d = link.downloads().details();
    selectRunning({8});
    EXPECT_EQ(d.chunkCaption, "Chunk of selected file (2/4)");
    // The largest availability byte, 5 for the third chunk, not the number of known clients.
    EXPECT_EQ(d.highestSourceCount, "5 srcs");
    // Only the last chunk is missing, and it has no source, so relative availability is zero.
    EXPECT_EQ(d.availability, "0 %");
    EXPECT_EQ(d.md4, "00112233445566778899AABBCCDDEEFF");
    EXPECT_EQ(d.names, QStringList{"file8.avi"});
    // Of the three known clients two are active, one in state 3 and one in state 5. Client 23 was
    // never described and is left out of the totals.
    EXPECT_EQ(d.summary, "Connected to 2 of 3 (3) locations");
    ReportList& users = link.list("users");
    ASSERT_EQ(users.count(), 2);  // the idle client is counted, not listed
    EXPECT_EQ(users.rowTexts(0), (QStringList{"21", "busy", "Transfering"}));
    EXPECT_EQ(users.rowTexts(1), (QStringList{"22", "queued", "Queued"}));
    EXPECT_EQ(link.downloads().files().find(8)->connected_count, 1);  // queued is not a transfer
    // The details image is white where the picture is not (its border rows).
    EXPECT_EQ(d.image.size(), QSize(217, 23));

    link.program->settings().set(S::userelav, false);
    // Selecting the row again works the details out under the changed setting. Chunks 0 and 2 of
    // all four are served, hence 50 %.
    selectRunning({8});
    EXPECT_EQ(d.availability, "50 %");

    EXPECT_FALSE(allWhite(d.image));  // the file's chunks are drawn

    // Losing the selection puts placeholders in the texts, empties the user list and blanks the
    // picture without changing its size.
    running().clearSelection();
    EXPECT_EQ(d.chunkCaption, "Chunk of selected file (?/?)");
    EXPECT_EQ(d.availability, "???");
    EXPECT_EQ(d.names, QStringList{"???"});
    EXPECT_EQ(d.summary, "");
    EXPECT_EQ(users.count(), 0);
    EXPECT_EQ(d.image.size(), QSize(217, 23));
    EXPECT_TRUE(allWhite(d.image));
}

// The picture follows the control's size; a disconnect leaves it blank at that size.
TEST_F(DownloadsLink, DisconnectBlanksTheDetailsPictureAtTheControlsSize) {
    FileInfoBody b = file(8);
    b.chunks = "1120";
    link.sendFile(b);
    ASSERT_TRUE(link.settle());
    const DownloadDetails& d = link.downloads().details();
    selectRunning({8});
    link.downloads().setDetailsImageSize(QSize(300, 30));
    EXPECT_EQ(d.image.size(), QSize(300, 30));
    EXPECT_FALSE(allWhite(d.image));
    // QImage copies share their pixels until one of them is written to. Blanking the details
    // picture must therefore detach it and leave this copy as it was.
    const QImage shown = d.image;  // what a widget may still hold
    link.program->connection().disconnectFromCore();
    EXPECT_EQ(d.image.size(), QSize(300, 30));
    EXPECT_TRUE(allWhite(d.image));
    EXPECT_EQ(d.chunkCaption, "Chunk of selected file (?/?)");
    EXPECT_FALSE(allWhite(shown));  // a copy handed out keeps its picture
}

TEST_F(DownloadsLink, FileWithoutNamesAndTheRefreshOfTheSelectedFile) {
    FileInfoBody b = file(9);
    // Only the list is emptied; b.name still holds file9.avi. The row and the details show
    // "unknown" all the same.
    b.names.clear();
    link.sendFile(b);
    ASSERT_TRUE(link.settle());
    selectRunning({9});
    EXPECT_EQ(link.downloads().details().names, QStringList{"unknown"});
    EXPECT_EQ(cell(9, DlFilename), "unknown");
    b.chunks = "111111";
    // The file is still selected, so the new message alone must refresh the details, with no
    // second click on the row.
    link.sendFile(b);
    ASSERT_TRUE(link.settle());
    EXPECT_EQ(link.downloads().details().chunkCaption, "Chunk of selected file (6/6)");
}

TEST_F(DownloadsLink, DisconnectEmptiesListsAndTables) {
    link.sendFile(file(1));
    link.sendFile(file(2, 2));
    // The last argument puts this client in the friends list, which gives the disconnect a third
    // list to empty.
    link.send(opcode::ClientInfo, clientInfoPayload(10, 4, "friend", 1));
    ASSERT_TRUE(link.settle());
    ASSERT_EQ(link.list("friendsuserlist").count(), 1);
    // Nothing is settled after this call: the lists and both tables must be empty by the time it
    // returns.
    link.program->connection().disconnectFromCore();
    EXPECT_EQ(running().count(), 0);
    EXPECT_EQ(finished().count(), 0);
    EXPECT_EQ(link.list("friendsuserlist").count(), 0);
    EXPECT_EQ(link.downloads().files().count(), 0);
    EXPECT_EQ(link.program->clients().table().count(), 0);
}

// The rows read their records when shown, so a size setting changed shows at once.
TEST_F(DownloadsLink, RowsFollowTheSizeSettingWithoutANewMessage) {
    // 1572864 is exactly 1.5 times 1024 x 1024, so the text has a single decimal and none is cut
    // off.
    link.sendFile(file(7, 0, 1572864));
    link.sendFile(file(8, 2, 1572864));
    ASSERT_TRUE(link.settle());
    EXPECT_EQ(cell(7, DlFileSize), "1.5 MB");
    EXPECT_EQ(finished().text(finished().findRecord(8), 2), "1.5 MB");
    link.program->settings().set(S::sizeinbyte, true);
    EXPECT_EQ(cell(7, DlFileSize), "1572864 bytes");
    EXPECT_EQ(finished().text(finished().findRecord(8), 2), "1572864 bytes");
    EXPECT_EQ(running().recordId(running().findRecord(7)), 7);
}

TEST_F(DownloadsLink, ScenarioWithEveryState) {
    ASSERT_TRUE(link.core.playScenarioFile(TORVANE_TEST_DATA "/downloads_mix.scenario")) << qPrintable(link.core.lastError());
    // The scenario must have finished playing before the link settles, or the checks could run
    // with part of its messages still to come.
    ASSERT_TRUE(waitUntil([&] { return !link.core.scenarioRunning(); }));
    ASSERT_TRUE(link.settle());
    EXPECT_EQ(link.program->clients().table().count(), 5);
    EXPECT_EQ(running().count(), 3);
    EXPECT_EQ(running().rowTexts(running().findRecord(1)),
              (QStringList{"1", "unknown", "ubuntu.iso", "", "50 %", "100 %", "4.63 MB", "9.27 MB", "20 kb/s",
                           "4 (1)", "03 mins 58 secs"}));
    EXPECT_EQ(cell(2, DlTime), "Paused");
    EXPECT_EQ(cell(3, DlFilename), "hashfirst.mkv");
    EXPECT_EQ(cell(3, DlTime), "-");
    EXPECT_EQ(cell(3, DlSrcs), "2 (1)");
    EXPECT_EQ(finished().rowTexts(0), (QStringList{"4", "finished.mp3", "1.95 MB"}));
    EXPECT_EQ(shared().rowTexts(shared().findRecord(5)), (QStringList{"5", "shared.ogg", "2.92 MB"}));
    EXPECT_EQ(link.downloads().files().find(6), nullptr);
    EXPECT_EQ(link.program->clients().table().count(), 5);
}

// A file carries only a network number, and the name comes from an earlier NetworkInfo message.
// Number 9 was never described, so its cell falls back to "unknown".
TEST_F(DownloadsLink, NetworkCellNamesTheNetwork) {
    link.send(opcode::NetworkInfo, WireWriter().int32(1).string("Donkey").take());
    FileInfoBody known = file(1);
    known.network = 1;
    FileInfoBody unknown = file(2);
    unknown.network = 9;
    link.sendFile(known);
    link.sendFile(unknown);
    ASSERT_TRUE(link.settle());
    EXPECT_EQ(cell(1, DlNetwork), "Donkey");
    EXPECT_EQ(cell(2, DlNetwork), "unknown");
    EXPECT_FALSE(link.downloads().networkIcon("Donkey").isNull());
}

// The cell shows the counted sources, then the transferring ones in brackets, and must be right
// after each single message without a progress update to refresh it.
TEST_F(DownloadsLink, SrcsCellFollowsSourcesAsTheyComeChangeAndGo) {
    link.sendFile(file(1));
    link.send(opcode::ClientInfo, clientInfoPayload(10, 4, "alice"));  // Connected
    link.send(opcode::ClientInfo, clientInfoPayload(11, 3, "bob"));    // Transfering
    link.send(opcode::ClientInfo, clientInfoPayload(12, 6, "carol"));  // Unknown
    ASSERT_TRUE(link.settle());
    ASSERT_EQ(cell(1, DlSrcs), "0 (0)");
    // Each message alone, and the running row's cell as it shows right after it.
    struct Step {
        quint16 op;
        QByteArray payload;
        const char* srcs;
    } steps[] = {
        {opcode::FileAddSource, fileAddSourcePayload(1, 10), "1 (0)"},
        {opcode::FileAddSource, fileAddSourcePayload(1, 11), "2 (1)"},
        {opcode::FileAddSource, fileAddSourcePayload(1, 12), "2 (1)"},  // an unknown client counts nowhere
        {opcode::ClientState, clientStatePayload(10, 3), "2 (2)"},
        {opcode::ClientState, clientStatePayload(11, 6), "1 (1)"},
        {opcode::ClientState, clientStatePayload(12, 5), "2 (1)"},
        {opcode::ClientState, clientStatePayload(10, 7), "1 (0)"},      // gone
        {opcode::ClientState, clientStatePayload(12, 7), "0 (0)"},
    };
    // Settling inside the loop ties each expected text to one message; sent together, only the
    // final "0 (0)" could be seen. The order matters, since each step starts from the client
    // states the previous ones left.
    for (const Step& s : steps) {
        link.send(s.op, s.payload);
        ASSERT_TRUE(link.settle());
        EXPECT_EQ(cell(1, DlSrcs), s.srcs) << s.payload.toHex(' ').constData();
    }
    // Clients 10 and 12 left with state 7. Client 11 only moved to state 6, so it is still a
    // listed source although the cell counts none.
    EXPECT_EQ(link.downloads().files().find(1)->sources, (QList<qint32>{11}));
}
