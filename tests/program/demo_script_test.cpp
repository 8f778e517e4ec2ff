// make demo's script: the program on the simulator's demo core in a folder of its own,
// and nothing left behind when it ends, whichever way it ends.

#include "support/test_support.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

namespace torvane::test {
namespace {

constexpr int StartBoundMs = 60000;  // a loaded machine builds nothing here, but starts slowly

bool alive(qint64 pid) { return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno != ESRCH); }

QByteArray fileText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(DemoScript, StartsTheProgramOnTheDemoCoreAndLeavesNothingBehind) {
    enum class End { Script, Program };
    const struct Case {
        const char* what;
        End end;
        int exitCode;
    } cases[] = {{"the script is told to end", End::Script, 128 + SIGTERM},
                 {"the program ends", End::Program, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir scratch;
        ASSERT_TRUE(scratch.isValid());
        const QString coreLog = scratch.filePath(QStringLiteral("core.log"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DEMO_NO_BUILD", "1");
        env.insert("BUILD_DIR", TORVANE_BUILD_DIR);
        env.insert("DEMO_CORE_LOG", coreLog);
        env.insert("TMPDIR", scratch.path());  // the program folder is made in here
        env.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess script;
        script.setProcessEnvironment(env);
        script.setProcessChannelMode(QProcess::MergedChannels);
        script.start(QStringLiteral("bash"), {QStringLiteral(TORVANE_DEMO_SCRIPT)});
        ASSERT_TRUE(script.waitForStarted());

        QByteArray out;
        const QRegularExpression started(
            QStringLiteral(R"(core on 127\.0\.0\.1:(\d+) \(pid (\d+)\), Torvane pid (\d+), program folder (\S+))"));
        QRegularExpressionMatch m;
        ASSERT_TRUE(waitUntil([&] {
            out += script.readAll();
            m = started.match(QString::fromUtf8(out));
            return m.hasMatch() || script.state() == QProcess::NotRunning;
        }, StartBoundMs)) << out.toStdString();
        ASSERT_TRUE(m.hasMatch()) << out.toStdString();
        const qint64 corePid = m.captured(2).toLongLong();
        const qint64 programPid = m.captured(3).toLongLong();
        const QString folder = m.captured(4);
        EXPECT_TRUE(folder.startsWith(scratch.path() + "/torvane-demo.")) << folder.toStdString();
        EXPECT_TRUE(fileText(folder + "/config.ini").contains("port=" + m.captured(1).toUtf8()));

        // Connected: the core shows the program's packets, its password among them.
        ASSERT_TRUE(waitUntil([&] { return fileText(coreLog).contains("<- opcode 5 length"); }, StartBoundMs))
            << fileText(coreLog).toStdString() << out.toStdString();
        // The demo's state came through: the program asks the core's whois server for the
        // countries of the servers it shows.
        EXPECT_TRUE(fileText(folder + "/config.ini").contains("whoisripe=127.0.0.1:"));
        EXPECT_TRUE(waitUntil([&] { return QRegularExpression(QStringLiteral(R"(whois [0-9.]+ -> [A-Z]{2})"))
                                           .match(QString::fromUtf8(fileText(coreLog)))
                                           .hasMatch(); },
                              StartBoundMs))
            << fileText(coreLog).right(2000).toStdString();
        EXPECT_TRUE(alive(corePid));
        EXPECT_TRUE(alive(programPid));

        const qint64 target = c.end == End::Script ? script.processId() : programPid;
        ASSERT_EQ(::kill(pid_t(target), SIGTERM), 0);
        ASSERT_TRUE(waitUntil([&] { return script.state() == QProcess::NotRunning; }, StartBoundMs));
        out += script.readAll();
        EXPECT_EQ(script.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(script.exitCode(), c.exitCode) << out.toStdString();
        EXPECT_FALSE(alive(corePid));
        EXPECT_FALSE(alive(programPid));
        EXPECT_FALSE(QFileInfo::exists(folder));
        EXPECT_TRUE(out.contains("removed")) << out.toStdString();
    }
}

}  // namespace
}  // namespace torvane::test
