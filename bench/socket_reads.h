#pragma once
// Hands bytes to a receiver the way a socket does: in 64 KiB reads, each read cut and
// dispatched as far as it goes.

#include "protocol/dispatcher.h"
#include "protocol/receiver.h"

#include <QByteArray>
#include <algorithm>

namespace torvane::bench {

// Returns the packets dispatched; a packet split over two calls counts in the second.
inline qint64 FeedReads(Receiver& r, const Dispatcher& d, QByteArrayView bytes) {
    constexpr qsizetype Read = 64 * 1024;
    qint64 packets = 0;
    for (qsizetype at = 0; at < bytes.size(); at += Read) {
        r.append(bytes.sliced(at, std::min(Read, bytes.size() - at)));
        while (r.next(d) == Receiver::Step::Dispatched) ++packets;
    }
    return packets;
}

// A whole burst on a fresh receiver: the greeting first, then the bytes.
inline void FeedInReads(Receiver& r, const Dispatcher& d, const QByteArray& greeting, const QByteArray& burst) {
    r.reset();
    r.append(greeting);
    r.next(d);
    FeedReads(r, d, burst);
}

}  // namespace torvane::bench
