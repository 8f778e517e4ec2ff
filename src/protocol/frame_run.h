#pragma once
// Whole frames (length fields included) cut off the front of the receive buffer, to be
// dispatched later in arrival order. `frames` lies in `owner`'s memory: a run shares the
// buffer it was cut from rather than copying it, and keeps it alive until it is dropped.

#include <QByteArray>
#include <QByteArrayView>

namespace torvane {

struct FrameRun {
    QByteArray owner;
    QByteArrayView frames;

    // A run of all of `bytes`.
    static FrameRun of(QByteArray bytes) {
        const QByteArrayView all(bytes);  // the bytes stay where they are when moved
        return FrameRun{std::move(bytes), all};
    }
    bool isEmpty() const { return frames.isEmpty(); }
    qsizetype size() const { return frames.size(); }
    const char* data() const { return frames.data(); }
};

}  // namespace torvane
