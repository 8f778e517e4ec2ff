// The start-up decision, the message on the link port, and a listener and forwarders
// talking over loopback.

#include "links/link_forwarder.h"
#include "links/link_listener.h"
#include "links/link_message.h"
#include "links/link_test_support.h"
#include "links/startup_decision.h"
#include "support/test_support.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <memory>
#include <vector>

using namespace torvane;
using test::hex;

// Checks how a second start of the program hands its link to the copy already running. Tables
// first cover the start-up decision and the byte form of a message. The later tests put a real
// LinkListener on a free loopback port, usually inside a ListenerRig that records what
// linkReceived reports. Links then reach it through a LinkForwarder or through bare sockets that
// misbehave on purpose. Those tests wait for conditions within a time limit and also look at
// openConnections, since a connection left open would be a failure too.
TEST(StartupDecision, Table) {
    struct Case {
        bool listening;
        QByteArray argument;
        StartupOutcome outcome;
        std::optional<LinkKind> kind;
    };
    const Case cases[] = {
        {true, "", StartupOutcome::NormalStart, {}},
        {true, "ed2k://|file|a|1|h|", StartupOutcome::FirstStartWithLink, {}},
        {true, "/tmp/some file", StartupOutcome::FirstStartWithLink, {}},
        {false, "ed2k://|file|a|1|h|", StartupOutcome::ForwardLink, Ed2kFileLink},
        {false, "ED2K://|SERVER|1.2.3.4|4661|", StartupOutcome::ForwardLink, Ed2kServerLink},
        {false, "fha://|boot|h|4662|", StartupOutcome::ForwardLink, FhaBootLink},
        {false, "ed2k://%7Cfile%7Ca%7C1%7Ch%7C", StartupOutcome::ForwardLink, Ed2kFileLink},
        {false, "/tmp/some file", StartupOutcome::EndSilently, {}},
        {false, "ed2k://|file", StartupOutcome::EndSilently, {}},
        {false, "", StartupOutcome::AskForSecondCopy, {}},
    };
    for (const Case& c : cases) {
        const StartupDecision d = DecideStartup(c.listening, c.argument);
        EXPECT_EQ(d.outcome, c.outcome) << c.listening << " " << c.argument.constData();
        EXPECT_EQ(d.kind, c.kind) << c.listening << " " << c.argument.constData();
    }
}

TEST(LinkMessage, BytesBothWays) {
    struct Case {
        qint32 kind;
        QByteArray link;
        QByteArray bytes;
    };
    // A message is the kind as four bytes, lowest byte first, then the link's raw bytes with no
    // length or end mark. So 0x01020304 becomes 04 03 02 01. Kinds without a meaning, negative
    // ones included, pass through unchanged.
    const Case cases[] = {
        {2, "ed2k://|SERVER|x", hex("02 00 00 00") + "ed2k://|SERVER|x"},
        {3, "fha://|boot|h|1|", hex("03 00 00 00") + "fha://|boot|h|1|"},
        {1, "", hex("01 00 00 00")},
        {7, "x", hex("07 00 00 00 78")},
        {-1, "", hex("ff ff ff ff")},
        {0x01020304, "\xe9", hex("04 03 02 01 e9")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeLinkMessage(c.kind, c.link), c.bytes);
        const auto decoded = DecodeLinkMessage(c.bytes);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->kind, c.kind);
        EXPECT_EQ(decoded->link, c.link);
    }
    // Three bytes cannot hold the kind, so there is no message.
    EXPECT_EQ(DecodeLinkMessage(hex("01 00 00")), std::nullopt);
    // The limit covers the whole message, four kind bytes included. A link of MaxLinkMessageBytes
    // - 4 just fits; one byte more, as in the next check, is refused.
    EXPECT_EQ(DecodeLinkMessage(hex("01 00 00 00") + QByteArray(MaxLinkMessageBytes - 4, 'x'))->link.size(),
              MaxLinkMessageBytes - 4);
    EXPECT_EQ(DecodeLinkMessage(hex("01 00 00 00") + QByteArray(MaxLinkMessageBytes - 3, 'x')), std::nullopt);
}

namespace {

struct Received {
    qint32 kind;
    QByteArray link;
    // Lets the tests compare whole vectors, which checks the order and the number of messages as
    // well as their content.
    bool operator==(const Received&) const = default;
};

struct ListenerRig {
    LinkListener listener;
    std::vector<Received> received;
    explicit ListenerRig(LinkListener::Limits limits = {}) : listener(limits) {
        QObject::connect(&listener, &LinkListener::linkReceived,
                         [this](qint32 kind, const QByteArray& link) { received.push_back({kind, link}); });
        // Port 0 lets the system pick a free port; tests read the real one from listener.port().
        // The signal is connected before this, so no early link is missed.
        EXPECT_TRUE(listener.listen(0));
    }
};

// Forwards and waits; std::nullopt when no outcome came within the bound.
std::optional<bool> Forward(quint16 port, qint32 kind, const QByteArray& link, int limitMs) {
    LinkForwarder forwarder(port, limitMs);
    std::optional<bool> outcome;
    // Connected before send, so that an outcome reported straight away is not lost.
    QObject::connect(&forwarder, &LinkForwarder::finished, [&](bool delivered) { outcome = delivered; });
    forwarder.send(kind, link);
    // Waits five seconds longer than the forwarder's own limit. A forwarder that gives up in time
    // therefore yields false, and std::nullopt is left for one that never reports.
    test::waitUntil([&] { return outcome.has_value(); }, limitMs + 5000);
    return outcome;
}

}  // namespace

