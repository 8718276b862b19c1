// Each construction step with its redraw, a plain Redraw and a Resize (a redraw that can keep
// nothing) at n = 16, 20, 22 and 24 on the window's first picture size (256 x 257, construction
// marks and labels on), at one thread and at all the process may use, beside two single-threaded
// passes that read every edge entry once: the yardstick the drawing's cost is measured against,
// in the same run. EdgePass reads them vertex by vertex, as the figure's readers do; EdgeSweep in
// one sweep of the shared array. Benchmarks of one n run together, so that one figure of each
// size is held at a time.
#include "model/ConstructionCycle.h"
#include "model/TPictureModel.h"
#include "model/TZarel.h"
#include "platform/graphics/TBitmap.h"
#include "platform/system/TWorkers.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {

constexpr int PictureWidth = 256;
constexpr int PictureHeight = 257;
constexpr int ResizedWidth = 250; // moves the centre, so that nothing drawn before can be kept
constexpr int StepIterations = 5;
constexpr int Dimensions[] = {16, 20, 22, 24};

// A picture and its model, brought to dimension n and then through the first `extra` steps
// of the next cycle.
struct TModelAt {
    TPictureModel Picture{PictureWidth, PictureHeight};
    TZarel* const Model = &Picture.Model();

    TModelAt(int n, int extra)
    {
        PerformSteps(*Model, static_cast<std::uint64_t>(StepsPerCycle * n + extra));
    }
};

// The completed model of the last n asked for, kept for the benchmarks that do not change it.
TModelAt& CompletedModel(int n)
{
    static std::unique_ptr<TModelAt> model;
    static int dimension = -1;
    if (dimension != n) {
        model.reset();
        model = std::make_unique<TModelAt>(n, 0);
        dimension = n;
    }
    return *model;
}

// The thread count of the benchmark (its second argument) for the time it runs.
struct TThreads {
    explicit TThreads(const benchmark::State& state) { TWorkers::SetCount(static_cast<int>(state.range(1))); }
    ~TThreads() { TWorkers::SetCount(0); }
};

void EdgePass(benchmark::State& state)
{
    const TFigure& figure = CompletedModel(static_cast<int>(state.range(0))).Model->Vertices();
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (std::size_t k = 0; k < figure.Count(); ++k)
            for (const std::int32_t e : figure.Edges(k))
                sum += e;
        benchmark::DoNotOptimize(sum);
    }
    state.counters["entries"] = static_cast<double>(figure.EdgeEntryCount());
}

// The same entries read in one sweep of the shared edge array, with no per-vertex step.
void EdgeSweep(benchmark::State& state)
{
    const TFigure& figure = CompletedModel(static_cast<int>(state.range(0))).Model->Vertices();
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (const std::int32_t e : figure.EdgesOfRange(0, figure.Count()))
            sum += e;
        benchmark::DoNotOptimize(sum);
    }
    state.counters["entries"] = static_cast<double>(figure.EdgeEntryCount());
}

// A redraw with nothing changed, as after a display switch.
void Redraw(benchmark::State& state)
{
    TZarel& model = *CompletedModel(static_cast<int>(state.range(0))).Model;
    const TThreads threads(state);
    for (auto _ : state)
        model.Redraw();
}

// A new size, alternately narrower and back: every picture drawn anew.
void Resize(benchmark::State& state)
{
    TZarel& model = *CompletedModel(static_cast<int>(state.range(0))).Model;
    const TThreads threads(state);
    bool narrow = false;
    for (auto _ : state) {
        narrow = !narrow;
        model.Resize(narrow ? ResizedWidth : PictureWidth, PictureHeight);
    }
    if (narrow)
        model.Resize(PictureWidth, PictureHeight);
}

// One step with its redraw, from the figure of dimension n - 1 taken through the steps before
// it; n is the dimension the step works towards.
void Step(benchmark::State& state, TStep which)
{
    const int n = static_cast<int>(state.range(0));
    const int position = static_cast<int>(which);
    for (auto _ : state) {
        state.PauseTiming();
        auto model = std::make_unique<TModelAt>(n - 1, position);
        TWorkers::SetCount(static_cast<int>(state.range(1)));
        state.ResumeTiming();
        PerformStep(*model->Model, static_cast<std::uint64_t>(position));
        state.PauseTiming();
        TWorkers::SetCount(0);
        model.reset();
        state.ResumeTiming();
    }
}

void Scale(benchmark::State& state) { Step(state, TStep::Scale); }
void Reflect(benchmark::State& state) { Step(state, TStep::Reflect); }
void Connect(benchmark::State& state) { Step(state, TStep::Connect); }
void Complete(benchmark::State& state) { Step(state, TStep::Complete); }

// Registers the benchmarks n by n: the passes at one thread, the rest at one thread and at all.
const bool Registered = [] {
    const int all = TWorkers::AvailableProcessors();
    using TFunction = void (*)(benchmark::State&);
    const std::pair<const char*, TFunction> passes[] = {{"EdgeSweep", EdgeSweep}, {"EdgePass", EdgePass}};
    const std::pair<const char*, TFunction> drawings[] = {{"Redraw", Redraw}, {"Resize", Resize}};
    const std::pair<const char*, TFunction> steps[] = {
        {"Scale", Scale}, {"Reflect", Reflect}, {"Connect", Connect}, {"Complete", Complete}};
    for (const int n : Dimensions) {
        for (const auto& [name, function] : passes)
            benchmark::RegisterBenchmark(name, function)->Args({n, 1})->ArgNames({"n", "threads"})->Unit(benchmark::kMillisecond);
        for (const int threads : {1, all}) {
            for (const auto& [name, function] : drawings)
                benchmark::RegisterBenchmark(name, function)->Args({n, threads})->ArgNames({"n", "threads"})
                    ->Unit(benchmark::kMillisecond)->UseRealTime();
            for (const auto& [name, function] : steps)
                benchmark::RegisterBenchmark(name, function)->Args({n, threads})->ArgNames({"n", "threads"})
                    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(StepIterations);
        }
    }
    return true;
}();

} // namespace
