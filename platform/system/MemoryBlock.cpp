/*
 * Keeps blocks in the C allocator or, on Linux from 1 MiB on, in mappings of their own. Nothing in
 * a block records its kind: the byte size alone decides, so callers must pass the exact size last
 * granted.
 */
#include "MemoryBlock.h"

#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#if defined(__linux__)

namespace {

// From this size on a block is a mapping of its own.
constexpr std::size_t MappedMinimum = std::size_t{1} << 20;

bool IsMapped(std::size_t bytes)
{
    return bytes >= MappedMinimum;
}

} // namespace

// A mapped block must not be taken below the threshold, since realloc cannot handle a mapping.
void* GrowMemoryBlock(void* block, std::size_t oldBytes, std::size_t newBytes)
{
    if (!IsMapped(newBytes))
        return std::realloc(block, newBytes);
    if (IsMapped(oldBytes)) {
        void* moved = mremap(block, oldBytes, newBytes, MREMAP_MAYMOVE);
        return moved == MAP_FAILED ? nullptr : moved;
    }
    // The block crosses the threshold here, or starts above it. The old one is freed only after
    // the mapping succeeds, so on failure it is still the caller's.
    void* mapped = mmap(nullptr, newBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    if (oldBytes > 0)
        std::memcpy(mapped, block, oldBytes);
    std::free(block);
    return mapped;
}

void FreeMemoryBlock(void* block, std::size_t bytes)
{
    if (IsMapped(bytes))
        munmap(block, bytes);
    else
        std::free(block);
}

#else

void* GrowMemoryBlock(void* block, std::size_t, std::size_t newBytes)
{
    return std::realloc(block, newBytes);
}

void FreeMemoryBlock(void* block, std::size_t)
{
    std::free(block);
}

#endif
