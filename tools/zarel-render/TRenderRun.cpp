#include "TRenderRun.h"

#include "TProgress.h"

#include "model/ConstructionCycle.h"
#include "model/TZarel.h"
#include "platform/graphics/TBitmap.h"

#include <iostream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

void Save(const TZarel& model, const TRenderOptions& options, std::ostream& out, TProgress& progress)
{
    model.SavePicture();
    progress.Clear();
    std::string folder = options.Dir;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    out << folder << model.PictureFileName() << "\n";
    out.flush();
}

} // namespace

void RunRender(const TRenderOptions& options, std::ostream& out)
{
    TProgress progress(std::cerr);
    // Pictures are saved in the current folder, so work from the one asked for.
    if (!options.Dir.empty() && chdir(options.Dir.c_str()) != 0)
        throw std::runtime_error("Cannot enter folder " + options.Dir);

    TBitmap bitmap;
    bitmap.SetWidth(options.Width);
    bitmap.SetHeight(options.Height);
    TZarel model(bitmap);
    if (!options.ShowConstruction) {
        model.SetConstructionOff();
        model.Resize(options.Width, options.Height);
    }
    if (!options.ShowLabels) {
        model.SetLabelsOff();
        model.Resize(options.Width, options.Height);
    }
    if (options.Every)
        Save(model, options, out, progress);
    for (std::uint64_t step = 0; step < options.Steps; ++step) {
        progress.StepStarting(step + 1, options.Steps, std::string(StepName(StepAt(step))), model.N());
        PerformStep(model, step);
        if (options.Every)
            Save(model, options, out, progress);
    }
    if (!options.Every)
        Save(model, options, out, progress);
}
