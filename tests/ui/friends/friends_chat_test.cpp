// The Friends view and the chats on a simulated core: friends listed, browsed, their
// files downloaded and removed; chats opened by peers' messages as tabs or windows,
// answered, and left readable when the connection ends.

#include "chat/chats.h"
#include "protocol/commands.h"
#include "ui/chat/chat_panes.h"
#include "ui/window_on_core.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace torvane;
using namespace torvane::test;

namespace {

// Main window on a simulated core, showing the Friends view. The helpers send the core's packets
// written as text, and a packet takes effect some time after it is sent, so the tests wait for its
// result in the lists, tables or panes before they check anything else.
class FriendsView : public WindowOnCore {
protected:
    void SetUp() override {
        WindowOnCore::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before the program and window are used.
        if (HasFatalFailure()) return;
        // The name put before the user's own lines, which the tests expect as "[me] ...".
        program->settings().set(S::curclientname, QStringLiteral("me"));
        window->showView(View::Friends);
        window->show();
        chatTabs = find<QTabWidget>("privmsgtab");
        ASSERT_TRUE(chatTabs);
    }
    // A client the core describes: type 1 makes it a friend.
    void client(qint32 num, const QString& name, int type) {
        // The name is filled in last, so a percent sign followed by a digit inside it isn't taken
        // for a placeholder.
        send(opcode::ClientInfo,
             QStringLiteral("i32:%1 i32:1 i8:0 ip:10.0.0.1 i16:4662 i8:4 i8:%2 i16:0 s:\"%3\"").arg(num).arg(type).arg(name));
    }
    void message(qint32 from, const QString& text) {
        send(opcode::MessageFromClient, QStringLiteral("i32:%1 s:\"%2\"").arg(from).arg(text));
    }
    // A conversation without text gives one empty line, not an empty list, so a size of 1 alone
    // doesn't prove that something was said.
    QStringList lines(ChatBox* box) {
        return box->conversation()->toPlainText().split(QLatin1Char('\n'));
    }
    ChatPanes* panes() { return window->findChild<ChatPanes*>(); }
    ReportList& friends() { return program->lists().get("friendsuserlist"); }
    ReportList& files() { return program->lists().get("browsefileslist"); }

    // Belongs to the window; looked up once in SetUp and not deleted here.
    QTabWidget* chatTabs = nullptr;
};

TEST_F(FriendsView, PeerMessagesOpenOneChatTabAndTheAnswerGoesOut) {
    client(7, "alice", 0);
    message(7, "hello");
    ASSERT_TRUE(waitUntil([&] { return chatTabs->count() == 1; }));
    EXPECT_EQ(chatTabs->tabText(0), QStringLiteral("alice"));
    message(7, "are you there?");
    // The tab count doesn't change with a second message, so the wait is on the chat's own lines.
    // The chat is already in the table, as its tab was seen above.
    ASSERT_TRUE(waitUntil([&] { return program->chats().table().find(7)->lines.size() == 2; }));
    EXPECT_EQ(chatTabs->count(), 1);  // the same chat, no second tab
    EXPECT_TRUE(panes()->windows().isEmpty());
    ChatBox* box = panes()->box(7);
    ASSERT_TRUE(box);
    EXPECT_EQ(lines(box), (QStringList{"[alice] hello", "[alice] are you there?"}));

    // Blank input stays and sends nothing; a real answer goes out and clears the input.
    QTest::keyClicks(box->input(), QStringLiteral("   "));
    QTest::keyClick(box->input(), Qt::Key_Return);
    EXPECT_EQ(box->input()->text(), QStringLiteral("   "));
    // Without this the three blanks would stand in front of the answer and go out with it.
    box->input()->clear();
    QTest::keyClicks(box->input(), QStringLiteral("yes, hi"));
    QTest::keyClick(box->input(), Qt::Key_Return);
    // The blank input came first on the same connection, so a packet sent for it would stand ahead
    // of the answer and fail the payload check.
    const QList<fakecore::Packet> sent = received(opcode::SendChatMessage, 1);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().payload.toHex(' '), WireWriter().int32(7).string("yes, hi").take().toHex(' '));
    EXPECT_TRUE(box->input()->text().isEmpty());
    EXPECT_EQ(lines(box).last(), QStringLiteral("[me] yes, hi"));

    // Markup from a peer is shown as the characters it is made of.
    message(7, "<b>bold</b>");
    // Four lines: two from alice, one answer and this one.
    ASSERT_TRUE(waitUntil([&] { return lines(box).size() == 4; }));
    EXPECT_EQ(lines(box).last(), QStringLiteral("[alice] <b>bold</b>"));

