#pragma once
// A 1 ms timer that notes how late the event loop ran it: the longest stall (a turn of
// the loop that kept the window from painting and the user from clicking), and when the
// last busy turn ended, so a caller can tell the program has settled.
//
// Each gap between two runs is measured twice: on the wall clock, and as the CPU time
// this thread spent in it. On a machine shared with other work the wall clock also counts
// the time the scheduler gave to others; the thread's CPU time is what the program itself
// kept the loop busy with. A turn is busy when its CPU time reaches the busy gap.

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <ctime>

namespace torvane::bench {

class StallProbe {
public:
    static constexpr int IntervalMs = 1;

    explicit StallProbe(double busyGapMs = 4.0) : m_busyGapMs(busyGapMs) {
        m_timer.setObjectName(QStringLiteral("stallProbe"));
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(IntervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }

    void start() {
        m_clock.start();
        m_lastRun = 0;
        m_lastCpu = threadCpuMs();
        m_lastBusyEnd = 0;
        resetLongest();
        m_timer.start();
    }
    void stop() { m_timer.stop(); }

    double nowMs() const { return double(m_clock.nsecsElapsed()) / 1e6; }
    // This thread's CPU time, from any fixed origin.
    static double threadCpuMs() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }
    // The longest time the probe waited beyond its interval, on the wall clock.
    double longestStallMs() const { return m_longestLate; }
    // The most CPU time this thread spent between two runs of the probe.
    double longestWorkMs() const { return m_longestWork; }
    double longestWorkEndMs() const { return m_longestWorkEnd; }  // when that turn ended
    // Since start(): when the last busy turn ended (0 if none yet).
    double lastBusyEndMs() const { return m_lastBusyEnd; }
    // Lets a caller measure the stalls of one phase only.
    void resetLongest() {
        m_longestLate = 0;
        m_longestWork = 0;
    }

private:
    void tick() {
        const double now = nowMs();
        const double cpu = threadCpuMs();
        const double work = cpu - m_lastCpu;
        m_longestLate = std::max(m_longestLate, now - m_lastRun - IntervalMs);
        if (work > m_longestWork) {
            m_longestWork = work;
            m_longestWorkEnd = now;
        }
        if (work >= m_busyGapMs) m_lastBusyEnd = now;
        m_lastRun = now;
        m_lastCpu = cpu;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_busyGapMs;
    double m_lastRun = 0;
    double m_lastCpu = 0;
    double m_lastBusyEnd = 0;
    double m_longestLate = 0;
    double m_longestWork = 0;
    double m_longestWorkEnd = 0;
};

}  // namespace torvane::bench
