#pragma once
// Hands a burst of packets to a receiver the way a socket does: the greeting first, then
// the bytes in 64 KiB reads, each read cut and dispatched as far as it goes.

#include "protocol/dispatcher.h"
#include "protocol/receiver.h"

#include <QByteArray>
#include <algorithm>

namespace torvane::bench {

inline void FeedInReads(Receiver& r, const Dispatcher& d, const QByteArray& greeting, const QByteArray& burst) {
    r.reset();
    r.append(greeting);
    r.next(d);
    constexpr qsizetype Read = 64 * 1024;
    for (qsizetype at = 0; at < burst.size(); at += Read) {
        r.append(QByteArrayView(burst).sliced(at, std::min(Read, burst.size() - at)));
        while (r.next(d) == Receiver::Step::Dispatched) {}
    }
}

}  // namespace torvane::bench
