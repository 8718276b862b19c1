#include "TRenderRun.h"

#include "TProgress.h"

#include "model/TZarel.h"
#include "platform/graphics/TBitmap.h"

#include <iostream>
#include <string>

namespace {

// The folder as the user wrote it, then the file name: the path that is written, printed and
// named in a failure.
std::string PicturePath(const std::string& dir, const std::string& fileName)
{
    std::string folder = dir;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + fileName;
}

void Save(const TZarel& model, const TRenderOptions& options, std::ostream& out, TProgress& progress)
{
    const std::string path = PicturePath(options.Dir, model.PictureFileName(options.Format));
    model.SavePictureAs(path, options.Format);
    progress.Clear();
    out << path << "\n";
    out.flush();
}

const char* const StepNames[] = {"Scale", "Reflect", "Connect", "Complete"};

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
    TProgress progress(std::cerr);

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
        progress.StepStarting(step + 1, options.Steps, StepNames[step % 4], model.N());
        PerformStep(model, step);
        if (options.Every)
            Save(model, options, out, progress);
    }
    if (!options.Every)
        Save(model, options, out, progress);
}
