// A later start of the real program hands its link to the running one, which sends it to
// its core; a later start whose link is not taken ends with an error, and soon.

#include "fakecore/fake_core.h"
#include "links/link_test_support.h"
#include "links/startup_decision.h"
#include "program/started_program.h"
#include "support/test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace torvane {
namespace {

constexpr quint16 AddLinkOpcode = 8;

using test::freeLoopbackPort;
using test::privateEnvironment;
using test::writeFile;

TEST(LinkForwarding, LaterStartHandsItsLinkToTheRunningInstanceAndItsCore) {
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    fakecore::FakeCore core;
    ASSERT_TRUE(core.listen());
    const quint16 linkPort = freeLoopbackPort();
    ASSERT_NE(linkPort, 0);

    // The first instance: its own folder, pointed at the simulated core.
    const QString first = base.path() + "/first";
    ASSERT_TRUE(QDir().mkpath(first));
    ASSERT_TRUE(writeFile(first + "/config.ini", test::configForCore(core.port())));
    QProcess running;
    running.setProcessEnvironment(privateEnvironment(base));
    running.start(TORVANE_BINARY, {"--dir", first, "--link-port", QString::number(linkPort)});
    ASSERT_TRUE(running.waitForStarted(10000));
    // Connected to the core means past the start-up decision: the link port is held.
    ASSERT_TRUE(test::waitUntil([&] { return !core.received().isEmpty(); }, 20000))
        << running.readAllStandardError().toStdString();

    const QByteArray link = "ed2k://|file|Two Words.avi|734003200|0123456789ABCDEF0123456789abcdef|";
    const QString second = base.path() + "/second";
    QProcess later;
    later.setProcessEnvironment(privateEnvironment(base));
    later.start(TORVANE_BINARY, {"--dir", second, "--link-port", QString::number(linkPort), QString::fromUtf8(link)});
    ASSERT_TRUE(later.waitForFinished(10000));
    EXPECT_EQ(later.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(later.exitCode(), 0) << later.readAllStandardError().toStdString();
    // A start that only forwards touches none of its files.
    EXPECT_FALSE(QFileInfo::exists(second));

    // sended2k is ticked by default: the running instance sends the link on to its core.
    ASSERT_TRUE(test::waitUntil([&] { return !core.receivedWith(AddLinkOpcode).isEmpty(); }, 10000));
    const QList<fakecore::Packet> added = core.receivedWith(AddLinkOpcode);
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added.first().payload, test::WireString(link));

    // A later start with something that is no link ends quietly and sends nothing.
    later.start(TORVANE_BINARY, {"--dir", second, "--link-port", QString::number(linkPort), "/home/user/film.avi"});
    ASSERT_TRUE(later.waitForFinished(10000));
    EXPECT_EQ(later.exitCode(), 0);

    ::kill(pid_t(running.processId()), SIGTERM);
    ASSERT_TRUE(running.waitForFinished(20000));
    EXPECT_EQ(running.exitCode(), 0) << running.readAllStandardError().toStdString();
    EXPECT_EQ(core.receivedWith(AddLinkOpcode).size(), 1);
}

TEST(LinkForwarding, LinkNobodyTakesEndsTheLaterStartWithAnError) {
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    // Accepts connections in the kernel, never reads, never closes.
    test::DeafPort deaf;
    QProcess later;
    later.setProcessEnvironment(privateEnvironment(base));
    QElapsedTimer clock;
    clock.start();
    later.start(TORVANE_BINARY, {"--dir", base.path() + "/later", "--link-port", QString::number(deaf.port()),
                                 "ed2k://|server|10.1.2.3|4661|/"});
    ASSERT_TRUE(later.waitForFinished(15000));
    const qint64 took = clock.elapsed();
    EXPECT_EQ(later.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(later.exitCode(), 0);
    EXPECT_TRUE(QString::fromLocal8Bit(later.readAllStandardError()).contains(startup_text::ForwardFailed(deaf.port())));
    // The forwarder gives up after 2 s; starting the process adds a little.
    EXPECT_LT(took, 5000);
    EXPECT_FALSE(QFileInfo::exists(base.path() + "/later"));
}

}  // namespace
}  // namespace torvane
