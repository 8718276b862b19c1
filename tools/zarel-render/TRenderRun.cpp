#include "TRenderRun.h"

#include "model/TZarel.h"
#include "platform/graphics/TBitmap.h"

#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

void Save(const TZarel& model, const TRenderOptions& options, std::ostream& out)
{
    model.SavePicture();
    out << (options.Dir.empty() ? "" : options.Dir + "/") << model.PictureFileName() << "\n";
    out.flush();
}

void PerformStep(TZarel& model, std::uint64_t step)
{
    switch (step % 4) {
    case 0: model.Scale(); break;
    case 1: model.Reflect(); break;
    case 2: model.Connect(); break;
    default: model.Complete(); break;
    }
}

} // namespace

void RunRender(const TRenderOptions& options, std::ostream& out)
{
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
        Save(model, options, out);
    for (std::uint64_t step = 0; step < options.Steps; ++step) {
        PerformStep(model, step);
        if (options.Every)
            Save(model, options, out);
    }
    if (!options.Every)
        Save(model, options, out);
}
