#pragma once
// How many CPUs the control groups of the process let it use: a group's CPU quota lets it run
// `quota` microseconds in every `period` across all its CPUs, so quota / period CPUs' worth,
// and the group with the smallest share (the process's own or one above it) decides.

#include "Cgroups.h"

#include <optional>
#include <string_view>

namespace CpuQuota {

// The CPUs' worth of a cgroup v2 cpu.max text ("max 100000", "150000 100000"); nullopt for
// no quota or a text that is none.
std::optional<double> ParseCpuMax(std::string_view text);
// The same from the cgroup v1 files cpu.cfs_quota_us (-1: no quota) and cpu.cfs_period_us.
std::optional<double> ParseCfsQuota(std::string_view quota, std::string_view period);

// The smallest share over the process's groups and those above them, rounded up to whole CPUs
// (at least 1); nullopt when no group sets a quota. Read through the given reader.
std::optional<int> AllowedCpus(const Cgroups::TTextReader& read);
// The same from the real file system.
std::optional<int> AllowedCpus();

} // namespace CpuQuota
