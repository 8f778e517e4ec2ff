// A background thread marked as batch work: the scheduler's batch class and a smaller share
// than the thread that started it; that thread itself is left alone.

#include "foundation/batch_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace torvane;

namespace {

struct Scheduling {
    int policy = -1;
    int niceness = 0;
};

Scheduling OfThisThread() {
    Scheduling s;
    sched_param param{};
    pthread_getschedparam(pthread_self(), &s.policy, &param);
    s.niceness = getpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)));
    return s;
}

}  // namespace

TEST(BatchThread, IsNicerThanItsStarterWhichStaysAsItWas) {
    const Scheduling starter = OfThisThread();
    Scheduling marked;
    std::thread([&] {
        MarkAsBatchThread();
        marked = OfThisThread();
    }).join();
    EXPECT_EQ(marked.policy, SCHED_BATCH);
    EXPECT_EQ(marked.niceness, std::min(starter.niceness + BatchNiceness, 19));
    const Scheduling after = OfThisThread();
    EXPECT_EQ(after.policy, starter.policy);
    EXPECT_EQ(after.niceness, starter.niceness);
}
