// A core that misbehaves on purpose: impossible length fields, one huge packet dribbled
// in, streams of random bytes and hang-ups in the middle of the login burst. Each time
// the program closes the connection where it should, keeps what it buffers within its
// read-ahead (or the one packet it is assembling), stays alive and logs in again.

#include "link_fixture.h"

#include "fakecore/big_core.h"
#include "foundation/wire/wire_codec.h"

#include <QRandomGenerator>
#include <QTimer>
#include <algorithm>

using namespace torvane;
using test::waitUntil;

namespace {

class HostileCore : public test::LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        link().setReconnectInterval(20);  // the tests do not wait the full three seconds
        // Samples what the program holds in its receive buffer at every turn of the loop.
        m_probe.setInterval(1);
        QObject::connect(&m_probe, &QTimer::timeout, [this] {
            peakBuffered = std::max(peakBuffered, link().receiver().buffered());
        });
        m_probe.start();
    }

    // Waits until the program has logged in on connection number `n` of the core.
    bool loggedInAgain(int n) {
        return waitUntil([&] { return core.connectionCount() >= n && core.receivedWith(5).size() >= n; }, 10000);
    }

    qsizetype peakBuffered = 0;

private:
    QTimer m_probe;
};

}  // namespace

TEST_F(HostileCore, ImpossibleLengthFieldsCloseAtOnceAndTheProgramComesBack) {
    const qint32 lengths[] = {0x7fffffff, qint32(0x80000000), -1, 0, 1, Receiver::MaxPacketLength + 1};
    int connections = 1;
    ASSERT_TRUE(handshake());
    for (const qint32 length : lengths) {
        SCOPED_TRACE(length);
        const QString line = QString("Broken packet from core (length field %1): connection closed.").arg(length);
        // The rest would be a frame body; none of it may be waited for or kept.
        core.sendRaw(EncodeInt(4, length) + EncodeInt(2, 19) + QByteArray(64 * 1024, 'x'));
        ASSERT_TRUE(waitUntil([&] { return count(line) == 1; }));
        EXPECT_EQ(link().receiver().buffered(), 0);
        ASSERT_TRUE(loggedInAgain(++connections));
        EXPECT_EQ(count(line), 1) << "one line for one broken stream";
    }
    EXPECT_EQ(count("ERROR! Got bad GUI Protocol Packet!"), 0);
    EXPECT_LE(peakBuffered, CoreConnection::ReadAheadBytes);
}

TEST_F(HostileCore, AHugePacketDribbledInIsAssembledWithinItsOwnSize) {
    ASSERT_TRUE(handshake());
    const qint64 answerBytes = 60 * 1024 * 1024;
    const QByteArray frame = FramePacket(19, WireWriter().string(fakecore::consoleAnswerText(answerBytes)).take());
    ASSERT_LE(frame.size() - 4, Receiver::MaxPacketLength);
    // A piece every millisecond or so, whatever the socket could take.
    qsizetype sent = 0;
    QTimer drip;
    drip.setInterval(1);
    QObject::connect(&drip, &QTimer::timeout, [&] {
        const qsizetype piece = std::min<qsizetype>(256 * 1024, frame.size() - sent);
        core.sendRaw(frame.mid(sent, piece));
        sent += piece;
        if (sent == frame.size()) drip.stop();
    });
    drip.start();
    const QString last = QString::fromLatin1(fakecore::consoleAnswerLine(fakecore::consoleAnswerLines(answerBytes) - 1));
    ASSERT_TRUE(waitUntil([&] { return console().contains(last); }, 60000));
    EXPECT_TRUE(link().isConnected());
    EXPECT_EQ(link().receiver().buffered(), 0);
    EXPECT_LE(link().receiver().heldBytes(), Receiver::KeptCapacity) << "the packet's memory went back once it was cut";
    EXPECT_LE(peakBuffered, frame.size()) << "never more than the packet being assembled";
    EXPECT_EQ(console().lines().size(), console().maxLines());
}

