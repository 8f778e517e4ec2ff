#pragma once
// This process's resident memory, from /proc: the peak so far (VmHWM) and now (VmRSS), and
// the pages it has faulted in so far.

#include <QByteArray>
#include <QFile>

#include <sys/resource.h>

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
// Starts the peak over at the resident memory of now, so that one case of several in a
// process has a peak of its own; false when the kernel does not allow it.
inline bool ResetPeakRss() {
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

// Minor page faults of all the process's threads: mostly pages of memory touched for the
// first time, each costing a trip into the kernel and a zeroed page. Unlike a time, the
// count is the same from run to run, so it shows a change in memory traffic that the
// machine's noise hides.
inline long MinorFaults() {
    rusage usage{};
    return getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_minflt : 0;
}

}  // namespace torvane::bench