TEST(LinkForwarding, ForwarderDeliversToListener) {
    ListenerRig rig;
    // The \xe9 bytes are not valid UTF-8 here, so the link arrives intact only if it is carried as
    // bytes and never converted to text on the way.
    const QByteArray link = "ed2k://|file|\xe9t\xe9 A.avi|100|0123456789ABCDEF0123456789ABCDEF|";
    EXPECT_EQ(Forward(rig.listener.port(), Ed2kFileLink, link, 2000), true);
    EXPECT_EQ(Forward(rig.listener.port(), 7, "", 2000), true);
    const QByteArray large(MaxLinkMessageBytes - 4, 'x');
    EXPECT_EQ(Forward(rig.listener.port(), Ed2kServerLink, large, 2000), true);
    // The form the program entry uses, with an event loop of its own.
    EXPECT_TRUE(ForwardLink(FhaBootLink, "fha://|boot|h|1|", rig.listener.port()));
    // Each forward finished before the next began, so the order of arrival is fixed and can be
    // compared.
    EXPECT_EQ(rig.received, (std::vector<Received>{
                                {Ed2kFileLink, link}, {7, ""}, {Ed2kServerLink, large}, {FhaBootLink, "fha://|boot|h|1|"}}));
    EXPECT_EQ(rig.listener.openConnections(), 0);
}

TEST(LinkForwarding, ForwarderFailsWhenNothingTakesTheLink) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    // Listening and then closing gives a port number that was free a moment ago, so a connection
    // to it should be refused.
    const quint16 nothing = closed.serverPort();
    closed.close();
    test::DeafPort deaf;  // connections are accepted by the kernel and never read

    EXPECT_EQ(Forward(nothing, Ed2kFileLink, "ed2k://|file|a|1|h|", 2000), false);
    // The connection succeeds but nobody reads or closes it. Being connected must not count as
    // delivered; the forwarder has to give up at its 300 ms limit.
    EXPECT_EQ(Forward(deaf.port(), Ed2kFileLink, "ed2k://|file|a|1|h|", 300), false);
    // With the kind in front, this message is four bytes over the largest size that
    // DecodeLinkMessage accepts.
    EXPECT_EQ(Forward(deaf.port(), Ed2kFileLink, QByteArray(MaxLinkMessageBytes, 'x'), 300), false);
    EXPECT_FALSE(ForwardLink(Ed2kFileLink, "ed2k://|file|a|1|h|", nothing, 2000));
}

TEST(LinkForwarding, SecondListenerOnTheSamePortFails) {
    ListenerRig first;
    LinkListener second;
    // The start-up decision rests on this: only one copy at a time can hold the port.
    EXPECT_FALSE(second.listen(first.listener.port()));
    EXPECT_FALSE(second.isListening());
}

TEST(LinkListener, GarbageOversizedIdleAndUnclosedSenders) {
    LinkListener::Limits limits;
    // Short limits, because two of the cases never shut their side and end only when the listener
    // loses patience.
    limits.idleMs = 200;
    limits.quietMs = 50;
    ListenerRig rig(limits);
    struct Case {
        const char* name;
        QByteArray bytes;
        bool shut;  // whether the sender shuts its side after writing
        std::vector<Received> received;
    };
    // Fewer than four bytes or more than the maximum deliver nothing, while a kind alone delivers
    // an empty link. A complete message is taken even if its sender never closes.
    const Case cases[] = {
        {"nothing at all", "", false, {}},
        {"closed at once", "", true, {}},
        {"three bytes", hex("01 00 00"), true, {}},
        {"kind alone", hex("01 00 00 00"), true, {{1, ""}}},
        {"unknown kind", hex("07 00 00 00") + "x", true, {{7, "x"}}},
        {"never closes", hex("02 00 00 00") + "ed2k://|server|a", false, {{2, "ed2k://|server|a"}}},
        {"oversized", hex("01 00 00 00") + QByteArray(MaxLinkMessageBytes, 'x'), true, {}},
    };
    for (const Case& c : cases) {
        // The cases share one rig, so links from the case before must go first.
        rig.received.clear();
        QTcpSocket sender;
        bool closed = false;
        QObject::connect(&sender, &QTcpSocket::disconnected, [&] { closed = true; });
        sender.connectToHost(QHostAddress::LocalHost, rig.listener.port());
        ASSERT_TRUE(sender.waitForConnected(2000)) << c.name;
        sender.write(c.bytes);
        if (c.shut) {
            // The shutdown below acts on the descriptor behind Qt's back. Bytes still in Qt's
            // buffer at that point could no longer be sent.
            ASSERT_TRUE(test::waitUntil([&] { return sender.bytesToWrite() == 0; }, 2000)) << c.name;
            ::shutdown(int(sender.socketDescriptor()), SHUT_WR);
        }
        // Every connection ends with the listener closing it.
        EXPECT_TRUE(test::waitUntil([&] { return closed && rig.listener.openConnections() == 0; }, 5000)) << c.name;
        EXPECT_EQ(rig.received, c.received) << c.name;
    }
}

