/*
 * Drives the main window's menus, search fields and buttons and checks what they send to a
 * simulated core. Tests that expect packets use the connected fixture, which drops the handshake
 * packets first, so what the core has received comes from the test's own actions. Sending crosses
 * a socket, so each test waits for the packets before comparing opcodes, payloads or whole frames.
 * Menu items are set up when a menu is about to show, so a test opens the menu before it checks
 * them.
 */
#include "foundation/report_list/report_list.h"
#include "servers/servers.h"
#include "shell_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QtEndian>

using namespace torvane;
using torvane::test::ConnectedShell;
using torvane::test::ShellTest;

namespace {

// Builds the four little-endian bytes of an id as they stand in a payload: 7 becomes 07 00 00 00.
QByteArray int32(qint32 v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// Returns null when no menu has that name.
QMenu* menuNamed(MainWindow& window, const char* name) { return window.findChild<QMenu*>(name); }

// Emits only the signal that precedes showing, so the items update without a popup on screen.
void open(QMenu* menu) { emit menu->aboutToShow(); }

}  // namespace

TEST_F(ConnectedShell, ServerMenuSendsOneCommandPerSelectedRowInListOrder) {
    ReportList& servers = program->servers().list();
    for (qint32 id : {7, 12, 30}) {
        server_info s;
        s.num = id;
        s.state = "4";
        program->servers().UpdateServer(s, false);
    }
    QMenu* menu = menuNamed(*window, "serverpopup");
    ASSERT_TRUE(menu);
    open(menu);
    for (const char* item : {"Connect1", "Disconnect1", "Remove1"})
        EXPECT_FALSE(menu->findChild<QAction*>(item)->isEnabled()) << item;

    // Selected in the opposite order to the list, and with row 1 left out, so the expected 7 then
    // 30 shows that commands follow list order and skip server 12.
    servers.selectRow(2);
    servers.selectRow(0);
    open(menu);
    const struct {
        const char* item;
        quint16 opcode;
    } cases[] = {{"Connect1", 21}, {"Disconnect1", 22}, {"Remove1", 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        // Drops the previous command's packets, so the wait below counts only this one's.
        core.clearReceived();
        QAction* a = menu->findChild<QAction*>(c.item);
        ASSERT_TRUE(a->isEnabled());
        a->trigger();
        ASSERT_TRUE(test::waitUntil([&] { return core.received().size() >= 2; }));
        const auto got = core.receivedWith(c.opcode);
        ASSERT_EQ(got.size(), 2);
        EXPECT_EQ(got[0].payload, int32(7));
        EXPECT_EQ(got[1].payload, int32(30));
    }
    core.clearReceived();
    menu->findChild<QAction*>("Connectmoreservers1")->trigger();
    menu->findChild<QAction*>("Removeoldservers1")->trigger();
    ASSERT_TRUE(test::waitUntil([&] { return core.received().size() >= 2; }));
    // Each frame is a four-byte little-endian length, then a two-byte opcode. The length counts
    // the opcode, so a command without payload has length 2.
    EXPECT_EQ(core.receivedBytes(), test::hex("02 00 00 00 01 00  02 00 00 00 02 00"));
}

TEST_F(ConnectedShell, FindFriendSendsTheTypedNameAndBlanksSendNothing) {
    auto* edit = window->findChild<QLineEdit*>("findfriend");
    ASSERT_TRUE(edit);
    edit->setText("   ");
    emit edit->returnPressed();
    EXPECT_EQ(edit->text(), "");
    edit->setText(" bob ");
    emit edit->returnPressed();
    EXPECT_EQ(edit->text(), "");
    ASSERT_TRUE(test::waitUntil([&] { return !core.received().isEmpty(); }));
    // Packets arrive in the order sent, so anything sent for the blank name would already be here
    // ahead of this one.
    ASSERT_EQ(core.received().size(), 1);
    EXPECT_EQ(core.received()[0].opcode, 18);
    // The spaces around the name are kept: the two-byte length is 5, not 3.
    EXPECT_EQ(core.received()[0].payload, test::hex("05 00") + " bob ");
    EXPECT_EQ(program->shell().statusText(), "Searching for friend:  bob ");
}

TEST_F(ConnectedShell, FriendMenuFollowsTheSelection) {
    ReportList& friends = program->lists().get("friendsuserlist");
    // The key 41 is the id sent to the core, seen below as 29 00 00 00.
    friends.addRow("41", {"alice"});
    QMenu* menu = menuNamed(*window, "PopupMenu8");
    QAction* send = menu->findChild<QAction*>("Sendmsg1");
    QAction* browse = menu->findChild<QAction*>("browsefriend1");
    QAction* remove = menu->findChild<QAction*>("removefriend1");
    open(menu);
    EXPECT_FALSE(send->isEnabled());
    // With no selection the send item stays visible as a disabled notice, while the other two are
    // hidden.
    EXPECT_EQ(send->text(), "-- nothing selected --");
    EXPECT_FALSE(browse->isVisible());
    EXPECT_FALSE(remove->isVisible());

    friends.selectRow(0);
    open(menu);
    EXPECT_TRUE(send->isEnabled());
    EXPECT_EQ(send->text(), "Send message to alice");
    EXPECT_EQ(browse->text(), "List files from alice");
    EXPECT_EQ(remove->text(), "Remove alice from friends");
    browse->trigger();
    remove->trigger();
    menu->findChild<QAction*>("Removeallfriends1")->trigger();
    ASSERT_TRUE(test::waitUntil([&] { return core.received().size() >= 3; }));
    // The first two frames have length 6, two bytes of opcode and four of id; removing all friends
    // carries no id and has length 2.
    EXPECT_EQ(core.receivedBytes(), test::hex("06 00 00 00 21 00 29 00 00 00  06 00 00 00 10 00 29 00 00 00  02 00 00 00 11 00"));
}

TEST_F(ShellTest, SearchOptionsToggleAndSizeFieldsTakeDigitsOnly) {
    auto* label = window->findChild<QLabel*>("optionslbl");
    QWidget* more = window->findChild<QWidget*>("moreoptions");
    ASSERT_TRUE(label && more);
    EXPECT_TRUE(label->text().contains("Options &gt;&gt;"));
    // isVisibleTo tells whether the panel would show if its parent did, so the check doesn't need
    // the window on screen.
    EXPECT_FALSE(more->isVisibleTo(more->parentWidget()));
    // Stands for a click on the label's link.
    emit label->linkActivated("#");
    EXPECT_TRUE(more->isVisibleTo(more->parentWidget()));
    EXPECT_TRUE(label->text().contains("Options &lt;&lt;"));
    emit label->linkActivated("#");
    EXPECT_FALSE(more->isVisibleTo(more->parentWidget()));

    auto* media = window->findChild<QComboBox*>("searchmedia");
    QStringList items;
    for (int i = 0; i < media->count(); ++i) items << media->itemText(i);
    EXPECT_EQ(items, QStringList({"All", "Audio", "Video", "Program", "Image", "Documentation", "Collection"}));
    EXPECT_EQ(media->currentText(), "All");
    for (const char* multi : {"searchminsizemulti", "searchmaxsizemulti"})
        EXPECT_EQ(window->findChild<QComboBox*>(multi)->currentText(), "mb");
    for (const char* field : {"searchminsize", "searchmaxsize"}) {
        auto* edit = window->findChild<QLineEdit*>(field);
        QString text = "12a3";
        int pos = 0;
        // The validator is asked directly because setText does not apply it. Any result short of
        // Acceptable passes, be it Invalid or Intermediate.
        EXPECT_NE(edit->validator()->validate(text, pos), QValidator::Acceptable) << field;
        text = "123";
        EXPECT_EQ(edit->validator()->validate(text, pos), QValidator::Acceptable) << field;
    }
    EXPECT_FALSE(window->findChild<QWidget*>("searchpan")->isVisibleTo(window.get()));
}

TEST_F(ConnectedShell, ExtendSendsExtendSearch) {
    window->findChild<QToolButton*>("SpeedButton2")->click();
    ASSERT_TRUE(test::waitUntil([&] { return !core.received().isEmpty(); }));
    // Opcode 4 alone, without a payload.
    EXPECT_EQ(core.receivedBytes(), test::hex("02 00 00 00 04 00"));
}
