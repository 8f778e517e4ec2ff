#pragma once
// The last 350 samples of the core's total download and upload rates, oldest first.

#include <QtGlobal>
#include <array>

namespace torvane {

struct RateSample {
    double time = 0;  // when taken, program seconds (kept, not drawn)
    qint32 rate = 0;  // bytes per second
};

class RateHistory {
public:
    static constexpr int Length = 350;
    using Series = std::array<RateSample, Length>;  // [0] oldest, [Length - 1] newest

    const Series& download() const { return m_download; }
    const Series& upload() const { return m_upload; }

    // When the next sample is due; 0 means at the first chance.
    double NextRateSampleTime = 0;

    // Every sample and the due time back to zero.
    void reset();
    // Takes a sample when `now` is past the due time and the interval is positive, and
    // schedules the next one `interval` seconds on. Returns whether a sample was taken.
    bool sample(double now, int interval, qint32 downloadRate, qint32 uploadRate);

private:
    Series m_download{};
    Series m_upload{};
    bool m_sampled = false;  // a sample was taken since the last reset
};

}  // namespace torvane