    // Chats shown as tabs keep the message area while the setting changes; the "X"
    // closes the chat and its tab, and then the area follows the setting.
    message(8, "me too");
    // Client 8 was not described by the core, yet its message opens a chat of its own.
    ASSERT_TRUE(waitUntil([&] { return chatTabs->count() == 2; }));
    program->settings().set(S::privmsginfriends, false);
    EXPECT_TRUE(find<QWidget>("privmsgpanel")->isVisible());
    // The button closes the chat of the current tab, so alice's tab has to be in front for chat 7
    // to go and chat 8 to stay.
    chatTabs->setCurrentIndex(0);
    find<QToolButton>("SpeedButton5")->click();
    EXPECT_EQ(chatTabs->count(), 1);
    EXPECT_EQ(program->chats().table().find(7), nullptr);
    EXPECT_NE(program->chats().table().find(8), nullptr);
    // The area hides although chat 8 is still open and keeps its tab: closing one chat is enough
    // to make it follow the setting.
    EXPECT_FALSE(find<QWidget>("privmsgpanel")->isVisible());
}

TEST_F(FriendsView, ChatsAsWindowsCloseWithTheirWindow) {
    // With no chat open there is nothing to hold the message area, so it hides as soon as the
    // setting changes.
    program->settings().set(S::privmsginfriends, false);
    EXPECT_FALSE(find<QWidget>("privmsgpanel")->isVisible());
    client(8, "bob", 0);
    message(8, "hey");
    ASSERT_TRUE(waitUntil([&] { return panes()->window(8) != nullptr; }));
    ChatWindow* w = panes()->window(8);
    EXPECT_EQ(w->objectName(), QStringLiteral("Tmsgfrm"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Message - [bob]"));
    EXPECT_EQ(w->size(), QSize(336, 188));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(chatTabs->count(), 0);
    message(99, "who am I");  // not a known client
    ASSERT_TRUE(waitUntil([&] { return panes()->window(99) != nullptr; }));
    // Without a known name the title falls back to the general one, which ends in a blank, and the
    // line below starts with empty brackets.
    EXPECT_EQ(panes()->window(99)->windowTitle(), QStringLiteral("Torvane - Message "));
    EXPECT_EQ(lines(panes()->box(99)), QStringList{"[] who am I"});

    QTest::keyClicks(w->box()->input(), QStringLiteral("hi bob"));
    QTest::keyClick(w->box()->input(), Qt::Key_Return);
    const QList<fakecore::Packet> sent = received(opcode::SendChatMessage, 1);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().payload, WireWriter().int32(8).string("hi bob").take());
    EXPECT_EQ(lines(w->box()), (QStringList{"[bob] hey", "[me] hi bob"}));

    const QImage picture = w->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(shotPath(QStringLiteral("chat_window.png"))));

    w->close();
    // Closing takes the chat out of the table at once, while the window object lives until the
    // event loop has run. From then on w must not be used.
    EXPECT_EQ(program->chats().table().find(8), nullptr);
    QTest::qWait(0);  // lets the closed window go
    EXPECT_EQ(panes()->window(8), nullptr);
    message(8, "again");  // a fresh window
    ASSERT_TRUE(waitUntil([&] { return panes()->window(8) != nullptr; }));
    // Just the new line: what was said before the window closed does not come back.
    EXPECT_EQ(lines(panes()->box(8)), QStringList{"[bob] again"});
}

TEST_F(FriendsView, ChatsOutliveTheConnectionReadOnly) {
    client(9, "carol", 0);
    message(9, "bye soon");
    ASSERT_TRUE(waitUntil([&] { return panes()->box(9) != nullptr; }));
    ChatBox* box = panes()->box(9);
    program->connection().disconnectFromCore();
    // The same box as before the disconnect turns read-only; it isn't replaced, so the pointer
    // taken above stays good.
    ASSERT_TRUE(waitUntil([&] { return box->input()->isReadOnly(); }));
    EXPECT_TRUE(box->input()->placeholderText().contains(QStringLiteral("disconnected")));
    EXPECT_EQ(lines(box), QStringList{"[carol] bye soon"});  // still readable
    QTest::keyClicks(box->input(), QStringLiteral("x"));
    EXPECT_TRUE(box->input()->text().isEmpty());  // takes no typing
    QTest::keyClick(box->input(), Qt::Key_Return);
    // The chats refuse the message themselves, so the read-only input is not the one thing that
    // keeps it back. The refused text leaves no line in the conversation either.
    EXPECT_FALSE(program->chats().send(9, QStringLiteral("typed anyway")));
    EXPECT_EQ(lines(box), QStringList{"[carol] bye soon"});
    EXPECT_TRUE(core.receivedWith(opcode::SendChatMessage).isEmpty());

    const QImage picture = find<QWidget>("privmsgpanel")->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(shotPath(QStringLiteral("chat_disconnected.png"))));
}

