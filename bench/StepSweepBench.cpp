// Each construction step against the least that touching its figure's edges costs: the step as
// zarel-render pays for it (PerformStep on a picture of the renderer's default size, 256 x 257 with
// construction marks and labels: the memory check, the step and the redraw it asks for), and
// right after it a sweep that reads and writes once as many 32-bit entries as the figure then
// holds, in a block of the benchmark's own whose pages are already mapped, on the same number of
// threads. "x" is the step's time over its sweep's, run by run. A step that grows the figure also
// pays for mapping its new pages, which no sweep over mapped memory does: "new_MiB" is what the
// figure's blocks grew by, "map_ms" the time to map that much fresh memory for writing as the
// figure's blocks are mapped, and "floor_x" the step's time over the sweep's and the mapping's.
//
// One run takes a model freshly to the completed dimension n - 1 (not timed) and then through
// the cycle to n, timing each step in turn, so that every step meets the figure, its memory and
// its kept drawing exactly as the renderer's run meets them. The thread counts are one and all
// the process may use: under `taskset -c 0,1` that is 2.
#include "model/ConstructionCycle.h"
#include "model/TPictureModel.h"
#include "model/TZarel.h"
#include "model/construction/FigureAllocation.h"
#include "platform/system/MemoryBlock.h"
#include "platform/system/PagePrefault.h"
#include "platform/system/TWorkers.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr int PictureWidth = 256;
constexpr int PictureHeight = 257;
constexpr int Runs = 5;
constexpr int Dimensions[] = {20, 22, 24};
// Entries per part of a sweep on the workers: large enough that handing a part over is nothing.
constexpr std::size_t EntriesPerPart = std::size_t{1} << 16;

using TClock = std::chrono::steady_clock;

double SecondsSince(TClock::time_point start)
{
    return std::chrono::duration<double>(TClock::now() - start).count();
}

// The sweep's block, grown as larger figures need it and every page written once when it grows,
// so that a sweep never takes a page fault.
std::vector<std::int32_t>& SweepBlock(std::size_t entries)
{
    static std::vector<std::int32_t> block;
    if (block.size() < entries) {
        block.clear();
        block.shrink_to_fit();
        block.assign(entries, 0);
    }
    return block;
}

// Reads and writes each of the first `count` entries once, on the workers.
double TimedSweep(std::size_t count)
{
    std::int32_t* entries = SweepBlock(count).data();
    const auto start = TClock::now();
    TWorkers::ParallelFor(count, EntriesPerPart, [entries](std::size_t first, std::size_t last) {
        for (std::size_t i = first; i < last; ++i)
            entries[i] += 1;
    });
    benchmark::ClobberMemory();
    return SecondsSince(start);
}

// Maps that many bytes of fresh memory for writing, as a figure's block grows, and gives them back.
double TimedMapping(std::size_t bytes)
{
    if (bytes == 0)
        return 0;
    const auto start = TClock::now();
    void* block = GrowMemoryBlock(nullptr, 0, bytes);
    if (block == nullptr)
        throw std::bad_alloc();
    PrefaultPages(block, bytes);
    const double seconds = SecondsSince(start);
    FreeMemoryBlock(block, bytes);
    return seconds;
}

void Steps(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    std::array<double, StepsPerCycle> stepSeconds{}, sweepSeconds{}, ratios{}, newBytes{}, mapSeconds{}, floorRatios{};
    for (auto _ : state) {
        // Taking the model to n - 1 at the count timed, as the renderer does: a count set anew
        // would have the cycle's first job judged as if no worker had started yet.
        TWorkers::SetCount(threads);
        auto picture = std::make_unique<TPictureModel>(PictureWidth, PictureHeight);
        TZarel& model = picture->Model();
        const auto first = static_cast<std::uint64_t>(StepsPerCycle * (n - 1));
        PerformSteps(model, first);
        SweepBlock(static_cast<std::size_t>(n) << (n - 1)); // the figure's entries at n, mapped now
        double cycle = 0;
        for (std::size_t s = 0; s < StepsPerCycle; ++s) {
            const std::size_t blockBytes = FigureBlockBytes();
            const auto start = TClock::now();
            PerformStep(model, first + s);
            stepSeconds[s] = SecondsSince(start);
            sweepSeconds[s] = TimedSweep(model.Vertices().EdgeEntryCount());
            ratios[s] = stepSeconds[s] / sweepSeconds[s];
            newBytes[s] = static_cast<double>(FigureBlockBytes() - blockBytes);
            mapSeconds[s] = TimedMapping(FigureBlockBytes() - blockBytes);
            floorRatios[s] = stepSeconds[s] / (sweepSeconds[s] + mapSeconds[s]);
            cycle += stepSeconds[s];
        }
        state.SetIterationTime(cycle);
        TWorkers::SetCount(0);
        picture.reset();
    }
    constexpr double MsPerSecond = 1000;
    constexpr double BytesPerMiB = 1024.0 * 1024.0;
    for (std::size_t s = 0; s < StepsPerCycle; ++s) {
        const std::string name(StepName(StepAt(s)));
        state.counters[name + "_ms"] = stepSeconds[s] * MsPerSecond;
        state.counters[name + "_sweep_ms"] = sweepSeconds[s] * MsPerSecond;
        state.counters[name + "_x"] = ratios[s];
        state.counters[name + "_new_MiB"] = newBytes[s] / BytesPerMiB;
        state.counters[name + "_map_ms"] = mapSeconds[s] * MsPerSecond;
        state.counters[name + "_floor_x"] = floorRatios[s];
    }
}

const bool Registered = [] {
    const int all = TWorkers::AvailableProcessors();
    for (const int n : Dimensions) {
        for (const int threads : {1, all}) {
            benchmark::RegisterBenchmark("Steps", Steps)
                ->Args({n, threads})
                ->ArgNames({"n", "threads"})
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(1)
                ->Repetitions(Runs)
                ->DisplayAggregatesOnly(true);
            if (all == 1)
                break;
        }
    }
    return true;
}();

} // namespace
