// The servers of a big core: 50,000 ServerInfo records cut from the byte stream alone,
// then cut and applied (the scratch file written, rows made for the active ones), then
// "Show all servers" over all of them; with the peak memory of the process.
//
//   build/bench/servers_bench [servers]

#include "fakecore/big_core.h"
#include "foundation/clock.h"
#include "foundation/prompter.h"
#include "foundation/report_list/report_list.h"
#include "program/program.h"
#include "protocol/receiver.h"
#include "support/scripted_prompter.h"
#include "servers/servers.h"
#include "settings/settings.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>

using namespace torvane;

namespace {


QByteArray serverBurst(int servers) {
    fakecore::BigCoreShape shape;
    shape.downloads = shape.clients = shape.results = shape.options = 0;
    shape.consoleBytes = 0;
    shape.servers = servers;
    fakecore::BigCoreBurst burst(shape);
    QByteArray bytes;
    while (burst.fill(bytes, 1 << 20)) {}
    return bytes;
}

// Hands the bytes over in 64 KiB reads, as a socket would, and cuts every frame.
double feedMs(const QByteArray& bytes, const Dispatcher& dispatcher) {
    Receiver r;
    r.reset();
    r.append(QByteArray::fromHex("0600000000000b000000"));  // a version 11 greeting
    r.next(dispatcher);
    QElapsedTimer t;
    t.start();
    constexpr qsizetype Read = 64 * 1024;
    for (qsizetype at = 0; at < bytes.size(); at += Read) {
        r.append(QByteArrayView(bytes).sliced(at, std::min(Read, bytes.size() - at)));
        while (r.next(dispatcher) == Receiver::Step::Dispatched) {}
    }
    return t.nsecsElapsed() / 1e6;
}

long statusKb(const char* field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLong();
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 50000;
    const QByteArray bytes = serverBurst(count);

    Dispatcher none;
    none.add(0, [](QByteArrayView) {});
    const double cutMs = feedMs(bytes, none);

    test::ScriptedPrompter prompter;
    test::RecordingDesktop desktop;
    Clock clock;
    QTemporaryDir dir;
    Program program(prompter, desktop, clock, dir.path());
    program.settings().set(S::displayflags, false);  // no look-ups: this machine has no registry to ask
    program.hooks().runConnected();                   // the scratch file of a connection
    Servers& servers = program.servers();
    servers.list().sortBy(SvUsers, true);
    const long rssBefore = statusKb("VmRSS:");
    const double applyMs = feedMs(bytes, program.dispatcher());
    QElapsedTimer t;
    t.start();
    QCoreApplication::processEvents();  // the re-sort the burst asked for
    const double settleMs = t.nsecsElapsed() / 1e6;
    const int activeRows = servers.list().count();

    // Show all, run as the window runs it: slices between event-loop turns.
    int slices = 0;
    t.restart();
    servers.toggleShowAll();
    while (servers.rebuilding()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        ++slices;
    }
    QCoreApplication::processEvents();
    const double showAllMs = t.nsecsElapsed() / 1e6;

    std::printf("servers                 %d (%lld bytes of frames)\n", servers.table().count(),
                static_cast<long long>(bytes.size()));
    std::printf("cutting alone           %8.1f ms\n", cutMs);
    std::printf("cutting and applying    %8.1f ms (%.1fx cutting), then %.1f ms re-sort; %d active rows\n", applyMs,
                applyMs / cutMs, settleMs, activeRows);
    std::printf("show all servers        %8.1f ms in %d event-loop turns; %d rows\n", showAllMs, slices,
                servers.list().count());
    std::printf("scratch file            %lld bytes\n", static_cast<long long>(QFileInfo(servers.scratchPath()).size()));
    std::printf("resident memory         %ld kB after the burst (+%ld kB), peak %ld kB\n", statusKb("VmRSS:"),
                statusKb("VmRSS:") - rssBefore, statusKb("VmHWM:"));
    program.hooks().runDisconnected();
    return 0;
}