TEST_F(FriendsView, FriendsListedBrowsedDownloadedAndRemoved) {
    client(5, "alice", 1);
    client(6, "bob", 1);
    client(11, "stranger", 0);
    // Waiting for the stranger too shows that client 11 has been taken in and still gets no row.
    // Two friends alone could be counted before its packet was handled.
    ASSERT_TRUE(waitUntil([&] { return friends().count() == 2 && program->clients().table().find(11); }));
    EXPECT_EQ(friends().rowTexts(0), (QStringList{"5", "alice"}));
    EXPECT_EQ(friends().rowTexts(1), (QStringList{"6", "bob"}));

    // alice's shared files: two described and listed, one described only.
    send(opcode::ResultInfo, QStringLiteral("i32:200 i32:1 strs:[\"notes.txt\"] md4:00112233445566778899aabbccddeeff "
                                            "i32:5000 s:\"\" s:\"\" i16:0"));
    send(opcode::ResultInfo, QStringLiteral("i32:201 i32:1 strs:[] md4:00112233445566778899aabbccddeeff "
                                            "i32:10 s:\"\" s:\"\" i16:0"));
    send(opcode::ResultInfo, QStringLiteral("i32:202 i32:1 strs:[\"other.txt\"] md4:00112233445566778899aabbccddeeff "
                                            "i32:10 s:\"\" s:\"\" i16:0"));
    // Announced in the reverse of the order they were described in, 201 before 200, so the listing
    // below can tell the two orders apart. 202 isn't announced for any client and must stay out.
    send(opcode::ClientFile, QStringLiteral("i32:5 s:\"dir\" i32:201"));
    send(opcode::ClientFile, QStringLiteral("i32:5 s:\"dir\" i32:200"));
    ASSERT_TRUE(waitUntil([&] { return program->clients().table().find(5)->browsed().size() == 2; }));

    auto* browsedsc = find<QLabel>("browsedsc");
    friends().selectRow(0);
    EXPECT_EQ(browsedsc->text(), QStringLiteral("  Listing files from alice"));
    ASSERT_EQ(files().count(), 2);  // in the order the descriptions came
    // 5000 / 1024 = 4.88 KB, while 10 stays in bytes. The file described with an empty list of
    // names shows as "unknown".
    EXPECT_EQ(files().rowTexts(0), (QStringList{"200", "notes.txt", "4.88 KB"}));
    EXPECT_EQ(files().rowTexts(1), (QStringList{"201", "unknown", "10 bytes"}));

    files().selectRow(0);
    // The second call adds to the selection, so the menu item has two files to fetch.
    files().selectRow(1);
    // Emits the signal that readies the menu's items for the selection, without opening the menu
    // on the screen.
    find<QMenu>("PopupMenu9")->aboutToShow();
    ASSERT_TRUE(find<QAction>("Download3")->isEnabled());
    find<QAction>("Download3")->trigger();
    const QList<fakecore::Packet> downloads = received(opcode::DownloadResult, 2);
    ASSERT_EQ(downloads.size(), 2);
    // 200 is 0xc8 and 201 is 0xc9, each as four bytes, lowest first, after two zero bytes.
    EXPECT_EQ(downloads[0].payload.toHex(' '), QByteArray("00 00 c8 00 00 00"));
    EXPECT_EQ(downloads[1].payload.toHex(' '), QByteArray("00 00 c9 00 00 00"));
    // The status text names the last file asked for, 201, which has no name.
    EXPECT_EQ(window->fullbarPanel(1)->text(), QStringLiteral("Downloading: unknown"));

    // The friends menu names the friend and sends its commands.
    find<QMenu>("PopupMenu8")->aboutToShow();
    EXPECT_EQ(find<QAction>("Sendmsg1")->text(), QStringLiteral("Send message to alice"));
    EXPECT_EQ(find<QAction>("browsefriend1")->text(), QStringLiteral("List files from alice"));
    EXPECT_EQ(find<QAction>("removefriend1")->text(), QStringLiteral("Remove alice from friends"));
    // These send commands and leave the rows alone: both friends can still be selected further
    // down, and alice's row goes when the core reports her state.
    find<QAction>("browsefriend1")->trigger();
    find<QAction>("removefriend1")->trigger();
    find<QAction>("Removeallfriends1")->trigger();
    EXPECT_EQ(received(opcode::BrowseFriend, 1).first().payload, int32Bytes(5));
    EXPECT_EQ(received(opcode::RemoveFriend, 1).first().payload, int32Bytes(5));
    EXPECT_TRUE(received(opcode::RemoveAllFriends, 1).first().payload.isEmpty());

    // "Send msg" opens an empty chat, once.
    find<QAction>("Sendmsg1")->trigger();
    find<QAction>("Sendmsg1")->trigger();
    EXPECT_EQ(chatTabs->count(), 1);
    EXPECT_EQ(chatTabs->tabText(0), QStringLiteral("alice"));

    // Takes row 0 out of the selection; otherwise alice would stay selected next to bob.
    friends().selectRow(0, false);
    friends().selectRow(1);
    EXPECT_EQ(browsedsc->text(), QStringLiteral("  No files found for user bob!"));
    EXPECT_EQ(files().count(), 0);
    friends().clearSelection();
    EXPECT_EQ(browsedsc->text(), QStringLiteral("  No friend selected!"));
    find<QMenu>("PopupMenu8")->aboutToShow();
    EXPECT_FALSE(find<QAction>("Sendmsg1")->isEnabled());
    EXPECT_EQ(find<QAction>("Sendmsg1")->text(), QStringLiteral("-- nothing selected --"));

    // The core drops the friend: its row goes.
    send(opcode::ClientState, QStringLiteral("i32:5 i8:7"));
    ASSERT_TRUE(waitUntil([&] { return friends().count() == 1; }));
    EXPECT_EQ(friends().caption(0), QStringLiteral("6"));
}

