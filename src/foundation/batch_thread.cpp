#include "foundation/batch_thread.h"

#include <pthread.h>
#include <sched.h>

namespace torvane {

void MarkAsBatchThread() {
#ifdef SCHED_BATCH
    sched_param none{};
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &none);
#endif
}

}  // namespace torvane
