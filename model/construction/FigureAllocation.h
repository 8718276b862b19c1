#pragma once
// The one place where the figure's blocks are taken and given back: the system's growable
// blocks (no copy and no second peak for large ones), counted, with EOutOfMemory on failure.

#include <cstddef>

// Grows (or first allocates) a block to newBytes. Raises EOutOfMemory when the memory cannot be
// had; the block is then untouched and still owned by the caller.
void* GrowFigureBlock(void* block, std::size_t oldBytes, std::size_t newBytes);
void FreeFigureBlock(void* block, std::size_t bytes);

// Test hooks, for checking that a step's memory check asks for what the step then takes and
// that a failed step gives back what it took.
// Bytes held in figure blocks right now, as requested (before the allocator's rounding).
std::size_t FigureBlockBytes();
// The next k block allocations succeed and the one after raises EOutOfMemory, once. A negative
// k turns the hook off.
void FailFigureAllocationAfter(int k);
