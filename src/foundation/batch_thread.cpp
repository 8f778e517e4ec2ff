#include "foundation/batch_thread.h"

#include <algorithm>
#include <cerrno>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace torvane {

void MarkAsBatchThread() {
#ifdef SCHED_BATCH
    sched_param none{};
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &none);
#endif
#ifdef __linux__
    // A smaller share of the processor than the thread that started it, when they
    // compete: the main thread is then rarely put off for a background thread's turn.
    // Linux keeps a niceness per thread.
    const id_t self = id_t(syscall(SYS_gettid));
    errno = 0;
    const int inherited = getpriority(PRIO_PROCESS, self);
    if (errno == 0) setpriority(PRIO_PROCESS, self, std::min(inherited + BatchNiceness, 19));
#endif
}

}  // namespace torvane
