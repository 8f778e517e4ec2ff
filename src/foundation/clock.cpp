#include "foundation/clock.h"

#include <QElapsedTimer>

namespace torvane {

qint64 Clock::now() const {
    // Local wall time read as if it were UTC, which is what the program's scale means:
    // UTC plus the local offset. Finding the offset consults the time zone files, and a
    // login asks for the time thousands of times a second, so each thread finds it once
    // per second (a change of zone or of summer time shows within that second).
    thread_local qint64 offsetSecond = -1, offsetMs = 0;
    const qint64 utcMs = QDateTime::currentMSecsSinceEpoch();
    if (utcMs / 1000 != offsetSecond) {
        offsetSecond = utcMs / 1000;
        offsetMs = qint64(QDateTime::fromMSecsSinceEpoch(utcMs).offsetFromUtc()) * 1000;
    }
    return (utcMs + offsetMs + 500) / 1000;
}

qint64 Clock::monotonicMs() const {
    static QElapsedTimer timer = [] { QElapsedTimer t; t.start(); return t; }();
    return timer.elapsed();
}

}  // namespace torvane
