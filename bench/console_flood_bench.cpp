// A console answer of 2 MB and of 60 MB from the simulated core (its own process, over
// loopback) into the program with its console strip on screen: the process's peak
// resident memory, its resident memory afterwards, and the longest time the event loop
// went without running a 1 ms probe timer while the answer arrived. Not a timing of
// the loop's speed: one pass per size, figures as counters.
#include "fakecore/big_core.h"
#include "settings/settings.h"
#include "foundation/clock.h"
#include "program/program.h"
#include "support/scripted_prompter.h"
#include "ui/console/console_strip.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <memory>

using namespace torvane;

namespace {

double peakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

double rssMb() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? double(fields[1].toLongLong()) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// Starts the simulator with a scenario that answers the login with one long console
// text; returns its port, or 0.
quint16 startCore(QProcess& process, const QString& scenarioPath, qint64 bytes) {
    QFile scenario(scenarioPath);
    if (!scenario.open(QIODevice::WriteOnly)) return 0;
    scenario.write(QStringLiteral("wait-for 5\nbigcore downloads=0 servers=0 clients=0 results=0 options=0 "
                                  "console=%1\n").arg(bytes).toUtf8());
    scenario.close();
    process.start(QStringLiteral(FAKECORE_BINARY), {"--port", "0", "--scenario", scenarioPath});
    if (!process.waitForStarted(5000)) return 0;
    QByteArray out;
    while (!out.contains('\n') && process.waitForReadyRead(5000)) out += process.readLine();
    const auto m = QRegularExpression(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)")).match(QString::fromUtf8(out));
    return m.hasMatch() ? quint16(m.captured(1).toUInt()) : 0;
}

void BM_ConsoleAnswer(benchmark::State& state) {
    const qint64 bytes = state.range(0) * 1024 * 1024;
    const QString last = QString::fromLatin1(fakecore::consoleAnswerLine(fakecore::consoleAnswerLines(bytes) - 1));
    test::ScriptedPrompter prompter;
    test::RecordingDesktop desktop;
    Clock clock;
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        auto program = std::make_unique<Program>(prompter, desktop, clock, dir.path());
        program->settings().set(S::enableconsole, true);
        std::unique_ptr<QWidget> strip(createConsoleStrip(*program, nullptr));
        strip->resize(900, 300);
        strip->show();
        QProcess core;
        const quint16 port = startCore(core, dir.filePath("answer.scenario"), bytes);
        if (port == 0) {
            state.SkipWithError("the simulated core did not start");
            return;
        }
        program->settings().set(S::host, "127.0.0.1");
        program->settings().set(S::port, QString::number(port));
        const double rssBefore = rssMb();
        state.ResumeTiming();

        QElapsedTimer sinceProbe, total;
        qint64 longestStall = 0;
        QTimer probe;
        probe.setInterval(1);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            longestStall = std::max(longestStall, sinceProbe.restart());
        });
        total.start();
        sinceProbe.start();
        probe.start();
        program->connection().connectToCore();
        QEventLoop loop;
        QObject::connect(&program->console(), &Console::lineAdded, &loop, [&](const QString& line) {
            if (line == last) QTimer::singleShot(0, &loop, &QEventLoop::quit);  // the box gets its batch first
        });
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        loop.exec();
        const bool arrived = program->console().contains(last);
        const qint64 arrival = total.elapsed();
        probe.stop();

        state.PauseTiming();
        if (!arrived) state.SkipWithError("the answer did not arrive");
        state.counters["peak_rss_MB"] = peakRssMb();
        state.counters["rss_growth_MB"] = rssMb() - rssBefore;
        state.counters["longest_stall_ms"] = double(longestStall);
        state.counters["arrival_ms"] = double(arrival);
        state.counters["console_lines"] = double(program->console().lines().size());
        program->connection().setShuttingDown();
        program->connection().disconnectFromCore();
        core.kill();
        core.waitForFinished(5000);
        state.ResumeTiming();
    }
}
// Smaller first: the peak of the process only grows.
BENCHMARK(BM_ConsoleAnswer)->Arg(2)->Arg(60)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
