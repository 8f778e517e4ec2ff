#pragma once
#include <QDateTime>
#include <cstdint>
#include <utility>

namespace torvane {

// "Now" on the program's scale: the local date and time counted as seconds since
// 1970-01-01 00:00, to the nearest second. Injectable so tests move time without sleeping.
class Clock {
public:
    virtual ~Clock() = default;
    virtual qint64 now() const;
    // Milliseconds of a monotonic clock, for pacing work inside one event-loop turn.
    virtual qint64 monotonicMs() const;
};

// A clock that only moves when told to.
class ManualClock : public Clock {
public:
    qint64 now() const override { return m_now; }
    qint64 monotonicMs() const override { return std::exchange(m_ms, m_ms + m_stepPerReadingMs); }
    void set(qint64 seconds) { m_now = seconds; }
    void advance(qint64 seconds) { m_now += seconds; m_ms += seconds * 1000; }
    void advanceMs(qint64 ms) { m_ms += ms; }
    // From now on every reading of the monotonic time moves it on by `ms` afterwards, as
    // if whatever ran between two readings took that long.
    void setStepPerReadingMs(qint64 ms) { m_stepPerReadingMs = ms; }

private:
    qint64 m_now = 1'700'000'000;
    mutable qint64 m_ms = 0;
    qint64 m_stepPerReadingMs = 0;
};

}  // namespace torvane
