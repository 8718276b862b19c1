#pragma once
// Mapping fresh memory before it is written. A caller about to fill a large range it has just
// grown saves about half the cost of taking a page fault on each page in turn.

#include <cstddef>

// Maps the whole pages inside [first, first + bytes) for writing, in one call. Ranges too small
// to gain anything, and systems without the call, are left to the ordinary faults.
void PrefaultPages(void* first, std::size_t bytes);
