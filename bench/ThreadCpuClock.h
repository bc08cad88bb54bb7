#pragma once

#include <ctime>

// The processor time the calling thread has used so far, in milliseconds. Unlike the wall clock it leaves
// out the time the thread waited for a core, so on a busy machine it shows what a step itself costs the
// GUI thread (the wall clock shows what the user waits).
inline double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The monotonic clock in milliseconds: the clock QElapsedTimer uses, and one that holds across threads.
inline double monotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}
