// The whole program logs in to the generated big core: the main window with its six
// views shown offscreen, started up from a config.ini that names the simulated core,
// which runs as a process of its own (`fakecore --bigcore`) on a loopback port. One login,
// five figures:
//   login_ms    from the handshake (the core's first byte; the burst follows our password
//               at once) until the burst's last packet was applied and the program settled:
//               no re-sort pending and no turn of the event loop longer than a quiet one
//               (StallProbe's busy gap) for SettleQuietMs; the quiet wait is not counted
//   stall_ms    the longest time a 1 ms probe timer waited beyond its interval meanwhile
//   login_cpu_ms the main thread's CPU time over the same span
//   peak_rss_MB the process's peak resident memory (VmHWM) once settled
//   cut_ms      in the same run, the receiver cutting the same bytes into frames with no
//               decoder behind it, in CPU time (the bytes generated piece by piece,
//               generation not timed; each piece cut three times, the fastest counted)
// and whether each goal holds: no stall over 16 ms, at most 400 MB.
//
// The simulator is a separate process rather than a thread: its generating and writing
// then never runs on, or is blocked by, the program's event loop, as with a real core.
// TORVANE_BIGCORE="servers=5000 clients=1000 ..." picks a smaller shape (the words of the
// simulator's `bigcore` step) for profiling; the default is the simulator's own big core.
// TORVANE_REPLAY=FILE logs in to a recording of a real core instead (`fakecore --replay`,
// tests/data/recorded): the burst ends when the program has taken and cut all its bytes.
#include "core_process.h"
#include "process_memory.h"
#include "socket_reads.h"
#include "stall_probe.h"
#include "timed_application.h"

#include "core_link/core_connection.h"
#include "fakecore/big_core.h"
#include "fakecore/fake_core.h"
#include "foundation/clock.h"
#include "foundation/console.h"
#include "program/lifecycle.h"
#include "program/program.h"
#include "support/scripted_prompter.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <QtEndian>

#include <cstdio>
#include <functional>
#include <optional>

using namespace torvane;

