#pragma once
// Copying to memory that will not be read again soon. A plain copy first reads every line it is
// about to overwrite into the caches; stores that go past the caches skip that read, so a copy
// of many megabytes moves two bytes for each byte copied instead of three.

#include <cstddef>

// Copies bytes from `from` to `to`, which must not overlap, with stores that bypass the caches
// where the processor has them (a plain copy elsewhere). Every byte is written, for every
// thread, when it returns.
void StreamCopy(void* to, const void* from, std::size_t bytes);
