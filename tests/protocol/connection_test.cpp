// The core link against the simulated core: handshake, first packet, broken streams,
// pacing, reconnect and the commands on the wire.

#include "link_fixture.h"
#include "settings/settings.h"

#include "foundation/wire/wire_codec.h"
#include "protocol/commands.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMap>
#include <QTimer>

using namespace torvane;
using test::hex;
using test::waitUntil;

namespace {
using LinkTest = test::LinkTest;
}

// Runs one connection per core version. The version in use is the lower of the core's and 11, and
// a core below 10 is refused; the console still prints the version the core named, so version 41
// is shown as 41 but used as 11.
TEST_F(LinkTest, HandshakeAnswersEachCoreVersion) {
    struct Case {
        const char* what;
        QByteArray greeting;
        int version;     // as printed
        int inUse;       // 0: refused
        bool warnOld;
    };
    // The last greeting is longer: its 14 bytes are the opcode and three int32 values, of which
    // the first, 29 hex, is the version 41.
    const Case cases[] = {
        {"version 9", fakecore::coreProtocolShort(9), 9, 0, false},
        {"version 10", fakecore::coreProtocolShort(10), 10, 10, true},
        {"version 11", fakecore::coreProtocolShort(11), 11, 11, false},
        {"version 12", fakecore::coreProtocolShort(12), 12, 11, false},
        {"current core, 14 bytes", hex("0e 00 00 00 00 00 29 00 00 00 3b 00 00 00 44 00 00 00"), 41, 11, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The console and the received bytes outlive a connection, so both are emptied for the
        // exact comparisons below.
        console().clear();
        core.clearReceived();
        core.setGreetingRaw(c.greeting);
        link().connectToCore();
        const QString supports = QString("MLDonkey core supports GUI Protocol Version: %1").arg(c.version);
        if (c.inUse == 0) {
            ASSERT_TRUE(waitDisconnected());
            EXPECT_EQ(console().lines(),
                      (QStringList{"Connected with core.", "Disconnected from core.",
                                   "ERROR! MLDonkey uses a old Version of the GUI Protocol. Please Update MLDonkey core.",
                                   "Torvane is for MLDonkey 2.00 and must use the GUI Protocol (not Telnet)"}));
            EXPECT_EQ(program->shell().statusText(), "Error while connecting to core!");
            EXPECT_TRUE(program->settings().get(S::enableconsole));
            EXPECT_TRUE(core.receivedBytes().isEmpty()) << "nothing is sent to a refused core";
            // The refusal has switched this setting on; it is put back so that the next case
            // starts like the first.
            program->settings().set(S::enableconsole, false);
            continue;
        }
        // The answer is two packets, the version and the password; comparing after the first would
        // be too early.
        ASSERT_TRUE(waitUntil([&] { return core.received().size() >= 2; }));
        // The password packet has length 10: opcode 2, count 2 and the six letters of the test
        // password.
        const QByteArray expected = FramePacket(0, EncodeInt(4, c.inUse)) + hex("0a 00 00 00 05 00 06 00") + "secret";
        EXPECT_EQ(core.receivedBytes().toHex(' '), expected.toHex(' '));
        QStringList lines{"Connected with core.", supports};
        if (c.warnOld) lines << "Torvane support GUI Protocol Version 11, but core don't support it.! You should Upgrade!";
        lines << QString("Torvane using GUI Protocol Version: %1").arg(c.inUse);
        EXPECT_EQ(console().lines(), lines);
        EXPECT_EQ(link().protocolInUse(), c.inUse);
        EXPECT_EQ(program->shell().statusText(), "Connected successfully to core.");
        EXPECT_TRUE(program->shell().viewsEnabled());
        // The next case needs a new connection, because the greeting is played when the core is
        // connected to.
        link().disconnectFromCore();
    }
}

TEST_F(LinkTest, WithoutPasswordAnEmptyOneIsSentAndTheFieldIsEmptied) {
    program->settings().set(S::usepw, false);
    EXPECT_EQ(program->settings().get(S::pass), QString()) << "unticking empties the field at once";
    // The field is filled again on purpose: an empty password must go out because usepw is off,
    // not because the field happens to be empty.
    program->settings().set(S::pass, "typed later");
    ASSERT_TRUE(handshake());
    // The first ten bytes are the version answer: length 4, opcode 2 and the int32 version.
    EXPECT_EQ(core.receivedBytes().mid(10).toHex(' '), hex("04 00 00 00 05 00 00 00").toHex(' '));
}

TEST_F(LinkTest, BadPasswordIsShownEvenWhenTheCoreHangsUpAtOnce) {
    // The core sends opcode 47 and hangs up straight after it, so the packet and the end of the
    // connection can reach the program together.
    core.playScenario("wait-for 5\nsend 47\nclose\n");
    ASSERT_TRUE(handshake());
    ASSERT_TRUE(waitDisconnected());
    EXPECT_EQ(count("Can't connect to core! You use a bad Password!"), 1);
    EXPECT_EQ(prompter.messages, QStringList{"Can't connect to core!\rYou use a bad Password!"});
    // The packet must be dispatched before the loss is handled, or the reason for the hang-up
    // would be lost or come too late.
    const auto lines = console().lines();
    EXPECT_LT(lines.indexOf("Can't connect to core! You use a bad Password!"), lines.lastIndexOf("Disconnected from core."));
}

TEST_F(LinkTest, BadPasswordLeavesTheConnectionOpen) {
    ASSERT_TRUE(handshake());
    // The same opcode without the hang-up: the program shows the message but does not close the
    // connection itself.
    core.send(47);
    ASSERT_TRUE(waitUntil([&] { return !prompter.messages.isEmpty(); }));
    EXPECT_TRUE(link().isConnected());
    EXPECT_EQ(count("Disconnected from core."), 0);
}

TEST_F(LinkTest, ABannerInsteadOfAPacketClosesWithTheTwoLines) {
    const QByteArray banners[] = {"Welcome to MLDonkey 3.1.7\nWelcome on mldonkey command-line\n",
                                  "HTTP/1.1 404 Not Found\r\nServer: x\r\n\r\n"};
    for (const QByteArray& banner : banners) {
        SCOPED_TRACE(banner.constData());
        console().clear();
        // Switched off before each banner, so that finding it on afterwards proves this banner did
        // it.
        program->settings().set(S::enableconsole, false);
        core.setGreetingRaw(banner);
        link().connectToCore();
        ASSERT_TRUE(waitUntil([&] { return count("ERROR! Got bad GUI Protocol Packet!") == 1; }));
        // The disconnect is handled first and the explanation printed after it, so the two lines
        // end up last on the console.
        EXPECT_EQ(console().lines(),
                  (QStringList{"Connected with core.", "Disconnected from core.", "ERROR! Got bad GUI Protocol Packet!",
                               "Torvane is for MLDonkey 2.00 and must use the GUI Protocol (not Telnet)"}));
        EXPECT_FALSE(link().isConnected());
        EXPECT_TRUE(program->settings().get(S::enableconsole));
        EXPECT_TRUE(link().reconnectArmed());
    }
}

// The packet has 4 + 2 + 5 = 11 bytes and is cut at each place from 1 to 10, which covers cuts
// inside the length, after it, inside the opcode and inside the payload.
TEST_F(LinkTest, PacketSplitAnywhereIsDispatchedOnce) {
    QList<QByteArray> bodies;
    program->dispatcher().add(200, [&](QByteArrayView body) { bodies.append(body.toByteArray()); });
    ASSERT_TRUE(handshake());
    const QByteArray packet = FramePacket(200, hex("01 02 03 04 05"));
    for (qsizetype cut = 1; cut < packet.size(); ++cut) {
        bodies.clear();
        const qint32 before = link().receiver().receivedBytes();
        core.sendRaw(packet.left(cut));
        // Waiting for exactly the first piece makes sure it was read on its own; sent back to
        // back, the two pieces could arrive in a single read and test nothing.
        ASSERT_TRUE(waitUntil([&] { return link().receiver().receivedBytes() == before + cut; })) << cut;
        EXPECT_TRUE(bodies.isEmpty()) << cut;
        core.sendRaw(packet.mid(cut));
        ASSERT_TRUE(waitUntil([&] { return !bodies.isEmpty(); })) << cut;
        // A body starts with its opcode, here c8 00 for 200, and the list holds one entry, so the
        // packet was not dispatched a second time.
        EXPECT_EQ(bodies, QList<QByteArray>{hex("c8 00 01 02 03 04 05")}) << cut;
    }
}

namespace {
// Records, per dispatched packet, its opcode and the pump turn it ran in.
struct TurnLog {
    QList<quint16> opcodes;
    QList<quint64> turns;
};
}  // namespace

TEST_F(LinkTest, PacketsOfOneReadAreDispatchedInOrderInOneTurn) {
    TurnLog log;
    for (quint16 op : {200, 201, 202})
        program->dispatcher().add(op, [&, op](QByteArrayView) {
            log.opcodes.append(op);
            log.turns.append(link().pumpTurns());
        });
    ASSERT_TRUE(handshake());
    // The order follows neither the opcode numbers nor the order of registration, so a dispatcher
    // that grouped packets by opcode would fail.
    core.sendRaw(FramePacket(201, {}) + FramePacket(200, "x") + FramePacket(202, {}) + FramePacket(200, {}));
    ASSERT_TRUE(waitUntil([&] { return log.opcodes.size() == 4; }));
    EXPECT_EQ(log.opcodes, (QList<quint16>{201, 200, 202, 200}));
    EXPECT_EQ(log.turns.first(), log.turns.last());
}

TEST_F(LinkTest, LowerCpuDispatchesOnePacketPerTick) {
    program->settings().set(S::lowercpuondlqueue, true);
    TurnLog log;
    program->dispatcher().add(200, [&](QByteArrayView body) {
        // The payload starts at index 2, after the two bytes of the opcode.
        log.opcodes.append(quint16(body[2]));
        log.turns.append(link().pumpTurns());
    });
    ASSERT_TRUE(handshake());
    core.sendRaw(FramePacket(200, "\x01") + FramePacket(200, "\x02") + FramePacket(200, "\x03"));
    ASSERT_TRUE(waitUntil([&] { return log.opcodes.size() == 3; }));
    EXPECT_EQ(log.opcodes, (QList<quint16>{1, 2, 3}));
    // Three growing turn numbers mean that the pump returned to the event loop after each packet.
    EXPECT_LT(log.turns[0], log.turns[1]);
    EXPECT_LT(log.turns[1], log.turns[2]);
}

TEST_F(LinkTest, LongBurstsReturnToTheEventLoopAfterEachSlice) {
    TurnLog log;
    program->dispatcher().add(200, [&](QByteArrayView) {
        log.turns.append(link().pumpTurns());
        // Each packet "takes" a whole slice; the clock is read after every few packets.
        clock.advanceMs(CoreConnection::DispatchSliceMs);
    });
    ASSERT_TRUE(handshake());
    constexpr int PerSlice = CoreConnection::PacketsPerClockRead;
    QByteArray burst;
    // Two full slices and three packets more, so the change to a new turn is seen twice.
    for (int i = 0; i < 2 * PerSlice + 3; ++i) burst += FramePacket(200, {});
    core.sendRaw(burst);
    ASSERT_TRUE(waitUntil([&] { return log.turns.size() == 2 * PerSlice + 3; }));
    const quint64 t = log.turns[0];
    // Integer division groups the packets: numbers 0 to PerSlice - 1 run in turn t, the next
    // PerSlice in t + 1, and packet 2 * PerSlice opens turn t + 2. Although the first packet alone
    // uses up the time, the slice goes on until the clock is read.
    for (int i = 0; i < log.turns.size(); ++i) EXPECT_EQ(log.turns[i], t + quint64(i / PerSlice)) << "packet " << i;
}

// A slice that follows a long absence of the event loop (a repaint of a busy list) is cut
// short, so that the two together leave the rest of the frame to whatever else waits; the
// slices after it are whole again.
TEST_F(LinkTest, ASliceAfterALongAbsenceIsCutShort) {
    constexpr int Packets = 400;
    QMap<quint64, int> perTurn;
    int dispatched = 0;
    program->dispatcher().add(200, [&](QByteArrayView) {
        ++perTurn[link().pumpTurns()];
        ++dispatched;
        // Started from inside the first slice, the zero timer can fire only when the event loop
        // runs again, which puts the 10 ms between the first slice and the second.
        if (dispatched == 1)  // the event loop's turn after this slice takes 10 ms
            QTimer::singleShot(0, [&] { clock.advanceMs(10); });
    });
    ASSERT_TRUE(handshake());
    // Set after the handshake, so that from here on time moves by the pump's own readings of the
    // clock and not by the decoder.
    clock.setStepPerReadingMs(1);  // a slice of 4 ms is four readings of the clock
    QByteArray burst;
    for (int i = 0; i < Packets; ++i) burst += FramePacket(200, {});
    core.sendRaw(burst);
    ASSERT_TRUE(waitUntil([&] { return dispatched == Packets; }));
    // The map is ordered by turn number, so its values are the slice sizes in the order they ran.
    const QList<int> slices = perTurn.values();
    // At least four slices, so that the third, which must be whole, is not the last one with its
    // possibly smaller rest.
    ASSERT_GE(slices.size(), 4);
    // Each reading costs 1 ms and comes once per PacketsPerClockRead packets, so a full slice
    // holds that many packets for each of its milliseconds.
    constexpr int Whole = CoreConnection::DispatchSliceMs * CoreConnection::PacketsPerClockRead;
    EXPECT_EQ(slices[0], Whole);
    EXPECT_EQ(slices[1], CoreConnection::PacketsPerClockRead);  // one reading: 1 ms
    EXPECT_EQ(slices[2], Whole);
}

// A burst's packets come in the order the core sent them, in slices, and a decoder that
// ends the connection ends it there.
TEST_F(LinkTest, ABurstKeepsItsOrderItsSlicesAndItsEnd) {
    constexpr int Packets = 3000;  // of 100 bytes: many socket reads
    constexpr int EndAt = 2500;
    QList<int> order;
    QMap<quint64, int> perTurn;
    // Shared by all three decoders, so order holds one sequence across the opcodes. The packet's
    // number is the int32 behind the opcode.
    auto note = [&](QByteArrayView body) {
        order.append(int(DecodeInt(body.sliced(2, 4))));
        ++perTurn[link().pumpTurns()];
        clock.advanceMs(1);  // a slice holds four packets' worth of the test clock
    };
    program->dispatcher().add(300, note);
    program->dispatcher().add(301, note);
    // The number is noted before the connection is ended, which is why packet 2500 itself belongs
    // to the expected order.
    program->dispatcher().add(302, [&](QByteArrayView body) {
        note(body);
        link().disconnectFromCore();
    });
    ASSERT_TRUE(handshake());
    QByteArray burst;
    for (int i = 0; i < Packets; ++i) {
        // Number 2500 gets opcode 302; of the others, multiples of 3 get 301 and the rest 300.
        // Mixing opcodes shows that the order holds between decoders too.
        const quint16 op = i == EndAt ? 302 : i % 3 == 0 ? 301 : 300;
        burst += FramePacket(op, EncodeInt(4, i) + QByteArray(94, 'x'));
    }
    core.sendRaw(burst);
    ASSERT_TRUE(waitDisconnected());
    QList<int> expected;
    // The end is included: 2501 numbers from 0 to 2500. The 499 packets behind it are dropped,
    // whether or not they had been received already.
    for (int i = 0; i <= EndAt; ++i) expected.append(i);
    EXPECT_EQ(order, expected);
    // An upper limit and not an equality, because a turn may find fewer packets waiting than a
    // slice can hold.
    for (auto it = perTurn.cbegin(); it != perTurn.cend(); ++it)
        EXPECT_LE(it.value(), CoreConnection::PacketsPerClockRead) << "turn " << it.key();
}

TEST_F(LinkTest, APacketLargerThanTheReadAheadArrivesWhole) {
    QList<qsizetype> sizes;
    program->dispatcher().add(200, [&](QByteArrayView body) { sizes.append(body.size()); });
    ASSERT_TRUE(handshake());
    // More than the read-ahead can hold at once, so the packet has to be put together from several
    // reads.
    const qsizetype big = CoreConnection::ReadAheadBytes + 123457;
    core.sendRaw(FramePacket(200, QByteArray(big, 'b')) + FramePacket(200, "c"));
    ASSERT_TRUE(waitUntil([&] { return sizes.size() == 2; }, 20000));
    // Both sizes include the two bytes of the opcode. The small packet behind the large one shows
    // that the reader found the right end.
    EXPECT_EQ(sizes, (QList<qsizetype>{big + 2, 3}));
}

// A core that sends a huge packet faster than it is read keeps the socket full: the
// pieces are read one slice at a time, with the event loop's turns between them.
TEST_F(LinkTest, AHugePacketIsAssembledOverManySlices) {
    QList<quint64> turns;
    program->dispatcher().add(200, [&](QByteArrayView) { turns.append(link().pumpTurns()); });
    ASSERT_TRUE(handshake());
    // Taken after the handshake, whose own turns must not count towards the packet's.
    const quint64 before = link().pumpTurns();
    clock.setStepPerReadingMs(CoreConnection::DispatchSliceMs);  // every piece fills a slice
    constexpr qsizetype Pieces = 16;
    core.sendRaw(FramePacket(200, QByteArray(Pieces * CoreConnection::ReadChunkBytes, 'h')));
    ASSERT_TRUE(waitUntil([&] { return !turns.isEmpty(); }, 20000));
    // Between two pump turns a read notification may take one more piece, outside the
    // pump: at least every other piece took a turn of its own. (Read in one go: 1 or 2.)
    EXPECT_GE(turns.first() - before, quint64(Pieces / 2 - 1));
}

// The handshake comes first, so these lengths meet a connection whose first packet was accepted.
// The console then names the length field, where a wrong first packet gets the bad packet line
// instead.
TEST_F(LinkTest, BrokenLengthFieldsCloseTheConnectionWithALine) {
    const struct {
        const char* bytes;
        const char* line;
    } cases[] = {
        {"01 00 00 00 13 00", "Broken packet from core (length field 1): connection closed."},
        {"00 00 00 00 13 00", "Broken packet from core (length field 0): connection closed."},
        {"fe ff ff ff 13 00", "Broken packet from core (length field -2): connection closed."},
        {"01 00 00 04 13 00", "Broken packet from core (length field 67108865): connection closed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        console().clear();
        ASSERT_TRUE(handshake());
        // A length must cover at least the two bytes of the opcode, so 0, 1 and -2 are refused; 01
        // 00 00 04 is 67108865, one more than 64 MiB. The hundred bytes behind it give the
        // receiver something to throw away.
        core.sendRaw(hex(c.bytes) + QByteArray(100, 'x'));
        ASSERT_TRUE(waitUntil([&] { return count(c.line) == 1; }));
        EXPECT_FALSE(link().isConnected());
        // The rest of the stream is dropped with the connection, since without a valid length
        // nobody can tell where the next packet starts.
        EXPECT_EQ(link().receiver().buffered(), 0);
        EXPECT_EQ(count("ERROR! Got bad GUI Protocol Packet!"), 0);
    }
}

TEST_F(LinkTest, DisconnectInsideADecoderEndsThePass) {
    int later = 0;
    program->dispatcher().add(200, [&](QByteArrayView) { link().disconnectFromCore(); });
    program->dispatcher().add(201, [&](QByteArrayView) { ++later; });
    ASSERT_TRUE(handshake());
    // All three go out in one write, so packets of the same read can stand behind the one whose
    // decoder disconnects; neither may reach its decoder.
    core.sendRaw(FramePacket(200, {}) + FramePacket(201, {}) + FramePacket(201, {}));
    ASSERT_TRUE(waitDisconnected());
    EXPECT_EQ(later, 0);
    EXPECT_EQ(count("ERROR! Got bad GUI Protocol Packet!"), 0);
    EXPECT_EQ(link().receiver().buffered(), 0);
}

TEST_F(LinkTest, ReconnectsThreeSecondsAfterALoss) {
    EXPECT_EQ(link().reconnectInterval(), 3000);
    EXPECT_FALSE(link().reconnectArmed()) << "not armed at start";
    ASSERT_TRUE(handshake());
    core.closeClient();
    ASSERT_TRUE(waitDisconnected());
    EXPECT_TRUE(link().reconnectArmed());
    EXPECT_EQ(link().reconnectInterval(), 3000);
    // Changed only after the real interval has been checked.
    link().setReconnectInterval(20);  // the test does not wait the full three seconds
    // The second password packet shows that the program went through the whole handshake again and
    // did not merely open a socket.
    ASSERT_TRUE(waitUntil([&] { return core.connectionCount() == 2 && core.receivedWith(5).size() == 2; }));
    EXPECT_FALSE(link().reconnectArmed()) << "the tick disarms the timer";
}

TEST_F(LinkTest, ReconnectTickLeavesALiveOrPendingConnectionAlone) {
    ASSERT_TRUE(handshake());
    link().reconnectTick();
    EXPECT_TRUE(link().isConnected());

    link().disconnectFromCore();
    link().connectToCore();
    ASSERT_TRUE(link().isConnecting());
    // The attempt is still pending here. A tick that began one of its own would give a third
    // connection, or a second disconnect line, in the checks below.
    link().reconnectTick();
    ASSERT_TRUE(waitUntil([&] { return core.receivedWith(5).size() == 2; }));
    EXPECT_EQ(core.connectionCount(), 2);
    EXPECT_EQ(count("Disconnected from core."), 1);
}

TEST_F(LinkTest, ReconnectTickDoesNothingWithReconnectOff) {
    program->settings().set(S::recon, false);
    link().disconnectFromCore();
    // The timer is armed even with the setting off; the setting is looked at when the tick comes,
    // and the tick then disarms the timer without connecting.
    EXPECT_TRUE(link().reconnectArmed());
    link().reconnectTick();
    EXPECT_FALSE(link().reconnectArmed());
    EXPECT_FALSE(link().isConnecting());
    EXPECT_EQ(core.connectionCount(), 0);
}

TEST_F(LinkTest, DisconnectWhileNotConnectedStillRunsTheHandling) {
    int steps = 0;
    program->hooks().onDisconnected(DisconnectStep::ListRows, [&] { ++steps; });
    // There is no connection to close, yet the console line, the status text, the registered steps
    // and the reconnect timer are all handled as after a real loss.
    link().disconnectFromCore();
    EXPECT_EQ(console().lines(), QStringList{"Disconnected from core."});
    EXPECT_EQ(program->shell().statusText(), "Disconnected from core.");
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(link().reconnectArmed());
}

TEST_F(LinkTest, ConnectAndDisconnectStepsRunInTheirOrder) {
    QStringList order;
    // Tables is registered before LookupThread but expected after it, and SearchTabs likewise
    // before the LookupThread step on disconnecting: the step decides the order, not the
    // registration.
    program->hooks().onConnected(ConnectStep::Tables, [&] { order << "tables"; });
    program->hooks().onConnected(ConnectStep::LookupThread, [&] {
        order << QString("lookup, receive buffer %1").arg(link().receiver().firstPacketPending() ? "reset" : "stale");
    });
    program->hooks().onConnected(ConnectStep::SearchCounter, [&] {
        order << QString("search, send settings %1").arg(program->shell().sendSettingsEnabled() ? "on" : "off");
    });
    program->hooks().onDisconnected(DisconnectStep::SearchTabs, [&] { order << "search tabs"; });
    program->hooks().onDisconnected(DisconnectStep::LookupThread, [&] {
        order << QString("stop lookup, send settings %1").arg(program->shell().sendSettingsEnabled() ? "on" : "off");
    });
    // Console lines go into the same list as the steps, so their place among the steps is tested
    // as well.
    QObject::connect(&program->console(), &Console::lineAdded, [&](const QString& line) { order << line; });
    ASSERT_TRUE(handshake());
    link().disconnectFromCore();
    const QStringList expected{"lookup, receive buffer reset", "tables", "search, send settings off",
                               "Connected with core."};
    // Only the first four and the last three entries are compared; the lines that the handshake
    // prints lie between them.
    EXPECT_EQ(order.mid(0, 4), expected);
    EXPECT_EQ(order.mid(order.size() - 3),
              (QStringList{"stop lookup, send settings on", "search tabs", "Disconnected from core."}));
    EXPECT_EQ(link().lastReconnectAllTime, clock.now());
    // Both times are taken from the test clock, which stands still here, so they can be compared
    // exactly; the cleanup is due 1800 later.
    EXPECT_EQ(link().nextServerCleanupTime, double(clock.now() + 1800));
}

TEST_F(LinkTest, ASecondConnectionExpectsTheFirstPacketAgain) {
    ASSERT_TRUE(handshake());
    link().disconnectFromCore();
    // The first connection had a good first packet. If that were remembered, this text would be
    // judged as an ordinary packet and give another message.
    core.setGreetingRaw("telnet\r\n");
    link().connectToCore();
    ASSERT_TRUE(waitUntil([&] { return count("ERROR! Got bad GUI Protocol Packet!") == 1; }));
    core.setGreetingVersion(41);
    core.clearReceived();
    ASSERT_TRUE(handshake());
    EXPECT_EQ(core.receivedOpcodes(), (QList<quint16>{0, 5}));
    // The greeting alone: 4 bytes of length and 14 of body. Bytes of the two earlier connections
    // would make the number larger.
    EXPECT_EQ(link().receiver().receivedBytes(), 18) << "counted from the new connection";
}

TEST_F(LinkTest, AFailedAttemptIsReportedAndRetried) {
    program->settings().set(S::port, QString::number(deadPort()));
    link().connectToCore();
    ASSERT_TRUE(waitUntil([&] { return count("Can't connect to core.") == 1; }));
    const auto lines = console().lines();
    ASSERT_EQ(lines.size(), 3);
    // The wording of this text depends on the system, so the test asks only that there is one.
    EXPECT_FALSE(lines[0].isEmpty()) << "the error's own text first";
    EXPECT_EQ(lines.mid(1), (QStringList{"Can't connect to core.", "Disconnected from core."}));
    EXPECT_EQ(program->shell().statusText(), "Disconnected from core.");
    EXPECT_TRUE(link().reconnectArmed());
    EXPECT_EQ(link().connectTimeout(), 10000);
}

TEST_F(LinkTest, APortThatIsNotANumberStopsTheAttempt) {
    program->settings().set(S::port, "40o1");
    link().connectToCore();
    // Checked at once, without waiting: the port is refused before an attempt begins, so the core
    // sees no connection either.
    EXPECT_FALSE(link().isConnecting());
    EXPECT_EQ(prompter.messages, QStringList{"'40o1' is not a valid port number."});
    EXPECT_EQ(core.connectionCount(), 0);
}

TEST_F(LinkTest, CommandsWhileNotConnectedProduceNoBytes) {
    Commands& c = program->commands();
    c.KillCore();
    c.ConsoleCommand("version");
    c.PauseResumeDownload(5, true);
    c.SetCoreOption("a", "1");
    ASSERT_TRUE(handshake());
    // KillCore is also among the commands given before the connection, so a held back copy would
    // show as a second opcode 3.
    c.KillCore();
    ASSERT_TRUE(waitUntil([&] { return core.received().size() == 3; }));
    EXPECT_EQ(core.receivedOpcodes(), (QList<quint16>{0, 5, 3})) << "nothing was held back for later";
    EXPECT_EQ(core.receivedBytes().right(6), hex("02 00 00 00 03 00"));
}

namespace {
// Qt takes a plain function as its message handler, which cannot capture anything, so the target
// list has to be reached through a global pointer. Null means that nothing is collected.
QStringList* logged = nullptr;
void collect(QtMsgType, const QMessageLogContext& ctx, const QString& text) {
    if (logged && QByteArray(ctx.category) == "torvane.protocol") logged->append(text);
}
}  // namespace

TEST_F(LinkTest, ProtocolLogShowsDirectionOpcodeAndLengthButNoPayload) {
    QStringList lines;
    logged = &lines;
    QLoggingCategory::setFilterRules("torvane.protocol.debug=true");
    const auto previous = qInstallMessageHandler(collect);
    const bool ok = handshake();
    core.send(19, WireWriter().string("hello").bytes());
    waitUntil([&] { return lines.size() >= 4; });
    // The handler, the filter and the pointer are put back before the first ASSERT. If that
    // returned early, the pointer would be left aimed at a list that no longer exists.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules("torvane.protocol.debug=false");
    logged = nullptr;
    ASSERT_TRUE(ok);
    // A logged length is that of the body, without the four bytes of the length field: the
    // password packet has 2 + 2 + 6 = 10, and the text hello has 2 + 2 + 5 = 9.
    EXPECT_EQ(lines, (QStringList{"received opcode 0 length 14", "sent opcode 0 length 6", "sent opcode 5 length 10",
                                  "received opcode 19 length 9"}));
    for (const QString& l : lines) EXPECT_FALSE(l.contains("secret"));
}

// The packet that arrives during the inner loop has to wait until the running decoder returns;
// 200, 0, 201 is the order that proves it, with 0 marking the decoder's end.
TEST_F(LinkTest, ANestedEventLoopInADecoderCutsNothing) {
    QList<quint16> order;
    bool busyInside = false;
    program->dispatcher().add(200, [&](QByteArrayView) {
        order.append(200);
        busyInside = link().receiveBusy();
        // A message box would run its own event loop here while more packets come in.
        const qint32 before = link().receiver().receivedBytes();
        core.send(201);
        // The new bytes must really have been read inside the decoder, or the test would pass
        // without a packet waiting.
        waitUntil([&] { return link().receiver().receivedBytes() > before; });
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();  // zero timers get their turn
        order.append(0);  // the decoder ends
    });
    program->dispatcher().add(201, [&](QByteArrayView) { order.append(201); });
    ASSERT_TRUE(handshake());
    core.send(200);
    ASSERT_TRUE(waitUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (QList<quint16>{200, 0, 201}));
    EXPECT_TRUE(busyInside);
}
