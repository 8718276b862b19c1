#include "PagePrefault.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

// Below this much new memory, touching the pages one by one costs next to nothing.
constexpr std::size_t PrefaultMinimum = std::size_t{1} << 20;

} // namespace

void PrefaultPages(void* first, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    if (bytes < PrefaultMinimum)
        return;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(first) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(first) + bytes) & ~(page - 1);
    // Older kernels refuse the advice; the pages are then mapped as they are written.
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)first;
    (void)bytes;
#endif
}
