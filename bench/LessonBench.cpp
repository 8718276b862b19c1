// What a lesson's keys cost at n = 12, 20 and 24 on the window's first picture size: each step
// of the last cycle to n with its redraw ("Step"), and Back over it with its redraw right after
// it ("Back"), and the whole cycle forward and back ("Cycle": Back over Connect then follows Back
// over Complete) and the last two cycles, one thread and all; and each step played as the window plays it with "Animate
// steps" on ("Animated": the step, its frames on ticks 40 ms apart as the window's timer gives
// them, the step's own picture), once with nothing learnt about the frames and once after a
// first motion of that kind ("Animated again"), with the frames drawn counted. Each run starts
// from a model taken freshly to where it starts (not timed). Beside the time, each reports the memory the operation kept (resident memory after it
// less before it, in MiB) and the most it held on top of what was there before (the peak, read
// after the kernel's peak counter is reset).
#include "model/ConstructionCycle.h"
#include "model/TPictureModel.h"
#include "model/TStepPlayback.h"
#include "model/TZarel.h"
#include "platform/system/TWorkers.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <chrono>
#include <string>
#include <thread>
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

// The number of the step `k` steps after the completed dimension n - 1 (before it, for k < 0).
std::uint64_t StepNumber(int n, std::int64_t k)
{
    return static_cast<std::uint64_t>(StepsPerCycle * (n - 1) + k);
}

// A model taken to dimension n - 1 and then through the first `steps` steps of the next cycle.
std::unique_ptr<TPictureModel> ModelAt(int n, std::int64_t steps)
{
    auto picture = std::make_unique<TPictureModel>(PictureWidth, PictureHeight);
    PerformSteps(picture->Model(), StepNumber(n, steps));
    return picture;
}

// The steps first .. first + count - 1 of the last cycle to n (back false), or Back over them,
// the last first (back true), each timed with its redraw.
void Run(benchmark::State& state, std::int64_t first, std::int64_t count, bool back)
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
        for (std::int64_t k = first; k < first + count; ++k) {
            if (back)
                model.Back();
            else
                PerformStep(model, StepNumber(n, k));
        }
        state.PauseTiming();
        memory.Stop();
        TWorkers::SetCount(0);
        picture.reset();
        state.ResumeTiming();
    }
    memory.Report(state);
}

// The step played as the window plays it: a tick every TickMs from the start of the motion, each
// drawing the frame its time calls for, until the step's own picture is shown. With again, a
// motion of the same kind of step is played first (not timed), so that its frames' cost is known.
void Animated(benchmark::State& state, std::uint64_t position, bool again)
{
    const int n = static_cast<int>(state.range(0));
    TMemoryWatch memory;
    double frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TWorkers::SetCount(static_cast<int>(state.range(1)));
        TStepPlayback playback;
        if (again) {
            auto earlier = ModelAt(n - 1, position);
            if (playback.Play(earlier->Model(), position))
                playback.Finish();
        }
        auto picture = ModelAt(n, position);
        TZarel& model = picture->Model();
        int drawn = 0;
        const int id = model.Bitmap().Subscribe([&drawn] { ++drawn; });
        memory.Start();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        bool playing = playback.Play(model, position);
        int frame = playing ? 1 : 0;
        for (int tick = 1; playing; ++tick) {
            std::this_thread::sleep_until(start + std::chrono::milliseconds(tick * TStepPlayback::TickMs));
            playing = playback.Tick();
            frame += playing ? 1 : 0;
        }
        state.PauseTiming();
        memory.Stop();
        model.Bitmap().Unsubscribe(id);
        frames += frame;
        TWorkers::SetCount(0);
        picture.reset();
        state.ResumeTiming();
    }
    memory.Report(state);
    state.counters["frames"] = frames / static_cast<double>(state.iterations());
}

const bool Registered = [] {
    const int all = TWorkers::AvailableProcessors();
    struct TRun {
        std::string Name;
        std::int64_t First;
        std::int64_t Count;
    };
    std::vector<TRun> runs;
    for (int k = 0; k < StepsPerCycle; ++k)
        runs.push_back({std::string(StepName(StepAt(static_cast<std::uint64_t>(k)))), k, 1});
    runs.push_back({"Cycle", 0, StepsPerCycle}); // the whole cycle, forward and back
    // The last two: going back past the last cycle, the edge layer is laid anew.
    runs.push_back({"Two cycles", -StepsPerCycle, 2 * StepsPerCycle});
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
    for (const int n : Dimensions)
        for (const int threads : {1, all})
            for (std::uint64_t k = 0; k + 1 < StepsPerCycle; ++k)
                for (const bool again : {false, true}) {
                    const std::string name = std::string(again ? "Animated again/" : "Animated/") + std::string(StepName(StepAt(k)));
                    benchmark::RegisterBenchmark(name.c_str(), [k, again](benchmark::State& state) { Animated(state, k, again); })
                        ->Args({n, threads})
                        ->ArgNames({"n", "threads"})
                        ->Unit(benchmark::kMillisecond)
                        ->UseRealTime()
                        ->Iterations(Iterations);
                }
    return true;
}();

} // namespace
