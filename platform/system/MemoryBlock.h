#pragma once
// Blocks of memory that grow without copying where the system allows it. From a size on, a block
// is a mapping of its own and grows by remapping its pages: never copied and never held twice,
// whatever threshold the allocator has moved to after earlier frees.

#include <cstddef>

// The block grown (or first taken, for a null block of 0 bytes) to newBytes, its first oldBytes
// kept; nullptr, with the block untouched, when the memory cannot be had.
void* GrowMemoryBlock(void* block, std::size_t oldBytes, std::size_t newBytes);

// Gives back a block of that many bytes made by GrowMemoryBlock.
void FreeMemoryBlock(void* block, std::size_t bytes);
