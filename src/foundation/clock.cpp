#include "foundation/clock.h"

#include <QElapsedTimer>

namespace torvane {

qint64 Clock::now() const {
    // Local wall time read as if it were UTC, which is what the program's scale means.
    const QDateTime local = QDateTime::currentDateTime();
    const QDateTime asUtc(local.date(), local.time(), Qt::UTC);
    return (asUtc.toMSecsSinceEpoch() + 500) / 1000;
}

qint64 Clock::monotonicMs() const {
    static QElapsedTimer timer = [] { QElapsedTimer t; t.start(); return t; }();
    return timer.elapsed();
}

}  // namespace torvane
