// Saving one picture in each format, side by side: the 1920 x 1080 picture of the finished
// 10-cube with construction marks and labels. "Save" is the whole save, encoding and the safe
// replacing write into a temporary folder (synced to the disk); "Encode" the bytes alone.

#include "model/ConstructionCycle.h"
#include "model/TPictureModel.h"
#include "model/TZarel.h"
#include "output/PictureFormat.h"
#include "output/PictureSave.h"
#include "platform/files/TMemorySink.h"
#include "platform/graphics/TBitmap.h"
#include "support/BenchFolder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int PictureWidth = 1920;
constexpr int PictureHeight = 1080;
constexpr int Dimension = 10;

const TZarel& Model()
{
    static const std::unique_ptr<TPictureModel> picture = [] {
        auto built = std::make_unique<TPictureModel>(PictureWidth, PictureHeight);
        PerformSteps(built->Model(), StepsPerCycle * Dimension);
        return built;
    }();
    return picture->Model();
}

void Save(benchmark::State& state, TPictureFormat format)
{
    const TZarel& model = Model();
    const std::string path = (BenchFolder() / PictureFileName(model, format)).string();
    for (auto _ : state)
        SavePictureAs(model, path, format);
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}

void Encode(benchmark::State& state, TPictureFormat format)
{
    const TZarel& model = Model();
    for (auto _ : state) {
        TMemorySink sink;
        EncodePicture(model, format, sink);
        benchmark::DoNotOptimize(sink.Bytes().data());
    }
}

void RegisterAll()
{
    for (const TPictureFormatInfo& info : PictureFormats()) {
        const TPictureFormat format = info.Format;
        benchmark::RegisterBenchmark(("Save/" + std::string(info.Name)).c_str(),
            [format](benchmark::State& state) { Save(state, format); })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Encode/" + std::string(info.Name)).c_str(),
            [format](benchmark::State& state) { Encode(state, format); })->Unit(benchmark::kMillisecond);
    }
}

const bool Registered = (RegisterAll(), true);

} // namespace
