// A console answer of 2 MB and of 60 MB in lines of 64 bytes, and of 60 MB in one line
// without a line feed, from the simulated core (its own process, over loopback) into the
// program with its console strip on screen: the process's peak resident memory while the
// answer arrived (the peak starts over for each case) and how far it rose above the
// memory before, the resident memory afterwards, and the longest time the event loop went
// without running a 1 ms probe timer, with the main thread's CPU time in it. Not a timing
// of the loop's speed: one pass per answer, figures as counters.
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

#include <algorithm>
#include <memory>

using namespace torvane;

namespace {

// Starts the simulator with a scenario that answers the login with one long console
// text, in lines or as one line; returns its port, or 0.
quint16 startCore(QProcess& process, const QString& scenarioPath, qint64 bytes, bool oneLine) {
    QFile scenario(scenarioPath);
    if (!scenario.open(QIODevice::WriteOnly)) return 0;
    scenario.write(QStringLiteral("wait-for 5\nbigcore downloads=0 servers=0 clients=0 results=0 options=0 "
                                  "console=%1%2\n")
                       .arg(bytes)
                       .arg(oneLine ? QStringLiteral(" oneline") : QString())
                       .toUtf8());
    scenario.close();
    return bench::StartCoreProcess(process, {"--scenario", scenarioPath});
}

void BM_ConsoleAnswer(benchmark::State& state) {
    const qint64 bytes = state.range(0) * 1024 * 1024;
    const bool oneLine = state.range(1) != 0;
    // The answer's last line; of one line, the start that line shows.
    const QString last = QString::fromLatin1(fakecore::consoleAnswerLine(fakecore::consoleAnswerLines(bytes) - 1));
    const QString oneLineStart = QString::fromLatin1(fakecore::consoleAnswerLine(0) + ' ');
    const auto isLast = [&](const QString& line) { return oneLine ? line.startsWith(oneLineStart) : line == last; };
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
        const quint16 port = startCore(core, dir.filePath("answer.scenario"), bytes, oneLine);
        if (port == 0) {
            state.SkipWithError("the simulated core did not start");
            return;
        }
        program->settings().set(S::host, "127.0.0.1");
        program->settings().set(S::port, QString::number(port));
        const double rssBefore = bench::RssMb();
        if (!bench::ResetPeakRss()) state.SkipWithError("the kernel does not start the peak memory over");
        state.ResumeTiming();

        bench::StallProbe probe;
        probe.start();
        program->connection().connectToCore();
        QEventLoop loop;
        QObject::connect(&program->console(), &Console::lineAdded, &loop, [&](const QString& line) {
            if (isLast(line)) QTimer::singleShot(0, &loop, &QEventLoop::quit);  // the box gets its batch first
        });
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        loop.exec();
        const bool arrived = std::any_of(program->console().lines().cbegin(), program->console().lines().cend(), isLast);
        const double arrival = probe.nowMs();
        probe.stop();

        state.PauseTiming();
        if (!arrived) state.SkipWithError("the answer did not arrive");
        state.counters["peak_rss_MB"] = bench::PeakRssMb();
        state.counters["peak_growth_MB"] = bench::PeakRssMb() - rssBefore;
        state.counters["rss_growth_MB"] = bench::RssMb() - rssBefore;
        state.counters["longest_stall_ms"] = probe.longestStallMs();
        // The main thread's CPU time in that longest gap: what the program spent, whatever the
        // machine's other work added to the wall clock.
        state.counters["longest_stall_cpu_ms"] = probe.longestWorkMs();
        state.counters["arrival_ms"] = arrival;
        state.counters["console_lines"] = double(program->console().lines().size());
        program->connection().setShuttingDown();
        program->connection().disconnectFromCore();
        bench::StopCoreProcess(core);
        state.ResumeTiming();
    }
}
// Megabytes, and whether the answer is one line.
BENCHMARK(BM_ConsoleAnswer)
    ->ArgNames({"MB", "one_line"})
    ->Args({2, 0})
    ->Args({60, 0})
    ->Args({60, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return torvane::bench::RunBenchmarks<QApplication>(argc, argv);
}
