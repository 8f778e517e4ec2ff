#include "foundation/clock.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <thread>

using namespace torvane;

namespace {

// The local wall time read as if it were UTC, worked out from scratch.
qint64 localAsUtc() {
    const QDateTime local = QDateTime::currentDateTime();
    return (QDateTime(local.date(), local.time(), Qt::UTC).toMSecsSinceEpoch() + 500) / 1000;
}

// Zones with whole, half and quarter hour offsets on both sides of UTC. Each is read on a
// thread of its own, which has not yet kept an offset.
TEST(Clock, NowIsTheLocalWallTimeOnTheSecondScale) {
    const QByteArray saved = qgetenv("TZ");
    for (const char* zone : {"UTC", "America/New_York", "Asia/Kolkata", "Pacific/Chatham", "America/St_Johns"}) {
        qputenv("TZ", zone);
        tzset();
        qint64 before = 0, now = 0, after = 0;
        std::thread([&] {
            before = localAsUtc();
            now = Clock().now();
            after = localAsUtc();
        }).join();
        EXPECT_GE(now, before) << zone;
        EXPECT_LE(now, after) << zone;
    }
    if (saved.isNull()) qunsetenv("TZ");
    else qputenv("TZ", saved);
    tzset();
}

}  // namespace
