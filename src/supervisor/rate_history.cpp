#include "supervisor/rate_history.h"

#include <algorithm>

namespace torvane {

void RateHistory::reset() {
    m_download.fill({});
    m_upload.fill({});
    NextRateSampleTime = 0;
}

bool RateHistory::sample(double now, int interval, qint32 downloadRate, qint32 uploadRate) {
    if (!(now > NextRateSampleTime)) return false;
    NextRateSampleTime = now + interval;
    if (interval <= 0) return false;
    for (Series* s : {&m_download, &m_upload}) std::shift_left(s->begin(), s->end(), 1);
    m_download.back() = {now, downloadRate};
    m_upload.back() = {now, uploadRate};
    return true;
}

}  // namespace torvane
