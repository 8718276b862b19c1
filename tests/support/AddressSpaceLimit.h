#pragma once
// Tests of running out of memory the Linux way: a child process limits its own address space a
// little beyond what it holds, then asks for more.

#include "Sanitizers.h"

#include <cstdint>

// The address sanitizer reserves terabytes of address space for its shadow memory, so under it
// no address-space limit leaves room to run.
inline constexpr bool AddressSpaceLimitsWork = !BuiltWithAddressSanitizer;

// The process's current address space in bytes.
std::uint64_t AddressSpaceInUse();

// Sets the process's address-space limit to what it uses now plus the headroom; for a child
// only. Returns false when the limit cannot be set.
bool LimitAddressSpace(std::uint64_t headroom);
