/*
 * Feeds client and file-source messages into a headless program through its dispatcher and checks
 * what they leave behind: records in the client table, rows in the friends list, the shell's
 * status text and the sources of a download. The messages of a test build on each other, so their
 * order matters. State 7 plays a special part: it keeps an unknown client from being stored, but a
 * known one goes away only when the state comes in a ClientState message.
 */
#include "clients/clients.h"
#include "downloads/file_bodies.h"
#include "support/headless_program.h"

#include <gtest/gtest.h>

using namespace torvane;
using namespace torvane::test;

namespace {

class ClientsTest : public ::testing::Test, protected HeadlessProgram {
protected:
    // Expects the dispatcher to accept the message, which also holds for messages that are then
    // ignored: true does not mean that something changed. A failed ASSERT here leaves only this
    // helper, and the test itself goes on.
    void deliver(quint16 op, const QByteArray& payload) { ASSERT_TRUE(program.dispatcher().dispatch(withOpcode(op, payload))); }
    const ClientTable& table() { return program.clients().table(); }
    ReportList& friends() { return program.lists().get("friendsuserlist"); }
};

}  // namespace

TEST_F(ClientsTest, ClientInfoReadsTagsByTypeAndBothLocationKinds) {
    deliver(opcode::ClientInfo, clientInfoPayload(4, 3, "alice"));
    deliver(opcode::ClientInfo, clientInfoPayload(5, 12, "bob", 0, true));
    const client_info* a = table().find(4);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->name(), "alice");
    EXPECT_EQ(a->state, '3');
    EXPECT_TRUE(a->location_name().isEmpty());
    const QList<Tag> tags = a->tags();
    ASSERT_EQ(tags.size(), 3);
    EXPECT_EQ(tags[0].value, "4662");
    EXPECT_EQ(tags[1].value, "1.2.3.4");
    EXPECT_EQ(tags[2].value, "eMule");
    const client_info* b = table().find(5);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->location_name(), "peer-location");
    // The state is kept as a character, not a number.
    EXPECT_EQ(b->state, '1');  // first digit of 12
    EXPECT_EQ(b->name(), "bob");
    // Repeated, the record updates in place: the new name, the texts around it kept.
    deliver(opcode::ClientInfo, clientInfoPayload(5, 4, "bob again", 0, true));
    // The same address as before: an update keeps the record where it is, so a pointer taken
    // earlier shows the new values.
    EXPECT_EQ(table().find(5), b);
    EXPECT_EQ(b->name(), "bob again");
    EXPECT_EQ(b->location_name(), "peer-location");
    EXPECT_EQ(b->tags().size(), 3);
}

TEST_F(ClientsTest, RemovedStateAddsNothingAndOnlyClientStateRemoves) {
    deliver(opcode::ClientInfo, clientInfoPayload(4, 7, "gone"));
    EXPECT_EQ(table().count(), 0);
    deliver(opcode::ClientInfo, clientInfoPayload(4, 2, "here"));
    // For a client already in the table, state 7 in a ClientInfo is stored like any other state,
    // together with the new name.
    deliver(opcode::ClientInfo, clientInfoPayload(4, 7, "renamed"));
    ASSERT_NE(table().find(4), nullptr);
    EXPECT_EQ(table().find(4)->state, '7');
    EXPECT_EQ(table().find(4)->name(), "renamed");
    deliver(opcode::ClientState, clientStatePayload(4, 7));
    EXPECT_EQ(table().find(4), nullptr);
}

TEST_F(ClientsTest, FriendRowsAddUpdateAndGo) {
    deliver(opcode::ClientInfo, clientInfoPayload(8, 4, "peer"));
    EXPECT_EQ(friends().count(), 0);
    deliver(opcode::ClientInfo, clientInfoPayload(8, 4, "pal", 1));  // known client, now a friend
    // State 7 arrives in a ClientInfo here, so the row is renamed and stays; the ClientState below
    // takes it away.
    deliver(opcode::ClientInfo, clientInfoPayload(8, 7, "pal renamed", 1));
    ASSERT_EQ(friends().count(), 1);
    EXPECT_EQ(friends().rowTexts(0), (QStringList{"8", "pal renamed"}));
    deliver(opcode::ClientState, clientStatePayload(8, 7));
    EXPECT_EQ(friends().count(), 0);
}

