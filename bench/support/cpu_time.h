#pragma once

#include <ctime>

namespace bench {

// CPU seconds used so far by `clock`'s owner: a cost that other programs on a busy machine do not
// stretch, as they stretch the time on the wall.
inline double CpuSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}
// By this thread.
inline double ThreadCpuSeconds()
{
    return CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
}
// By the whole process, every thread of it.
inline double ProcessCpuSeconds()
{
    return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
}

}  // namespace bench
