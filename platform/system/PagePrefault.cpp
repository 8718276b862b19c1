#include "PagePrefault.h"

#include "TWorkers.h"

#include <algorithm>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

// Below this much new memory, touching the pages one by one costs next to nothing.
constexpr std::size_t PrefaultMinimum = std::size_t{1} << 20;
// Pages are mapped this many bytes at a time on each worker: clearing them is most of the cost,
// and the kernel takes faults of one mapping on several threads at once.
constexpr std::size_t BytesPerPart = std::size_t{1} << 20;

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
    if (end <= begin)
        return;
    const std::size_t parts = (end - begin + BytesPerPart - 1) / BytesPerPart;
    TWorkers::ParallelFor(parts, 1, [begin, end](std::size_t partsFirst, std::size_t partsEnd) {
        const std::uintptr_t from = begin + partsFirst * BytesPerPart;
        const std::uintptr_t to = std::min<std::uintptr_t>(end, begin + partsEnd * BytesPerPart);
        madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
    });
#else
    (void)first;
    (void)bytes;
#endif
}
