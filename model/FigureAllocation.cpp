#include "FigureAllocation.h"

#include "platform/graphics/Errors.h"
#include "platform/system/PagePrefault.h"

#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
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

#if defined(__linux__)
// From this size on a block is a mapping of its own, grown by remapping its pages: never copied,
// whatever threshold the allocator has moved to after earlier frees.
constexpr std::size_t MappedMinimum = std::size_t{1} << 20;

bool IsMapped(std::size_t bytes)
{
    return bytes >= MappedMinimum;
}

// The block grown to newBytes, or nullptr with the block untouched.
void* Grow(void* block, std::size_t oldBytes, std::size_t newBytes)
{
    if (!IsMapped(newBytes))
        return std::realloc(block, newBytes);
    if (IsMapped(oldBytes)) {
        void* moved = mremap(block, oldBytes, newBytes, MREMAP_MAYMOVE);
        return moved == MAP_FAILED ? nullptr : moved;
    }
    void* mapped = mmap(nullptr, newBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    if (oldBytes > 0)
        std::memcpy(mapped, block, oldBytes);
    std::free(block);
    return mapped;
}

void Release(void* block, std::size_t bytes)
{
    if (IsMapped(bytes))
        munmap(block, bytes);
    else
        std::free(block);
}
#else
void* Grow(void* block, std::size_t, std::size_t newBytes)
{
    return std::realloc(block, newBytes);
}

void Release(void* block, std::size_t)
{
    std::free(block);
}
#endif

} // namespace

void* GrowFigureBlock(void* block, std::size_t oldBytes, std::size_t newBytes)
{
    if (InjectedFailure())
        throw EOutOfMemory();
    void* grown = Grow(block, oldBytes, newBytes);
    if (grown == nullptr)
        throw EOutOfMemory();
    LiveBytes += newBytes - oldBytes;
    // A step fills every byte it grows a block by.
    PrefaultPages(static_cast<char*>(grown) + oldBytes, newBytes - oldBytes);
    return grown;
}

void FreeFigureBlock(void* block, std::size_t bytes)
{
    Release(block, bytes);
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
