#include "FigureAllocation.h"

#include "platform/system/Errors.h"
#include "platform/system/MemoryBlock.h"
#include "platform/system/PagePrefault.h"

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

} // namespace

void* GrowFigureBlock(void* block, std::size_t oldBytes, std::size_t newBytes)
{
    if (InjectedFailure())
        throw EOutOfMemory();
    void* grown = GrowMemoryBlock(block, oldBytes, newBytes);
    if (grown == nullptr)
        throw EOutOfMemory();
    LiveBytes += newBytes - oldBytes;
    // A step fills every byte it grows a block by.
    PrefaultPages(static_cast<char*>(grown) + oldBytes, newBytes - oldBytes);
    return grown;
}

void FreeFigureBlock(void* block, std::size_t bytes)
{
    FreeMemoryBlock(block, bytes);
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
