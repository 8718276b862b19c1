// Each construction step and Redraw at n = 10, 16 and 20 on the window's first picture size
// (256 x 257, construction marks and labels on), beside a pass that reads every edge entry once:
// the yardstick the drawing's cost is measured against, in the same run. EdgePass reads them
// vertex by vertex, as the figure's readers do; EdgeSweep in one sweep of the shared array.

#include "model/ConstructionCycle.h"
#include "model/TZarel.h"
#include "platform/graphics/TBitmap.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>

namespace {

constexpr int PictureWidth = 256;
constexpr int PictureHeight = 257;
constexpr int StepIterations = 5;

// A picture and its model, brought to dimension n and then through the first `extra` steps
// of the next cycle.
struct TModelAt {
    TBitmap Picture;
    std::unique_ptr<TZarel> Model;

    TModelAt(int n, int extra)
    {
        Picture.SetWidth(PictureWidth);
        Picture.SetHeight(PictureHeight);
        Model = std::make_unique<TZarel>(Picture);
        PerformSteps(*Model, static_cast<std::uint64_t>(StepsPerCycle * n + extra));
    }
};

// Completed models, kept for the benchmarks that do not change them.
TModelAt& CompletedModel(int n)
{
    static std::map<int, std::unique_ptr<TModelAt>> models;
    auto& model = models[n];
    if (!model)
        model = std::make_unique<TModelAt>(n, 0);
    return *model;
}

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

void Redraw(benchmark::State& state)
{
    TZarel& model = *CompletedModel(static_cast<int>(state.range(0))).Model;
    for (auto _ : state)
        model.Redraw();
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
        state.ResumeTiming();
        PerformStep(*model->Model, static_cast<std::uint64_t>(position));
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
}

void Scale(benchmark::State& state) { Step(state, TStep::Scale); }
void Reflect(benchmark::State& state) { Step(state, TStep::Reflect); }
void Connect(benchmark::State& state) { Step(state, TStep::Connect); }
void Complete(benchmark::State& state) { Step(state, TStep::Complete); }

} // namespace

BENCHMARK(EdgePass)->Arg(10)->Arg(16)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(EdgeSweep)->Arg(10)->Arg(16)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(Redraw)->Arg(10)->Arg(16)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(Scale)->Arg(10)->Arg(16)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(StepIterations);
BENCHMARK(Reflect)->Arg(10)->Arg(16)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(StepIterations);
BENCHMARK(Connect)->Arg(10)->Arg(16)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(StepIterations);
BENCHMARK(Complete)->Arg(10)->Arg(16)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(StepIterations);
