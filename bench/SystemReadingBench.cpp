// The readings of the system a run takes before it draws: the memory the process can still get
// (every figure and control-group file read afresh), the CPU quota of its control groups, and
// the kernel's small files they read, each on its own.

#include "platform/system/Cgroups.h"
#include "platform/system/CpuQuota.h"
#include "platform/system/MemoryBudget.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void MemoryReading(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(MemoryBudget::AvailableBytes());
}

void CpuQuotaReading(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(CpuQuota::AllowedCpus());
}

void ProcessGroupFolders(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Cgroups::ProcessGroupFolders(Cgroups::ReadTextFile, "memory"));
}

void ReadKernelFile(benchmark::State& state, const std::string& path)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Cgroups::ReadTextFile(path));
}

BENCHMARK(MemoryReading)->Unit(benchmark::kMicrosecond);
BENCHMARK(CpuQuotaReading)->Unit(benchmark::kMicrosecond);
BENCHMARK(ProcessGroupFolders)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ReadKernelFile, meminfo, std::string("/proc/meminfo"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ReadKernelFile, status, std::string("/proc/self/status"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ReadKernelFile, mountinfo, std::string("/proc/self/mountinfo"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ReadKernelFile, cgroup, std::string("/proc/self/cgroup"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ReadKernelFile, missing, std::string("/sys/fs/cgroup/none/memory.max"))->Unit(benchmark::kMicrosecond);

} // namespace
