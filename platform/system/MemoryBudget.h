#pragma once
// How many bytes this process can still get, the Linux way. Allocation on Linux rarely fails:
// the process is killed instead, or hits its address-space limit in the middle of a step. So a
// caller works out what it needs first and asks CanHave before it touches anything.
//
// The answer is the smallest of: the system's available memory (MemAvailable in /proc/meminfo),
// the room left under the process's address-space and data limits (RLIMIT_AS against VmSize,
// RLIMIT_DATA against VmData), and the room left under the memory limit of the process's
// control group and of every group above it (cgroup v2 memory.max, or cgroup v1
// memory.limit_in_bytes).
//
// What the process holds already counts through those readings once it is in memory. So every
// block that grows with the picture or the figure is asked for, and a large one is filled as
// soon as it is granted: the next request's reading then counts it, and their total fits.

#include "Cgroups.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace MemoryBudget {

// "No limit known".
inline constexpr std::uint64_t Unlimited = std::numeric_limits<std::uint64_t>::max();

// One level of the control-group hierarchy, from the process's own group upwards.
struct TCgroupLevel {
    std::uint64_t Limit = Unlimited; // memory.max or memory.limit_in_bytes
    std::uint64_t Usage = 0;         // memory.current or memory.usage_in_bytes
    // Page cache the kernel drops before it kills anyone (inactive file pages).
    std::uint64_t Reclaimable = 0;
};

// Everything the budget is worked out from, in bytes.
struct TMemoryReadings {
    std::optional<std::uint64_t> Available; // MemAvailable; nullopt when not known
    std::uint64_t AddressSpaceLimit = Unlimited;
    std::uint64_t AddressSpaceUsed = 0;      // VmSize
    std::uint64_t DataLimit = Unlimited;
    std::uint64_t DataUsed = 0;              // VmData
    std::vector<TCgroupLevel> Cgroup;         // the process's group first
};

// The process's soft resource limits; Unlimited where none is set.
struct TProcessLimits {
    std::uint64_t AddressSpace = Unlimited;
    std::uint64_t Data = Unlimited;

    bool operator==(const TProcessLimits&) const = default;
};

// Parsing of the kernel's texts; each returns nullopt (or nothing) where the text holds no
// such entry.
// A "Name:   1234 kB" line of /proc/meminfo or /proc/self/status, in bytes.
std::optional<std::uint64_t> ParseKilobytes(std::string_view text, std::string_view name);
// A cgroup limit or counter file: a decimal number, or "max" for no limit (Unlimited).
std::optional<std::uint64_t> ParseCgroupValue(std::string_view text);
// A "name value" line of a cgroup memory.stat file.
std::optional<std::uint64_t> ParseStatValue(std::string_view text, std::string_view name);
// Collects the readings through the given reader and limits (the live functions below pass the
// real file system and getrlimit).
TMemoryReadings GatherReadings(const Cgroups::TTextReader& read, const TProcessLimits& limits);
// The room those readings leave, read through the given reader; the process's own size is read
// only where it can change the room.
std::uint64_t AvailableBytes(const Cgroups::TTextReader& read, const TProcessLimits& limits);

// The smallest room the readings leave, Unlimited when they know of no limit at all.
std::uint64_t AvailableBytes(const TMemoryReadings& readings);

// What is asked for on top of a request, for what the request does not count: the allocator's
// bookkeeping and page rounding, the page tables, small temporaries of the step.
std::uint64_t SafetyMargin(std::uint64_t bytes);

// Whether the bytes and their safety margin fit in what the readings leave.
bool Fits(std::size_t bytes, const TMemoryReadings& readings);

// The live versions: the readings of this process now.
TProcessLimits CurrentLimits();
TMemoryReadings CurrentReadings();
std::uint64_t AvailableBytes();

// Whether this process can now get the bytes (and their safety margin). Answered from the last
// reading while it is young and the request small (TMemoryCheck).
bool CanHave(std::size_t bytes);

} // namespace MemoryBudget
