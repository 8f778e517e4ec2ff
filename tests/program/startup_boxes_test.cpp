// The two boxes a start of the real program may show before anything else runs, on a
// virtual display: the first start with a link says the link cannot be taken and ends;
// a later start without a link asks whether to run a second copy and does as answered.

#include "fakecore/fake_core.h"
#include "links/startup_decision.h"
#include "program/started_program.h"
#include "program/virtual_display.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace torvane {
namespace {

// The boxes' window title; the main window's starts with "Torvane - [".
const QString BoxTitle = QStringLiteral("^Torvane$");
const QString MainWindowTitle = QStringLiteral("^Torvane - \\[");

class StartupBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        const QString missing = test::VirtualDisplay::missingTools();
        if (!missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
        ASSERT_TRUE(base.isValid());
        ASSERT_TRUE(display.start()) << "Xvfb did not come up";
        linkPort = test::freeLoopbackPort();
        ASSERT_NE(linkPort, 0);
    }

    // A program folder whose config.ini names `core`, so a start that goes on connects there.
    QString folderFor(const fakecore::FakeCore& core, const QString& name) {
        const QString folder = base.path() + QLatin1Char('/') + name;
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(test::writeFile(folder + "/config.ini", test::configForCore(core.port())));
        return folder;
    }
    // A start on the virtual display, its console lines on its standard error.
    void startOnDisplay(QProcess& process, const QString& folder, const QStringList& rest = {}) {
        QProcessEnvironment env = test::privateEnvironment(base);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", display.name());
        env.insert("QT_LOGGING_RULES", "torvane.console=true");
        process.setProcessEnvironment(env);
        process.start(TORVANE_BINARY, QStringList{"--dir", folder, "--link-port", QString::number(linkPort)} + rest);
        ASSERT_TRUE(process.waitForStarted(10000));
    }
    // Finds the box of `process`, checks that it holds the process up and no main window
    // is there, and answers it with `key`.
    void answerBox(QProcess& process, const QString& key) {
        const std::optional<QString> box = display.waitForWindow(process.processId(), BoxTitle);
        ASSERT_TRUE(box.has_value()) << "no box; stderr: " << process.readAllStandardError().toStdString();
        EXPECT_FALSE(process.waitForFinished(0));  // still running, waiting for the answer
        EXPECT_EQ(process.state(), QProcess::Running);
        EXPECT_FALSE(display.hasWindow(process.processId(), MainWindowTitle));
        ASSERT_TRUE(display.pressKey(*box, key));
    }
    static void endGently(QProcess& process) {
        ::kill(pid_t(process.processId()), SIGTERM);
        ASSERT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }

    QTemporaryDir base;
    test::VirtualDisplay display;
    quint16 linkPort = 0;
};

TEST_F(StartupBoxes, FirstStartWithALinkShowsTheErrorBoxAndEndsWithoutStarting) {
    fakecore::FakeCore core;
    ASSERT_TRUE(core.listen());
    const QString folder = folderFor(core, "first");
    const QByteArray config = test::configForCore(core.port());
    QProcess first;
    startOnDisplay(first, folder, {"ed2k://|file|film.avi|1000|00112233445566778899aabbccddeeff|"});
    answerBox(first, "Return");
    if (HasFatalFailure()) return;

    ASSERT_TRUE(first.waitForFinished(10000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 1);
    // Nothing of the start ran: no core connection, no file written.
    QCoreApplication::processEvents();
    EXPECT_EQ(core.connectionCount(), 0);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"config.ini"});
    QFile kept(folder + "/config.ini");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), config);
}

TEST_F(StartupBoxes, LaterStartWithoutALinkAsksAndFollowsTheAnswer) {
    // The running instance holds the link port; it needs no display.
    fakecore::FakeCore firstCore;
    ASSERT_TRUE(firstCore.listen());
    QProcess running;
    running.setProcessEnvironment(test::privateEnvironment(base));
    running.start(TORVANE_BINARY, {"--dir", folderFor(firstCore, "first"), "--link-port", QString::number(linkPort)});
    ASSERT_TRUE(running.waitForStarted(10000));
    // Connected to its core means past the start-up decision: the link port is held.
    ASSERT_TRUE(test::waitUntil([&] { return firstCore.connectionCount() == 1; }, 20000))
        << running.readAllStandardError().toStdString();

    struct Case {
        const char* key;
        bool secondCopy;  // Yes: a normal start without the link listener
    };
    const Case cases[] = {{"n", false}, {"y", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        fakecore::FakeCore core;
        ASSERT_TRUE(core.listen());
        const QString folder = folderFor(core, QStringLiteral("later-") + QString::fromLatin1(c.key));
        QProcess later;
        startOnDisplay(later, folder);
        answerBox(later, QString::fromLatin1(c.key));
        if (HasFatalFailure()) return;

        if (!c.secondCopy) {
            ASSERT_TRUE(later.waitForFinished(10000));
            EXPECT_EQ(later.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(later.exitCode(), 0);
            QCoreApplication::processEvents();
            EXPECT_EQ(core.connectionCount(), 0);
            EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{"config.ini"});
            continue;
        }
        // A second copy: its own window, its own core, and the line that says it takes no links.
        EXPECT_TRUE(display.waitForWindow(later.processId(), MainWindowTitle).has_value());
        EXPECT_TRUE(test::waitUntil([&] { return core.connectionCount() == 1; }, 20000));
        endGently(later);
        EXPECT_TRUE(QString::fromUtf8(later.readAllStandardError()).contains(startup_text::SecondCopyConsoleLine));
    }

    // The running instance went on as it was.
    EXPECT_EQ(running.state(), QProcess::Running);
    EXPECT_EQ(firstCore.connectionCount(), 1);
    endGently(running);
}

}  // namespace
}  // namespace torvane
