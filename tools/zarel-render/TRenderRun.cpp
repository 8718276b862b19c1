/*
 * Carries out one run: it opens the named output files, writes the animation if one is asked for,
 * then plays the steps on a separate model and saves pictures and graphs from it. RunRender drives
 * the order, Save writes one picture, and List prints a path once its file is written. The first
 * exception ends the run, so the printed list holds only files already finished.
 */
#include "TRenderRun.h"

#include "TAnimationRun.h"
#include "TProgress.h"

#include "model/ConstructionCycle.h"
#include "model/TPictureModel.h"
#include "model/TZarel.h"
#include "output/graph/GraphFile.h"
#include "output/PictureSave.h"
#include "output/raster/TGifEncoder.h"
#include "platform/files/TReplacingFile.h"
#include "platform/files/WriteFileReplacing.h"
#include "platform/graphics/TBitmap.h"
#include "platform/system/PrintableText.h"
#include "platform/system/TWorkers.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The folder as the user wrote it, then the file name: the path that is written, printed and
// named in a failure.
std::string PicturePath(const std::string& dir, const std::string& fileName)
{
    // "out//" becomes "out/" before the name is added, "/" stays as it is, and an empty folder
    // gives the bare file name, not one at the root.
    std::string folder = dir;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + fileName;
}

// The path of a file now written, in the list of written files.
void List(const std::string& path, std::ostream& out, TProgress& progress)
{
    // The progress line goes first, as both streams may share a terminal; the flush below puts the
    // path out before progress is drawn again.
    progress.Clear();
    out << PrintableText(path) << "\n";
    out.flush();
}

void Save(const TZarel& model, const TRenderOptions& options, std::ostream& out, TProgress& progress)
{
    const std::string path = PicturePath(options.Dir, PictureFileName(model, options.Format));
    progress.Saving(PrintableText(path));
    SavePictureAs(model, path, options.Format);
    List(path, out, progress);
}

} // namespace

void RunRender(const TRenderOptions& options, std::ostream& out, TProgress& progress)
{
    // Set before any drawing; 0 leaves the count to TWorkers.
    if (options.Threads > 0)
        TWorkers::SetCount(options.Threads);
    // The files named on the command line are opened before any work, so that one that cannot
    // be written stops the run at once.
    std::optional<TReplacingFile> animation;
    if (!options.Animate.empty()) {
        RequireGifInBuild();
        animation.emplace(options.Animate);
    }
    std::vector<std::unique_ptr<TReplacingFile>> graphs;
    for (const TGraphFileOption& graph : options.Graphs)
        graphs.push_back(std::make_unique<TReplacingFile>(graph.Path));

#if ZAREL_WITH_GIF
    if (animation) {
        WriteFileReplacing(*animation, [&](TByteSink& sink) {
            // WriteAnimation plays the construction on fresh models of its own, so the model made
            // further down still begins at the first step.
            WriteAnimation(options, sink, progress);
            progress.Saving(PrintableText(options.Animate));
        });
        List(options.Animate, out, progress);
    }
#endif
    // With only an animation to write, the steps need not be played again.
    if (!SavesPictures(options) && graphs.empty())
        return;

    TPictureModel picture(options.Width, options.Height, options.ShowConstruction, options.ShowLabels,
                          options.EdgeColours);
    TZarel& model = picture.Model();
    const bool pictures = SavesPictures(options);
    // The start counts as a picture: with --every, 2 steps save 3 pictures, and 0 steps save 1.
    if (pictures && options.Every)
        Save(model, options, out, progress);
    for (std::uint64_t step = 0; step < options.Steps; ++step) {
        // Progress counts steps from 1, PerformStep from 0.
        progress.StepStarting(step + 1, options.Steps);
        PerformStep(model, step);
        if (pictures && options.Every)
            Save(model, options, out, progress);
    }
    // Without --every only the final state is saved, which for 0 steps is the start.
    if (pictures && !options.Every)
        Save(model, options, out, progress);
    // The files were opened in the order of options.Graphs, so one index serves both lists. Each
    // graph shows the model after the last step.
    for (std::size_t g = 0; g < graphs.size(); ++g) {
        progress.Saving(PrintableText(options.Graphs[g].Path));
        WriteFileReplacing(*graphs[g], [&](TByteSink& sink) { WriteGraph(model, options.Graphs[g].Format, sink); });
        List(options.Graphs[g].Path, out, progress);
    }
}
