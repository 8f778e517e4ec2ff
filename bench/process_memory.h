#pragma once
// This process's resident memory, from /proc: the peak so far (VmHWM) and now (VmRSS).

#include <QByteArray>
#include <QFile>

namespace torvane::bench {

// A "Vm...:" line of /proc/self/status in MB; 0 when it cannot be read.
inline double ProcStatusMb(const QByteArray& field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith(field + ':')) continue;
        return line.mid(field.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;  // kB
    }
    return 0;
}

inline double PeakRssMb() { return ProcStatusMb("VmHWM"); }
inline double RssMb() { return ProcStatusMb("VmRSS"); }

}  // namespace torvane::bench
