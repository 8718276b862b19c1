#pragma once
// Tests of running out of memory the Linux way: a child process limits its own address space a
// little beyond what it holds, then asks for more.

#include <cstdint>

// The address sanitizer reserves terabytes of address space for its shadow memory, so under it
// no address-space limit leaves room to run.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool AddressSpaceLimitsWork = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool AddressSpaceLimitsWork = false;
#else
inline constexpr bool AddressSpaceLimitsWork = true;
#endif
#else
inline constexpr bool AddressSpaceLimitsWork = true;
#endif

// The process's current address space in bytes.
std::uint64_t AddressSpaceInUse();

// Sets the process's address-space limit to what it uses now plus the headroom; for a child
// only. Returns false when the limit cannot be set.
bool LimitAddressSpace(std::uint64_t headroom);
