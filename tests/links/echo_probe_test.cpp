// Finding the address that answers for a host: ICMP message layout, and the probe
// against loopback peers that answer, refuse or stay silent.

#include "links/echo_packet.h"
#include "links/echo_probe.h"
#include "links/link_test_support.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <gtest/gtest.h>
#include <optional>

using namespace torvane;
using test::hex;

TEST(EchoPacket, ChecksumAndLayout) {
    // The worked example of the Internet checksum: sum ddf2, complement 220d.
    EXPECT_EQ(InternetChecksum(hex("00 01 f2 03 f4 f5 f6 f7")), 0x220d);
    EXPECT_EQ(InternetChecksum(hex("00 01 f2")), quint16(~0xf201));  // odd length pads with zero

    const QByteArray request = IcmpEchoRequest(0x1234, 7, "ab");
    EXPECT_EQ(request, hex("08 00 84 62 12 34 00 07 61 62"));
    EXPECT_EQ(InternetChecksum(request), 0);  // a correct checksum sums to zero
}

TEST(EchoPacket, OnlyEchoRepliesCount) {
    struct Case {
        QByteArray message;
        std::optional<quint16> sequence;
    };
    const Case cases[] = {
        {hex("00 00 00 00 12 34 00 07"), 7},
        {hex("00 00 00 00 00 00 01 00 61"), 256},
        {hex("08 00 00 00 12 34 00 07"), std::nullopt},  // a request
        {hex("03 01 00 00 00 00 00 00"), std::nullopt},  // host unreachable
        {hex("00 01 00 00 00 00 00 07"), std::nullopt},  // reply with a code
        {hex("00 00 00 00 00 00 07"), std::nullopt},     // cut short
    };
    for (const Case& c : cases) EXPECT_EQ(IcmpEchoReplySequence(c.message), c.sequence) << c.message.toHex().constData();
}

namespace {
// The probe's outcome, or std::nullopt when it did not finish within the bound.
std::optional<QString> Probe(const QByteArray& host, quint16 port, int limitMs, EchoMethod method) {
    EchoProbe probe;
    std::optional<QString> answer;
    QObject::connect(&probe, &EchoProbe::finished, [&](const QString& address) { answer = address; });
    probe.start(host, port, limitMs, method);
    EXPECT_TRUE(probe.isRunning());
    test::waitUntil([&] { return answer.has_value(); }, limitMs + 5000);
    return answer;
}
}  // namespace

TEST(EchoProbe, TcpAnswerRefusalSilenceAndBadHost) {
    QTcpServer listening;
    ASSERT_TRUE(listening.listen(QHostAddress::LocalHost));
    QTcpServer closed;  // a port known to be free once closed: connecting is refused
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 refusing = closed.serverPort();
    closed.close();
    test::SilentPort silent;

    struct Case {
        const char* name;
        QByteArray host;
        quint16 port;
        QString answer;
    };
    const Case cases[] = {
        {"accepts", "127.0.0.1", listening.serverPort(), "127.0.0.1"},
        {"by name", "localhost", listening.serverPort(), "127.0.0.1"},
        {"refuses", "127.0.0.1", refusing, "127.0.0.1"},
        {"silent", "127.0.0.1", silent.port(), ""},
        {"not a host name", "bad_host", listening.serverPort(), ""},
        {"unknown name", "no-such-host.invalid", listening.serverPort(), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Probe(c.host, c.port, 300, EchoMethod::TcpConnect), c.answer) << c.name;
}

TEST(EchoProbe, IcmpWhereTheSystemAllowsIt) {
    if (!EchoProbe::icmpAllowed()) {
        // Without ping sockets, asking for ICMP alone fails and automatic falls back to TCP.
        EXPECT_EQ(Probe("127.0.0.1", 9, 300, EchoMethod::Icmp), QString());
        QTcpServer listening;
        ASSERT_TRUE(listening.listen(QHostAddress::LocalHost));
        EXPECT_EQ(Probe("127.0.0.1", listening.serverPort(), 2000, EchoMethod::Automatic), "127.0.0.1");
        return;
    }
    EXPECT_EQ(Probe("127.0.0.1", 9, 2000, EchoMethod::Icmp), "127.0.0.1");
    EXPECT_EQ(Probe("localhost", 9, 2000, EchoMethod::Automatic), "127.0.0.1");
}

TEST(EchoProbe, DestroyedWhileRunning) {
    test::SilentPort silent;
    auto probe = std::make_unique<EchoProbe>();
    bool finished = false;
    QObject::connect(probe.get(), &EchoProbe::finished, [&] { finished = true; });
    probe->start("127.0.0.1", silent.port(), 60000, EchoMethod::TcpConnect);
    ASSERT_TRUE(probe->isRunning());
    probe.reset();  // returns without waiting out the minute-long limit
    QCoreApplication::processEvents();
    EXPECT_FALSE(finished);
}