TEST_F(ClientsTest, FriendRowsReadTheRecordAndAnUnknownRemovedHostGetsNone) {
    deliver(opcode::ClientInfo, clientInfoPayload(5, 7, "gone friend", 1));  // never known, already removed
    EXPECT_EQ(friends().count(), 0);
    deliver(opcode::ClientInfo, clientInfoPayload(6, 2, "pal", 1));
    deliver(opcode::ClientInfo, clientInfoPayload(6, 2, "pal", 1));  // the same friend again: one row
    ASSERT_EQ(friends().count(), 1);
    // The row and its record are looked up in both directions: row 0 gives client 6, and client 6
    // gives row 0.
    EXPECT_EQ(friends().recordId(0), 6);
    EXPECT_EQ(friends().findRecord(6), 0);
    // The friend argument is 0 this time, and the row still stays.
    deliver(opcode::ClientInfo, clientInfoPayload(6, 3, "pal now", 0));  // the record changes, the row shows it
    EXPECT_EQ(friends().rowTexts(0), (QStringList{"6", "pal now"}));
}

TEST_F(ClientsTest, ClientFileKeepsEachResultOnce) {
    // The fields are the client number, the directory and the number of the result.
    const QByteArray file = WireWriter().int32(3).string("dir").int32(500).take();
    deliver(opcode::ClientFile, file);  // unknown client: ignored
    EXPECT_TRUE(program.shell().statusText().isEmpty());
    deliver(opcode::ClientInfo, clientInfoPayload(3, 4, "sharer"));
    deliver(opcode::ClientFile, file);
    deliver(opcode::ClientFile, file);
    deliver(opcode::ClientFile, WireWriter().int32(3).string("dir").int32(501).take());
    // Result 500 came twice after the client was known and is listed once; 501 follows in the
    // order of arrival.
    EXPECT_EQ(table().find(3)->browsed(), (QList<qint32>{500, 501}));
    EXPECT_EQ(program.shell().statusText(), "Receiving file list from sharer");
    deliver(opcode::ClientState, clientStatePayload(3, 7));
    // Cleared because the earlier text would otherwise still be there and hide whether the last
    // message was ignored.
    program.shell().setStatusText({});
    deliver(opcode::ClientFile, file);  // removed: ignored
    EXPECT_TRUE(program.shell().statusText().isEmpty());
}

TEST_F(ClientsTest, StateTexts) {
    const char* texts[] = {"Not Connected", "Connecting", "Init",         "Transfering", "Connected",
                           "Queued",        "Unknown",    "Removed Host", "Blacklisted"};
    // States are digit characters, so index 3 asks for '3' and expects "Transfering".
    for (int i = 0; i < 9; ++i) EXPECT_EQ(ClientStateText(char('0' + i)), texts[i]);
    EXPECT_TRUE(ClientStateText('9').isEmpty());
}

TEST_F(ClientsTest, SourceOfUnknownFileOrRemovedClientChangesNothing) {
    FileInfoBody f;
    f.num = 1;
    deliver(opcode::FileInfo, f.payload());
    deliver(opcode::ClientInfo, clientInfoPayload(4, 7, "x"));  // never stored
    deliver(opcode::ClientInfo, clientInfoPayload(5, 4, "y"));
    // File 1 exists but client 4 was not stored. The two messages after it name the known client 5
    // with files that do not exist, 2 and -1. The dispatcher accepts all three, and file 1 must
    // end up without a source.
    deliver(opcode::FileAddSource, fileAddSourcePayload(1, 4));
    deliver(opcode::FileAddSource, fileAddSourcePayload(2, 5));
    deliver(opcode::FileAddSource, fileAddSourcePayload(-1, 5));
    const file_info* file = program.downloads().files().find(1);
    EXPECT_TRUE(file->sources.isEmpty());
    EXPECT_EQ(file->source_count, 0);
}
