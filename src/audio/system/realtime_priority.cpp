#include "audio/system/realtime_priority.hpp"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>

namespace velorin {

namespace {

// Above ordinary threads, below the system's own real-time threads (which
// run at 50 and up).
constexpr int wanted_priority = 10;

}  // namespace

bool ask_realtime_scheduling() {
    const int lowest = sched_get_priority_min(SCHED_FIFO);
    const int highest = sched_get_priority_max(SCHED_FIFO);
    if (lowest < 0 || highest < lowest) return false;
    int priority = std::clamp(wanted_priority, lowest, highest);
    // Without the privilege to exceed it, the real-time limit caps the priority;
    // a limit of 0 forbids real-time scheduling, and the call below is refused.
    rlimit limit{};
    if (getrlimit(RLIMIT_RTPRIO, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(priority) > limit.rlim_cur &&
        limit.rlim_cur >= static_cast<rlim_t>(lowest)) {
        priority = static_cast<int>(limit.rlim_cur);
    }
    sched_param param{};
    param.sched_priority = priority;
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
}

}  // namespace velorin
