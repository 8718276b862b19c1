// The animation and the graph files without the disk: the frames of a construction drawn
// ("Frames"), the whole GIF made (colours gathered, then encoded, "Gif"), and each graph format
// written out ("Graph"); the bytes go to a sink that only counts them.

#include "model/ConstructionCycle.h"
#include "model/TPictureModel.h"
#include "model/TZarel.h"
#include "output/graph/GraphFile.h"
#include "output/raster/TGifEncoder.h"
#include "output/raster/TGifPalette.h"
#include "output/TConstructionAnimation.h"
#include "platform/graphics/TBitmap.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int PictureWidth = 256;
constexpr int PictureHeight = 257;
constexpr int Tweens = 8;
// At n = 20 the cube has 2^20 = 1,048,576 vertices and 20 * 2^19 = 10,485,760 edges, which sets
// the size of each graph written.
constexpr int GraphDimension = 20;
constexpr int GraphRuns = 3;

class TCountingSink : public TByteSink {
public:
    using TByteSink::Write;
    void Write(std::span<const std::uint8_t> bytes) override { Count += bytes.size(); }
    std::size_t Count = 0;
};

struct TPicture {
    TPictureModel Picture{PictureWidth, PictureHeight};
    // Must stay declared after Picture: members are initialised in declaration order, and this
    // points into it.
    TZarel* const Model = &Picture.Model();

    explicit TPicture(std::uint64_t steps = 0)
    {
        PerformSteps(*Model, steps);
    }
};

void Frames(benchmark::State& state)
{
    // The argument counts whole cycles of four steps, so Arg(5) plays 20 steps and Arg(8) plays
    // 32.
    const std::uint64_t steps = StepsPerCycle * static_cast<std::uint64_t>(state.range(0));
    std::size_t frames = 0;
    for (auto _ : state) {
        // Playing advances the model, so each iteration starts from a new one; its construction is
        // part of the measured time.
        TPicture picture;
        PlayConstruction(*picture.Model, steps, {TAnimationTiming::DefaultFrameMs, Tweens},
                         [&](const TBitmap& bitmap, int) { benchmark::DoNotOptimize(bitmap.ScanLine(0)); ++frames; });
    }
    // The count runs on over all iterations; kAvgIterations divides it, giving the frames of one
    // construction.
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}

void Gif(benchmark::State& state)
{
    const std::uint64_t steps = StepsPerCycle * static_cast<std::uint64_t>(state.range(0));
    const TAnimationTiming timing{TAnimationTiming::DefaultFrameMs, Tweens};
    std::size_t bytes = 0;
    for (auto _ : state) {
        // The encoder takes the palette when it is built, so the construction is played twice,
        // first for the colours and then for the frames, and the time covers both.
        TGifPalette palette;
        {
            TPicture gathering;
            PlayConstruction(*gathering.Model, steps, timing, [&](const TBitmap& bitmap, int) { palette.Add(bitmap); });
        }
        TCountingSink sink;
        TPicture playing;
        TGifEncoder gif(sink, PictureWidth, PictureHeight, palette);
        PlayConstruction(*playing.Model, steps, timing,
                         [&](const TBitmap& bitmap, int delayMs) { gif.AddFrame(bitmap, delayMs); });
        // Finish comes before the count is read, so that anything it still writes is included.
        gif.Finish();
        bytes = sink.Count;
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

const TZarel& GraphModel()
{
    // Built on the first call, with 4 * 20 = 80 steps, then shared by the three formats.
    static const TPicture picture(StepsPerCycle * GraphDimension);
    return *picture.Model;
}

void Graph(benchmark::State& state, TGraphFormat format)
{
    // Fetched ahead of the loop to keep the building of the model out of the timing.
    const TZarel& model = GraphModel();
    std::size_t bytes = 0;
    for (auto _ : state) {
        TCountingSink sink;
        WriteGraph(model, format, sink);
        bytes = sink.Count;
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

} // namespace

BENCHMARK(Frames)->Arg(5)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(Gif)->Arg(5)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Graph, GraphMl, TGraphFormat::GraphMl)->Unit(benchmark::kMillisecond)->Iterations(GraphRuns);
BENCHMARK_CAPTURE(Graph, Dot, TGraphFormat::Dot)->Unit(benchmark::kMillisecond)->Iterations(GraphRuns);
BENCHMARK_CAPTURE(Graph, Json, TGraphFormat::Json)->Unit(benchmark::kMillisecond)->Iterations(GraphRuns);
