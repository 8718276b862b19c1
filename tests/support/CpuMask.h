#pragma once
// The CPUs this process may run on, as the thread count counts them.

#include <sched.h>

// How many CPUs the affinity mask holds; 1 when the system does not tell.
inline int CpusInMask()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 1;
}
