#include "platform/BackgroundPriority.h"

#include <algorithm>
#include <cerrno>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace BackgroundPriority {

void lowerCurrentThread()
{
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    // On Linux the nice value belongs to each thread, which PRIO_PROCESS names by its thread id.
    const auto thread = id_t(syscall(SYS_gettid));
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, thread);
    if (errno != 0)
        return;
    setpriority(PRIO_PROCESS, thread, std::min(19, current + kNiceSteps));
}

} // namespace BackgroundPriority
