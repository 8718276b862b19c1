#include "FigureAllocation.h"

#include "platform/graphics/Errors.h"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

std::size_t LiveBytes = 0;
int AllocationsBeforeFailure = -1;

// Counts one allocation against the test hook; true when this one is to fail.
bool InjectedFailure()
{
    if (AllocationsBeforeFailure < 0)
        return false;
    if (AllocationsBeforeFailure-- > 0)
        return false;
    return true;
}

// Below this much new memory, touching the pages one by one costs next to nothing.
constexpr std::size_t PrefaultMinimum = std::size_t{1} << 20;

// A step fills every byte it grows a block by. Mapping those pages in one call, before the step
// writes them, costs about half of taking a fault on each of them in turn.
void Prefault(void* block, std::size_t oldBytes, std::size_t newBytes)
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    if (newBytes - oldBytes < PrefaultMinimum)
        return;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(block) + oldBytes + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(block) + newBytes) & ~(page - 1);
    // Older kernels refuse the advice; the pages are then mapped as they are written.
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)block;
    (void)oldBytes;
    (void)newBytes;
#endif
}

} // namespace

void* GrowFigureBlock(void* block, std::size_t oldBytes, std::size_t newBytes)
{
    if (InjectedFailure())
        throw EOutOfMemory();
    void* grown = std::realloc(block, newBytes);
    if (grown == nullptr)
        throw EOutOfMemory();
    LiveBytes += newBytes - oldBytes;
    Prefault(grown, oldBytes, newBytes);
    return grown;
}

void FreeFigureBlock(void* block, std::size_t bytes)
{
    std::free(block);
    LiveBytes -= bytes;
}

std::size_t FigureBlockBytes()
{
    return LiveBytes;
}

void FailFigureAllocationAfter(int k)
{
    AllocationsBeforeFailure = k;
}