TEST(LinkListener, ThousandConnectionsAtOnce) {
    ListenerRig rig;
    constexpr int count = 1000;
    std::vector<std::unique_ptr<QTcpSocket>> senders;
    int closedByListener = 0;
    for (int i = 0; i < count; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        QTcpSocket* s = socket.get();
        // The lambda takes s and i by value because it runs after this pass of the loop has ended.
        // The pointer stays good when the unique_ptr moves into the vector, as the socket itself
        // does not move.
        QObject::connect(s, &QTcpSocket::connected, [s, i] {
            s->write(EncodeLinkMessage(Ed2kFileLink, "ed2k://|file|" + QByteArray::number(i) + "|1|h|"));
            // No shut: the listener takes the message when the sender falls quiet.
        });
        QObject::connect(s, &QTcpSocket::disconnected, [&closedByListener] { ++closedByListener; });
        s->connectToHost(QHostAddress::LocalHost, rig.listener.port());
        senders.push_back(std::move(socket));
    }
    ASSERT_TRUE(test::waitUntil([&] { return int(rig.received.size()) == count && closedByListener == count; }, 60000))
        << rig.received.size() << " received, " << closedByListener << " closed";
    EXPECT_EQ(rig.listener.openConnections(), 0);
    std::vector<bool> seen(count, false);
    for (const Received& r : rig.received) {
        const int i = r.link.split('|').at(2).toInt();
        // A thousand links with no number twice means that none was lost.
        EXPECT_FALSE(seen[i]);
        seen[i] = true;
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), count);
}

TEST(LinkListener, OnlyTheLoopbackAddressItselfMayHandALink) {
    ListenerRig rig;
    QTcpSocket sender;
    bool closed = false;
    QObject::connect(&sender, &QTcpSocket::disconnected, [&] { closed = true; });
    ASSERT_TRUE(sender.bind(QHostAddress("127.0.0.2")));  // another loopback address
    sender.connectToHost(QHostAddress::LocalHost, rig.listener.port());
    ASSERT_TRUE(sender.waitForConnected(2000));
    sender.write(EncodeLinkMessage(Ed2kFileLink, "ed2k://|file|a|1|h|"));
    EXPECT_TRUE(test::waitUntil([&] { return closed; }, 5000));
    EXPECT_TRUE(rig.received.empty());
    EXPECT_EQ(rig.listener.openConnections(), 0);
}

TEST(LinkListener, ConnectionsBeyondTheCapAreClosedAtOnce) {
    LinkListener::Limits limits;
    limits.maxConnections = 2;
    // Far longer than the waits below, so the one expected close can only come from the cap and
    // not from idleness.
    limits.idleMs = 60000;
    ListenerRig rig(limits);
    std::vector<std::unique_ptr<QTcpSocket>> senders;
    int closed = 0;
    for (int i = 0; i < 3; ++i) {
        senders.push_back(std::make_unique<QTcpSocket>());
        QObject::connect(senders.back().get(), &QTcpSocket::disconnected, [&closed] { ++closed; });
        senders.back()->connectToHost(QHostAddress::LocalHost, rig.listener.port());
    }
    // Which of the three is turned away is not assumed; the loop below finds the open ones by
    // their state.
    EXPECT_TRUE(test::waitUntil([&] { return closed == 1 && rig.listener.openConnections() == 2; }, 5000));
    // The two held ones still deliver.
    for (auto& s : senders)
        if (s->state() == QAbstractSocket::ConnectedState) {
            s->write(EncodeLinkMessage(Ed2kFileLink, "ed2k://|file|a|1|h|"));
            // Pushes the message out of Qt's buffer before the sending side is shut directly on
            // the descriptor.
            s->flush();
            ::shutdown(int(s->socketDescriptor()), SHUT_WR);
        }
    EXPECT_TRUE(test::waitUntil([&] { return rig.received.size() == 2 && rig.listener.openConnections() == 0; }, 5000));
}
