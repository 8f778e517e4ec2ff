// Chats: the line formats, opening by message, sending, and chats after the connection ends.

#include "chat/chat_texts.h"
#include "chat/chats.h"
#include "fakecore/scenario.h"
#include "foundation/clock.h"
#include "foundation/locale_pin.h"
#include "foundation/wire/wire_codec.h"
#include "protocol/commands.h"
#include "protocol/dispatcher.h"
#include "support/recording_sender.h"
#include "support/test_support.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace torvane;
using test::hex;

namespace {

// Builds the body of one message from a client: the opcode as int16, then the client number and
// the text, both made from fakecore's field notation. When the notation does not parse, the check
// is recorded as failed and the body carries the opcode alone, so the empty optional is not
// dereferenced.
QByteArray messageFromClient(qint32 client, const QString& text) {
    const std::optional<QByteArray> payload =
        fakecore::parseFields(QStringLiteral("i32:%1 s:\"%2\"").arg(client).arg(text));
    EXPECT_TRUE(payload.has_value());
    return WireWriter().int16(opcode::MessageFromClient).raw(payload.value_or(QByteArray())).take();
}

// 2026-03-04 05:06:07 on the program's scale.
const qint64 kMoment = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC).toSecsSinceEpoch();

// Chats on a recording sender and a clock set by hand. The fields stand in the order they need
// each other, because members are initialised as declared: sender before commands, and everything
// the sources read before chats.
struct Rig {
    test::FrameRecorder sender;
    Commands commands{sender};
    ManualClock clock;
    QHash<qint32, QByteArray> clients{{5, "bob"}};
    bool stamps = false;
    QString own = QStringLiteral("me");
    // The sources read clients, stamps and own at the time they are called, so a test can change
    // these on a finished Rig.
    Chats chats{commands, clock,
                ChatSources{[this](qint32 c) -> std::optional<QByteArray> {
                                // nullopt stands for a client that is not known, as opposed to a
                                // known client with an empty name.
                                if (!clients.contains(c)) return std::nullopt;
                                return clients.value(c);
                            },
                            [this] { return stamps; }, [this] { return own; }}};
    Dispatcher dispatcher;
    Rig() {
        clock.set(kMoment);
        chats.addDecoders(dispatcher);
    }
};

}  // namespace

TEST(ChatLines, ReceivedAndSentLinesWithAndWithoutTheMoment) {
    enum Who { Peer, User };
    struct Case {
        const char* name;
        QLocale locale;
        bool stamps;
        Who who;
        QByteArray peer;  // the known client's name; empty: not a known client
        QString text;
        QString line;
    };
    const QLocale us = test::dotLocale(), de = test::commaLocale(), c = QLocale::c();
    const Case cases[] = {
        {"received", us, false, Peer, "bob", "hello", "[bob] hello"},
        {"received, stamped, German", de, true, Peer, "bob", "hallo", "04.03.26 05:06:07 [bob] hallo"},
        {"received, stamped, C", c, true, Peer, "bob", "hi", "4 Mar 2026 05:06:07 [bob] hi"},
        {"sent", us, false, User, "bob", "  hi there ", "[me]   hi there "},
        {"sent, stamped", de, true, User, "bob", "ok", "04.03.26 05:06:07 [me] ok"},
        {"peer not known", us, false, Peer, "", "who?", "[] who?"},
        {"line breaks in the name", us, false, Peer, "ev\nil\r", "x", "[ev il ] x"},
        {"line breaks and tabs in the message", us, false, Peer, "bob", "a\r\nb\tc", "[bob] a  b c"},
        {"text turned around", us, false, Peer, "\u202emoc.exe", "x", "[ moc.exe] x"},
        {"markup stays text", us, false, Peer, "<b>bob</b>", "<i>&amp;</i>", "[<b>bob</b>] <i>&amp;</i>"},
        {"name as UTF-8", us, false, Peer, "J\xc3\xb6rg", "x", "[J\u00f6rg] x"},
        {"name not UTF-8 shows as Latin-1", us, false, Peer, "J\xf6rg", "x", "[J\u00f6rg] x"},
    };
    for (const auto& k : cases) {
        // Pinned before the Rig exists and until the end of the round, because the stamp follows
        // the locale: the same moment reads "04.03.26 05:06:07" in German and "4 Mar 2026
        // 05:06:07" in C.
        test::LocalePin pin(k.locale);
        Rig rig;
        rig.stamps = k.stamps;
        if (k.peer.isEmpty()) rig.clients.clear();
        else rig.clients[5] = k.peer;
        if (k.who == Peer) {
            rig.chats.OpenChat(5, k.text.toUtf8());
        } else {
            // Sending needs an open chat, so it is opened without a text first; a received message
            // opens the chat by itself.
            rig.chats.OpenChat(5);
            ASSERT_TRUE(rig.chats.send(5, k.text)) << k.name;
        }
        ASSERT_EQ(rig.chats.table().count(), 1) << k.name;
        // Exactly one line: opening without a text adds none, and the "\r\n" inside a message
        // turns into two spaces instead of starting a second line.
        ASSERT_EQ(rig.chats.table().at(0).lines.size(), 1) << k.name;
        EXPECT_EQ(rig.chats.table().at(0).lines.first(), k.line) << k.name;
    }
}