namespace {

constexpr double SettleQuietMs = 200;
constexpr int LoginTimeoutMs = 60'000;
constexpr double GoalStallMs = 16;
constexpr double GoalPeakMb = 400;

struct Figures {
    bool done = false;
    double loginMs = 0;
    double stallMs = 0;
    double workMs = 0;
    double workAtMs = 0;  // when the turn with the most CPU time ended, from the first byte
    double lastPacketMs = 0;
    std::string longestEvents;  // the events whose handling took most CPU time
    std::string costliestKinds;  // the kinds of event that took most CPU time in all
    double loginCpuMs = 0;
    double peakMb = 0;
    double firstByteMb = 0;  // resident when the login began
    long loginFaults = 0;    // minor page faults from the first byte until settled
    double cutMs = 0;
    double generateMs = 0;
    qint64 frames = 0;
    qint64 bytes = 0;
};
Figures g_figures;

QString shapeWords() { return qEnvironmentVariable("TORVANE_BIGCORE"); }
QString replayPath() { return qEnvironmentVariable("TORVANE_REPLAY"); }

// A recording of a real core's connection: its greeting, then the burst.
struct Recording {
    qint64 bytes = 0;  // all of it, greeting included
    QByteArray burst;  // what follows the greeting; empty when the file cannot be read
};
Recording readRecording(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray recorded = file.readAll();
    if (recorded.size() < 4) return {};
    const qint64 greeting = 4 + qint64(qFromLittleEndian<quint32>(recorded.constData()));
    if (greeting >= recorded.size()) return {};
    return {recorded.size(), recorded.sliced(greeting)};
}

// The simulator's arguments for the chosen shape, or none when the shape is not understood.
std::optional<QStringList> coreArguments(const QString& scenarioPath) {
    if (!replayPath().isEmpty()) return QStringList{"--replay", replayPath()};
    const QString words = shapeWords();
    if (words.isEmpty()) return QStringList{"--bigcore", "--ahead"};
    // What --bigcore plays, with the shape's words.
    QFile scenario(scenarioPath);
    if (!scenario.open(QIODevice::WriteOnly)) return std::nullopt;
    scenario.write(QStringLiteral("wait-for 5\nbigcore %1\ntrickle\n").arg(words).toUtf8());
    return QStringList{"--scenario", scenarioPath, "--ahead"};
}

bool writeConfig(const QString& dir, quint16 port) {
    QFile config(QDir(dir).filePath(QStringLiteral("config.ini")));
    if (!config.open(QIODevice::WriteOnly)) return false;
    const QByteArray text = QStringLiteral("[cfg]\nserver=127.0.0.1\nport=%1\n").arg(port).toUtf8();
    return config.write(text) == text.size();
}

// The receiver alone over the burst's bytes, in socket-sized reads; only the cutting is
// timed. `fill` hands out the bytes piece by piece, false with the last one. Returns false
// if a frame would not cut.
bool cutSameBytes(const std::function<bool(QByteArray& piece)>& fill, Figures& f) {
    const Dispatcher nobody;
    Receiver receiver;
    receiver.reset();
    receiver.append(fakecore::coreProtocolLong(41));
    if (receiver.next(nobody) != Receiver::Step::Dispatched) return false;
    QByteArray piece;
    double generateMs = 0;
    for (bool more = true; more;) {
        piece.clear();
        double at = bench::StallProbe::threadCpuMs();
        more = fill(piece);
        generateMs += bench::StallProbe::threadCpuMs() - at;
        // Each piece cut three times from the same receiver state, the fastest counted:
        // on a shared machine one pass may lose its cache to other work.
        double best = 0;
        qint64 frames = 0;
        Receiver after;
        for (int pass = 0; pass < 3; ++pass) {
            Receiver copy = receiver;
            at = bench::StallProbe::threadCpuMs();
            frames = bench::FeedReads(copy, nobody, piece);
            const double took = bench::StallProbe::threadCpuMs() - at;
            best = pass == 0 ? took : std::min(best, took);
            after = copy;
        }
        receiver = after;
        f.cutMs += best;
        f.frames += frames;
    }
    f.generateMs = generateMs;
    return receiver.buffered() == 0;
}

void BM_LoginToBigCore(benchmark::State& state) {
    QString error;
    const auto shape = fakecore::parseBigCoreShape(shapeWords(), &error);
    if (!shape) {
        state.SkipWithError(qPrintable(QStringLiteral("TORVANE_BIGCORE: ") + error));
        return;
    }
    const QString last = QString::fromLatin1(
        fakecore::consoleAnswerLine(fakecore::consoleAnswerLines(shape->consoleBytes) - 1));
    const Recording replay = replayPath().isEmpty() ? Recording() : readRecording(replayPath());
    if (!replayPath().isEmpty() && replay.burst.isEmpty()) {
        state.SkipWithError(qPrintable(QStringLiteral("TORVANE_REPLAY: no frames after a greeting in ") + replayPath()));
        return;
    }

    for (auto _ : state) {
        QTemporaryDir dir;
        // Column layouts go to this run's own folder, not the user's.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        QProcess core;
        const auto arguments = coreArguments(dir.filePath(QStringLiteral("bigcore.scenario")));
        const quint16 port = arguments ? bench::StartCoreProcess(core, *arguments) : 0;
        if (port == 0 || !writeConfig(dir.path(), port)) {
            state.SkipWithError("the simulated core did not start");
            return;
        }

        test::ScriptedPrompter prompter;
        test::RecordingDesktop desktop;
        Clock clock;
        Program program(prompter, desktop, clock, dir.path());
        MainWindow window(program);
        bench::StallProbe probe;
        std::optional<double> firstByte, lastPacket, settled;
        double cpuAtFirstByte = 0, cpuAtSettled = 0, rssAtFirstByte = 0;
        long faultsAtFirstByte = 0, faultsAtSettled = 0;
        QObject::connect(&program.connection(), &CoreConnection::handshakeDone, [&] {
            firstByte = probe.nowMs();
            cpuAtFirstByte = bench::StallProbe::threadCpuMs();
            faultsAtFirstByte = bench::MinorFaults();
            rssAtFirstByte = bench::RssMb();
            probe.resetLongest();  // the stalls of the login only, not of the window opening
            static_cast<bench::TimedApplication*>(qApp)->startTiming();
        });
        QObject::connect(&program.console(), &Console::lineAdded, [&](const QString& line) {
            if (!lastPacket && replay.burst.isEmpty() && line == last) lastPacket = probe.nowMs();
        });
        const auto sortPending = [&] {
            for (const QString& name : program.lists().names())
                if (program.lists().get(name).sortPending()) return true;
            return false;
        };
        QEventLoop loop;
        QTimer settleCheck;
        settleCheck.setObjectName(QStringLiteral("settleCheck"));
        QObject::connect(&settleCheck, &QTimer::timeout, [&] {
            // A recording ends with no line of its own: its last packet is in once every
            // byte came and was cut.
            const Receiver& received = program.connection().receiver();
            if (!lastPacket && !replay.burst.isEmpty() && firstByte && received.receivedBytes() == replay.bytes &&
                received.buffered() == 0)
                lastPacket = probe.nowMs();
            if (!lastPacket) return;
            const double since = std::max(*lastPacket, probe.lastBusyEndMs());
            if (probe.nowMs() - since >= SettleQuietMs && !sortPending()) {
                settled = since;
                cpuAtSettled = bench::StallProbe::threadCpuMs();
                faultsAtSettled = bench::MinorFaults();
                loop.quit();
            }
        });
        QTimer::singleShot(LoginTimeoutMs, &loop, &QEventLoop::quit);

        // As the program starts: config.ini read, the start-up timer shows the window and
        // connects.
        probe.start();
        settleCheck.start(10);
        program.lifecycle().startUp();
        window.applySavedSize();
        loop.exec();
        probe.stop();
        auto* app = static_cast<bench::TimedApplication*>(qApp);
        app->stopTiming();
        settleCheck.stop();

        if (!firstByte || !settled) {
            QString why = !firstByte    ? QStringLiteral("the program did not log in")
                          : !lastPacket ? QStringLiteral("the burst's last packet did not arrive")
                                        : QStringLiteral("never settled: last packet at %1 ms, last busy turn "
                                                         "ended at %2 ms of %3 ms, a sort pending: %4")
                                              .arg(*lastPacket - *firstByte)
                                              .arg(probe.lastBusyEndMs() - *firstByte)
                                              .arg(probe.nowMs() - *firstByte)
                                              .arg(sortPending() ? "yes" : "no");
            state.SkipWithError(qPrintable(why));
            bench::StopCoreProcess(core);
            return;
        }
        Figures f;
        f.loginMs = *settled - *firstByte;
        f.stallMs = probe.longestStallMs();
        f.workMs = probe.longestWorkMs();
        f.workAtMs = probe.longestWorkEndMs() - *firstByte;
        f.lastPacketMs = *lastPacket - *firstByte;
        for (const auto& e : app->longestEvents())
            f.longestEvents += QStringLiteral("    %1 ms of CPU time, %2, ended at %3 ms\n")
                                   .arg(e.cpuMs, 0, 'f', 1)
                                   .arg(e.what)
                                   .arg(e.endMs, 0, 'f', 0)
                                   .toStdString();
        for (const auto& k : app->costliestKinds(6))
            f.costliestKinds += QStringLiteral("    %1 ms of CPU time in %2 events, %3\n")
                                    .arg(k.cpuMs, 0, 'f', 1)
                                    .arg(k.count)
                                    .arg(k.what)
                                    .toStdString();
        f.loginCpuMs = cpuAtSettled - cpuAtFirstByte;
        f.peakMb = bench::PeakRssMb();
        f.firstByteMb = rssAtFirstByte;
        f.loginFaults = faultsAtSettled - faultsAtFirstByte;
        for (const QString& name : program.lists().names())
            state.counters["rows_" + name.toStdString()] = program.lists().get(name).count();
        program.connection().setShuttingDown();
        program.connection().disconnectFromCore();
        bench::StopCoreProcess(core);

        fakecore::BigCoreBurst burst(*shape);
        const auto fill = [&](QByteArray& piece) {
            if (!replay.burst.isEmpty()) {
                piece = replay.burst;
                return false;
            }
            return burst.fill(piece, 4 * 1024 * 1024);
        };
        if (!cutSameBytes(fill, f)) {
            state.SkipWithError("the receiver did not cut the burst into whole frames");
            return;
        }
        f.bytes = replay.burst.isEmpty() ? burst.bytes() : replay.burst.size();
        f.done = true;
        state.SetIterationTime(f.loginMs / 1000.0);
        state.counters["login_ms"] = f.loginMs;
        state.counters["cut_ms"] = f.cutMs;
        state.counters["login_per_cut"] = f.loginMs / f.cutMs;
        state.counters["stall_ms"] = f.stallMs;
        state.counters["stall_cpu_ms"] = f.workMs;
        state.counters["stall_cpu_at_ms"] = f.workAtMs;
        state.counters["last_packet_ms"] = f.lastPacketMs;
        state.counters["login_cpu_ms"] = f.loginCpuMs;
        state.counters["peak_rss_MB"] = f.peakMb;
        state.counters["login_page_faults"] = double(f.loginFaults);
        state.counters["frames"] = double(f.frames);
        state.counters["burst_MB"] = double(f.bytes) / (1024.0 * 1024.0);
        state.counters["generate_ms"] = f.generateMs;
        g_figures = f;
    }
}
BENCHMARK(BM_LoginToBigCore)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Each goal is judged on the wall clock, as asked, and on the main thread's CPU time,
// which is what the program itself spent when the machine is shared with other work.
void printGoals(const Figures& f) {
    const auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
    std::printf("(a) login %.0f ms, main thread CPU %.0f ms (%.1f and %.1f x the cutting)\n", f.loginMs,
                f.loginCpuMs, f.loginMs / f.cutMs, f.loginCpuMs / f.cutMs);
    std::printf("(b) longest stall %.1f ms: goal <= %.0f ms %s; longest CPU time between probe runs %.1f ms %s\n",
                f.stallMs, GoalStallMs, verdict(f.stallMs <= GoalStallMs), f.workMs, verdict(f.workMs <= GoalStallMs));
    std::printf("    the longest events (from the first byte; the last packet came at %.0f ms):\n%s", f.lastPacketMs,
                f.longestEvents.c_str());
    std::printf("    where the CPU time went, by kind of event:\n%s", f.costliestKinds.c_str());
    std::printf("(c) peak resident %.0f MB: goal <= %.0f MB %s; %.0f MB at the first byte, %ld page faults during the "
                "login\n",
                f.peakMb, GoalPeakMb, verdict(f.peakMb <= GoalPeakMb), f.firstByteMb, f.loginFaults);
    std::printf("(d) cutting %.1f ms for %lld frames, %.1f MB (generating them took %.0f ms, not counted)\n", f.cutMs,
                static_cast<long long>(f.frames), double(f.bytes) / (1024.0 * 1024.0), f.generateMs);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    bench::TimedApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QStandardPaths::setTestModeEnabled(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_figures.done) printGoals(g_figures);
    return 0;
}