TEST_F(HostileCore, RandomBytesNeverKillTheProgram) {
    // Frames of random opcodes and random bodies, then bytes with no frame at all: the
    // decoders get garbage, the cutting loop gets nonsense lengths.
    QRandomGenerator random(20261215);
    const quint16 opcodes[] = {1, 3, 4, 5, 9, 10, 13, 15, 16, 18, 19, 20, 26, 27, 34, 35, 43, 46, 48, 49, 500};
    ASSERT_TRUE(handshake());
    int connections = 1;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        QByteArray bytes;
        for (int i = 0; i < 200; ++i) {
            QByteArray body(int(random.bounded(300)), '\0');
            random.fillRange(reinterpret_cast<quint32*>(body.data()), body.size() / 4);
            bytes += FramePacket(opcodes[random.bounded(int(std::size(opcodes)))], body);
        }
        QByteArray noise(64 * 1024, '\0');
        random.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
        core.sendRaw(bytes + noise);
        // Noise either breaks the stream at once or announces a packet that never ends;
        // the core gives up on the connection either way.
        waitUntil([&] { return !link().isConnected(); }, 200);
        core.closeClient();
        ASSERT_TRUE(loggedInAgain(++connections));
        EXPECT_EQ(link().receiver().buffered(), 0) << "a new connection starts empty";
    }
    EXPECT_LE(peakBuffered, CoreConnection::ReadAheadBytes + 200 * 306 + 64 * 1024);
}

TEST_F(HostileCore, HangUpsInTheMiddleOfTheBurst) {
    fakecore::BigCoreShape shape;
    shape.downloads = 800;
    shape.servers = 20000;
    shape.clients = 15000;
    shape.results = 2000;
    shape.consoleBytes = 5 * 1024 * 1024;
    const qint64 burstBytes = fakecore::bigCoreBurst(shape).size();
    const qint64 answerFrame = FramePacket(19, WireWriter().string(fakecore::consoleAnswerText(shape.consoleBytes)).take()).size();
    ASSERT_GT(burstBytes - answerFrame, 2 * CoreConnection::ReadAheadBytes) << "records alone overflow the read-ahead";
    int connections = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        console().clear();
        // Each round hangs up at another point of the burst, before its last packet.
        const qint64 cut = (burstBytes - answerFrame) * (round + 1) / 21;
        core.playScenario("wait-for 5\n");
        QObject::connect(&core, &fakecore::FakeCore::scenarioFinished, &core, [&] { core.streamBigCore(shape); },
                         Qt::SingleShotConnection);
        if (round == 0) link().connectToCore();
        ASSERT_TRUE(loggedInAgain(++connections));
        ASSERT_TRUE(waitUntil([&] { return link().receiver().receivedBytes() >= cut; }, 20000));
        core.resetClient();
        ASSERT_TRUE(waitUntil([&] { return count("Disconnected from core.") == 1; }));
        EXPECT_EQ(program->downloads().files().count(), 0);
        EXPECT_EQ(program->clients().table().count(), 0);
        EXPECT_EQ(link().receiver().buffered(), 0);
    }
    // The last time the core lets the burst finish: everything arrives, once.
    console().clear();
    core.playScenario("wait-for 5\n");
    QObject::connect(&core, &fakecore::FakeCore::scenarioFinished, &core, [&] { core.streamBigCore(shape); },
                     Qt::SingleShotConnection);
    ASSERT_TRUE(loggedInAgain(++connections));
    const QString last =
        QString::fromLatin1(fakecore::consoleAnswerLine(fakecore::consoleAnswerLines(shape.consoleBytes) - 1));
    ASSERT_TRUE(waitUntil([&] { return console().contains(last); }, 60000));
    EXPECT_EQ(program->downloads().files().count(), shape.downloads);
    EXPECT_EQ(program->clients().table().count(), shape.clients);
    EXPECT_EQ(count("Disconnected from core."), 0);
    EXPECT_LE(peakBuffered, std::max(CoreConnection::ReadAheadBytes, answerFrame))
        << "the read-ahead holds during every burst; only the answer, one packet, is larger";
}
