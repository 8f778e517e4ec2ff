#include "supervisor/rate_history.h"

#include <algorithm>

namespace torvane {

void RateHistory::reset() {
    NextRateSampleTime = 0;
    // Every connect resets; a history that took no sample since is zero already.
    if (!m_sampled) return;
    m_download.fill({});
    m_upload.fill({});
    m_sampled = false;
}

bool RateHistory::sample(double now, int interval, qint32 downloadRate, qint32 uploadRate) {
    if (!(now > NextRateSampleTime)) return false;
    NextRateSampleTime = now + interval;
    if (interval <= 0) return false;
    m_sampled = true;
    for (Series* s : {&m_download, &m_upload}) std::shift_left(s->begin(), s->end(), 1);
    m_download.back() = {now, downloadRate};
    m_upload.back() = {now, uploadRate};
    return true;
}

}  // namespace torvane
