// A console answer of 2 MB and of 60 MB from the simulated core (its own process, over
// loopback) into the program with its console strip on screen: the process's peak
// resident memory, its resident memory afterwards, and the longest time the event loop
// went without running a 1 ms probe timer while the answer arrived. Not a timing of
// the loop's speed: one pass per size, figures as counters.
#include "core_process.h"
#include "process_memory.h"
#include "stall_probe.h"

#include "fakecore/big_core.h"
#include "settings/settings.h"
#include "foundation/clock.h"
#include "program/program.h"
#include "support/scripted_prompter.h"
#include "ui/console/console_strip.h"
#include "run_benchmarks.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <memory>

using namespace torvane;

namespace {

// Starts the simulator with a scenario that answers the login with one long console
// text; returns its port, or 0.
quint16 startCore(QProcess& process, const QString& scenarioPath, qint64 bytes) {
    QFile scenario(scenarioPath);
    if (!scenario.open(QIODevice::WriteOnly)) return 0;
    scenario.write(QStringLiteral("wait-for 5\nbigcore downloads=0 servers=0 clients=0 results=0 options=0 "
                                  "console=%1\n").arg(bytes).toUtf8());
    scenario.close();
    return bench::StartCoreProcess(process, {"--scenario", scenarioPath});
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
        const double rssBefore = bench::RssMb();
        state.ResumeTiming();

        bench::StallProbe probe;
        probe.start();
        program->connection().connectToCore();
        QEventLoop loop;
        QObject::connect(&program->console(), &Console::lineAdded, &loop, [&](const QString& line) {
            if (line == last) QTimer::singleShot(0, &loop, &QEventLoop::quit);  // the box gets its batch first
        });
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        loop.exec();
        const bool arrived = program->console().contains(last);
        const double arrival = probe.nowMs();
        probe.stop();

        state.PauseTiming();
        if (!arrived) state.SkipWithError("the answer did not arrive");
        state.counters["peak_rss_MB"] = bench::PeakRssMb();
        state.counters["rss_growth_MB"] = bench::RssMb() - rssBefore;
        state.counters["longest_stall_ms"] = probe.longestStallMs();
        state.counters["arrival_ms"] = arrival;
        state.counters["console_lines"] = double(program->console().lines().size());
        program->connection().setShuttingDown();
        program->connection().disconnectFromCore();
        bench::StopCoreProcess(core);
        state.ResumeTiming();
    }
}
// Smaller first: the peak of the process only grows.
BENCHMARK(BM_ConsoleAnswer)->Arg(2)->Arg(60)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return torvane::bench::RunBenchmarks<QApplication>(argc, argv);
}