TEST_F(FriendsView, FindFriendSendsTheNameAndAlwaysEmptiesTheField) {
    auto* findfriend = find<QLineEdit>("findfriend");
    QTest::keyClicks(findfriend, QStringLiteral("   "));
    QTest::keyClick(findfriend, Qt::Key_Return);
    // The field is emptied for a blank name as well, though nothing is sent for it.
    EXPECT_TRUE(findfriend->text().isEmpty());
    QTest::keyClicks(findfriend, QStringLiteral("eve 2"));
    QTest::keyClick(findfriend, Qt::Key_Return);
    EXPECT_TRUE(findfriend->text().isEmpty());
    const QList<fakecore::Packet> sent = received(opcode::FindFriend, 1);
    ASSERT_EQ(sent.size(), 1);  // the blank name sent nothing
    EXPECT_EQ(sent.first().payload, WireWriter().string("eve 2").take());
    EXPECT_EQ(window->fullbarPanel(1)->text(), QStringLiteral("Searching for friend: eve 2"));
}

TEST_F(FriendsView, SourceListMenuMessagesAndBefriendsTheSelectedSource) {
    ReportList& users = program->lists().get("users");
    // The row is put straight into the list, with no client 12 reported by the core. Its caption,
    // "12", is the number the menu commands must send.
    users.addRow(QStringLiteral("12"), {QStringLiteral("dave"), QStringLiteral("Connected")});
    find<QMenu>("PopupMenu5")->aboutToShow();
    EXPECT_FALSE(find<QAction>("Sendmessagetouser1")->isEnabled());
    EXPECT_EQ(find<QAction>("Sendmessagetouser1")->text(), QStringLiteral("-- nothing selected --"));
    find<QAction>("AddtoFriends1")->trigger();  // nothing selected: nothing sent

    users.selectRow(0);
    find<QMenu>("PopupMenu5")->aboutToShow();
    EXPECT_EQ(find<QAction>("Sendmessagetouser1")->text(), QStringLiteral("Send message to dave"));
    find<QAction>("AddtoFriends1")->trigger();
    const QList<fakecore::Packet> added = received(opcode::AddToFriends, 1);
    // Exactly one packet, so the click made without a selection sent nothing.
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added.first().payload, int32Bytes(12));
    find<QAction>("Sendmessagetouser1")->trigger();
    // The chat opens from the user's side, with no message from the peer and no described client
    // behind it.
    EXPECT_NE(program->chats().table().find(12), nullptr);
    EXPECT_EQ(chatTabs->count(), 1);
}

TEST_F(FriendsView, PictureOfChatTabs) {
    client(21, "alice", 1);
    client(22, "bob", 1);
    message(21, "hi! are you still sharing the open movie collection?");
    message(22, "got the Debian image, thanks");
    message(21, "the 4k one is slow today");
    // Both conditions are needed: the second tab appears before alice's second message has been
    // handled.
    ASSERT_TRUE(waitUntil([&] { return chatTabs->count() == 2 && program->chats().table().find(21)->lines.size() == 2; }));
    ChatBox* box = panes()->box(21);
    QTest::keyClicks(box->input(), QStringLiteral("yes, all of it"));
    QTest::keyClick(box->input(), Qt::Key_Return);
    chatTabs->setCurrentIndex(0);
    const QImage picture = window->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(shotPath(QStringLiteral("friends_chat_tabs.png"))));
}

}  // namespace
