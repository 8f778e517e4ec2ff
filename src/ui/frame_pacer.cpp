/*
 * Draws or defers by comparing the clock with the last start plus gapMs(); the timer's timeout
 * sets m_released before it asks for a frame, so that the next frame() draws without another wait.
 */
#include "ui/frame_pacer.h"

#include "foundation/clock.h"

#include <algorithm>

namespace torvane {

FramePacer::FramePacer(const Clock& clock, std::function<void()> request)
    : m_clock(clock), m_request(std::move(request)) {
    m_due.setSingleShot(true);
    m_due.setTimerType(Qt::PreciseTimer);
    m_due.setObjectName(QStringLiteral("framePacer"));
    QObject::connect(&m_due, &QTimer::timeout, [this] {
        m_released = true;
        m_request();
    });
}

// A drawing of 5 ms gives a gap of 40; 1 ms gives 8, raised to 16; 20 ms gives 160, cut to 100.
qint64 FramePacer::gapMs() const { return std::clamp(m_lastCost * GapPerDrawingMs, MinGapMs, MaxGapMs); }

bool FramePacer::frame(const std::function<bool()>& draw) {
    const qint64 now = m_clock.monotonicMs();
    const qint64 wait = m_drawn ? m_lastStart + gapMs() - now : 0;
    if (wait > 0 && !m_released) {
        if (!m_due.isActive()) m_due.start(int(wait));
        return true;
    }
    m_due.stop();
    m_released = false;
    m_drawn = true;
    m_lastStart = now;
    const bool result = draw();
    m_lastCost = m_clock.monotonicMs() - now;
    return result;
}

}  // namespace torvane
