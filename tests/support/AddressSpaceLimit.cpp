/*
 * Reads the address space in use from Linux's proc file system and caps the process a given
 * headroom above it.
 */
#include "AddressSpaceLimit.h"

#include <fstream>

#include <sys/resource.h>
#include <unistd.h>

std::uint64_t AddressSpaceInUse()
{
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    // The first number in statm is the total size in pages.
    statm >> pages;
    return pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

bool LimitAddressSpace(std::uint64_t headroom)
{
    const auto limit = static_cast<rlim_t>(AddressSpaceInUse() + headroom);
    // Lowering the hard limit too keeps an unprivileged process from raising it again.
    const rlimit addressSpace {limit, limit};
    return setrlimit(RLIMIT_AS, &addressSpace) == 0;
}