TEST(Chats, AMessageOpensOneChatAndASecondAddsALine) {
    Rig rig;
    QList<qint32> opened;
    QObject::connect(&rig.chats, &Chats::chatOpened, [&](qint32 c) { opened.append(c); });
    const QByteArray first = messageFromClient(5, "hi");
    // Each shorter beginning of the message, from no bytes at all up to all but the last one, must
    // leave the table empty.
    for (qsizetype n = 0; n < first.size(); ++n) rig.dispatcher.dispatch(first.first(n));
    EXPECT_EQ(rig.chats.table().count(), 0);

    rig.dispatcher.dispatch(first);
    rig.dispatcher.dispatch(messageFromClient(5, "again"));
    rig.dispatcher.dispatch(messageFromClient(9, "stranger"));
    // The second message from client 5 signals nothing, as its chat is already open. Client 9 has
    // no entry in clients and still gets a chat, with an empty name.
    EXPECT_EQ(opened, (QList<qint32>{5, 9}));
    ASSERT_EQ(rig.chats.table().count(), 2);
    const ChatMessages& bob = rig.chats.table().at(0);
    EXPECT_EQ(bob.lines, (QList<QString>{"[bob] hi", "[bob] again"}));
    EXPECT_EQ(ChatWindowCaption(bob), QStringLiteral("Message - [bob]"));
    EXPECT_EQ(ChatTabCaption(bob), QStringLiteral("bob"));
    const ChatMessages& stranger = rig.chats.table().at(1);
    EXPECT_EQ(ChatWindowCaption(stranger), QStringLiteral("Torvane - Message "));
    EXPECT_EQ(stranger.lines, (QList<QString>{"[] stranger"}));

    // Opening from the friends list adds nothing to an open chat; an empty message neither.
    rig.chats.OpenChat(5);
    rig.chats.OpenChat(5, QByteArray());
    EXPECT_EQ(rig.chats.table().count(), 2);
    EXPECT_EQ(rig.chats.table().at(0).lines.size(), 2);

    // A closed chat opens afresh with the next message.
    rig.chats.CloseChat(5);
    rig.dispatcher.dispatch(messageFromClient(5, "back"));
    EXPECT_EQ(opened, (QList<qint32>{5, 9, 5}));
    // Only the new line is there: closing dropped the two earlier ones together with the chat.
    EXPECT_EQ(rig.chats.table().find(5)->lines, (QList<QString>{"[bob] back"}));
}

TEST(Chats, SendingGoesOutOnlyWhileTheChatsConnectionLasts) {
    Rig rig;
    rig.chats.OpenChat(5);
    // Blank text and a client without an open chat are both refused before anything reaches the
    // wire.
    EXPECT_FALSE(rig.chats.send(5, QStringLiteral("  \t ")));
    EXPECT_FALSE(rig.chats.send(6, QStringLiteral("no chat")));
    EXPECT_TRUE(rig.sender.wire.isEmpty());

    EXPECT_TRUE(rig.chats.send(5, QStringLiteral("hi")));
    // The int32 in front counts the bytes after it: opcode 2 + client 4 + text length 2 + "hi" 2 =
    // 10, which is 0a.
    EXPECT_EQ(rig.sender.wire.toHex(' '), (hex("0a 00 00 00 2b 00 05 00 00 00 02 00") + "hi").toHex(' '));

    QList<qint32> gone;
    QObject::connect(&rig.chats, &Chats::chatDisconnected, [&](qint32 c) { gone.append(c); });
    rig.chats.disconnected();
    // Emptied so that the check below sees only what the refused send might write.
    rig.sender.wire.clear();
    EXPECT_FALSE(rig.chats.send(5, QStringLiteral("anyone?")));
    EXPECT_TRUE(rig.sender.wire.isEmpty());
    EXPECT_EQ(gone, (QList<qint32>{5}));
    // The chat outlives its connection with its lines readable; it is only marked, and the refused
    // text is not added to it.
    ASSERT_NE(rig.chats.table().find(5), nullptr);
    EXPECT_TRUE(rig.chats.table().find(5)->coreDisconnected);
    EXPECT_EQ(rig.chats.table().find(5)->lines, (QList<QString>{"[me] hi"}));

    // The next connection starts without the old chats.
    QList<qint32> closed;
    // Connected before the call, since the old chat is closed during connected() and its signal
    // would be missed afterwards.
    QObject::connect(&rig.chats, &Chats::chatClosed, [&](qint32 c) { closed.append(c); });
    rig.chats.connected();
    EXPECT_EQ(closed, (QList<qint32>{5}));
    EXPECT_EQ(rig.chats.table().count(), 0);
}
