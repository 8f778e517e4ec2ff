#pragma once
// Paces the frames of a window. While the core sends a burst, every turn of the event loop
// changes some list, and unpaced the window drew a new frame after each short receive
// slice: at 70 frames a second it spent more time drawing than applying the burst. A frame
// now starts no sooner than eight times the last frame's drawing time after the last one
// began (at least 16 ms, at most 100 ms apart), so drawing takes at most about an eighth
// of the time, and a window that draws quickly still draws at 60 frames a second.
//
// The window hands each update request to frame(): one that comes too early is held back,
// and a timer asks for the frame again when it is due.

#include <QTimer>
#include <functional>

namespace torvane {

class Clock;

class FramePacer {
public:
    static constexpr qint64 MinGapMs = 16;
    static constexpr qint64 MaxGapMs = 100;
    static constexpr qint64 GapPerDrawingMs = 8;

    // `request` asks the window for a frame again (posts it an update request).
    FramePacer(const Clock& clock, std::function<void()> request);

    // Draws now (returns `draw`'s result) or holds the frame back (returns true).
    bool frame(const std::function<bool()>& draw);

    bool frameHeldBack() const { return m_due.isActive(); }
    qint64 gapMs() const;  // the time from one frame's start to the next one's

private:
    const Clock& m_clock;
    std::function<void()> m_request;
    QTimer m_due;
    qint64 m_lastStart = 0;
    qint64 m_lastCost = 0;
    bool m_drawn = false;
    bool m_released = false;  // the held-back frame's time has come
};

}  // namespace torvane
