#pragma once
// The simulated core as a process of its own, listening on a port the system picks, so
// the program under measurement shares nothing with it but the loopback connection.

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace torvane::bench {

// Starts the simulator built beside the benchmarks with `arguments` (the port is added)
// and returns the port it listens on, or 0 when it did not come up.
inline quint16 StartCoreProcess(QProcess& process, const QStringList& arguments) {
    process.start(QStringLiteral(FAKECORE_BINARY), QStringList{"--port", "0"} + arguments);
    if (!process.waitForStarted(5000)) return 0;
    QByteArray out;
    while (!out.contains('\n') && process.waitForReadyRead(5000)) out += process.readLine();
    static const QRegularExpression listening(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
    const auto m = listening.match(QString::fromUtf8(out));
    return m.hasMatch() ? quint16(m.captured(1).toUInt()) : 0;
}

inline void StopCoreProcess(QProcess& process) {
    process.kill();
    process.waitForFinished(5000);
}

}  // namespace torvane::bench
