// What a lesson's keys cost at n = 12, 20 and 24 on the window's first picture size: each step
// of the last cycle to n with its redraw ("Step"), and Back over it with its redraw right after
// it ("Back"), and the whole cycle forward and back ("Cycle": Back over Connect then follows Back
// over Complete), one thread and all. Each run starts from a model taken freshly to where it
// starts (not timed). Beside the time, each reports the memory the operation kept (resident memory after it
// less before it, in MiB) and the most it held on top of what was there before (the peak, read
// after the kernel's peak counter is reset).
#include "model/ConstructionCycle.h"
#include "model/TPictureModel.h"
#include "model/TZarel.h"
#include "platform/system/TWorkers.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int PictureWidth = 256;
constexpr int PictureHeight = 257;
constexpr int Iterations = 3;
constexpr int Dimensions[] = {12, 20, 24};
constexpr double BytesPerMiB = 1024.0 * 1024.0;

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
double StatusBytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string name;
    double kib = 0;
    while (status >> name) {
        if (name == field + ":") {
            status >> kib;
            return kib * 1024;
        }
        status.ignore(1 << 10, '\n');
    }
    return 0;
}

// The memory one operation keeps and the most it holds on top of what was there before.
class TMemoryWatch {
public:
    void Start()
    {
        // Writing 5 resets the peak to what is held now.
        std::ofstream("/proc/self/clear_refs") << "5";
        Before = StatusBytes("VmRSS");
    }
    void Stop()
    {
        Kept += StatusBytes("VmRSS") - Before;
        Peak += StatusBytes("VmHWM") - Before;
        ++Runs;
    }
    void Report(benchmark::State& state) const
    {
        state.counters["kept_MiB"] = Kept / Runs / BytesPerMiB;
        state.counters["peak_MiB"] = Peak / Runs / BytesPerMiB;
    }

private:
    double Before = 0;
    double Kept = 0;
    double Peak = 0;
    int Runs = 0;
};

// A model taken to dimension n - 1 and then through the first `steps` steps of the next cycle.
std::unique_ptr<TPictureModel> ModelAt(int n, std::uint64_t steps)
{
    auto picture = std::make_unique<TPictureModel>(PictureWidth, PictureHeight);
    PerformSteps(picture->Model(), static_cast<std::uint64_t>(StepsPerCycle * (n - 1)) + steps);
    return picture;
}

// The steps first .. first + count - 1 of the last cycle to n (back false), or Back over them,
// the last first (back true), each timed with its redraw.
void Run(benchmark::State& state, std::uint64_t first, std::uint64_t count, bool back)
{
    const int n = static_cast<int>(state.range(0));
    TMemoryWatch memory;
    for (auto _ : state) {
        state.PauseTiming();
        auto picture = ModelAt(n, back ? first + count : first);
        TZarel& model = picture->Model();
        TWorkers::SetCount(static_cast<int>(state.range(1)));
        memory.Start();
        state.ResumeTiming();
        for (std::uint64_t k = first; k < first + count; ++k) {
            if (back)
                model.Back();
            else
                PerformStep(model, k);
        }
        state.PauseTiming();
        memory.Stop();
        TWorkers::SetCount(0);
        picture.reset();
        state.ResumeTiming();
    }
    memory.Report(state);
}

const bool Registered = [] {
    const int all = TWorkers::AvailableProcessors();
    struct TRun {
        std::string Name;
        std::uint64_t First;
        std::uint64_t Count;
    };
    std::vector<TRun> runs;
    for (int k = 0; k < StepsPerCycle; ++k)
        runs.push_back({std::string(StepName(StepAt(static_cast<std::uint64_t>(k)))), static_cast<std::uint64_t>(k), 1});
    runs.push_back({"Cycle", 0, StepsPerCycle}); // the whole cycle, forward and back
    for (const int n : Dimensions)
        for (const int threads : {1, all})
            for (const TRun& run : runs)
                for (const bool back : {false, true}) {
                    const std::string name = (back ? "Back/" : "Step/") + run.Name;
                    benchmark::RegisterBenchmark(name.c_str(), [run, back](benchmark::State& state) {
                        Run(state, run.First, run.Count, back);
                    })
                        ->Args({n, threads})
                        ->ArgNames({"n", "threads"})
                        ->Unit(benchmark::kMillisecond)
                        ->UseRealTime()
                        ->Iterations(Iterations);
                }
    return true;
}();

} // namespace
