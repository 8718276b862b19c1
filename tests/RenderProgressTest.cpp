// zarel-render's progress line: shown on a terminal once a run has taken about a second, and
// nothing at all otherwise.

#include "support/RenderTool.h"
#include "support/TTempDir.h"
#include "tools/zarel-render/TProgress.h"
#include "tools/zarel-render/TRenderOptions.h"
#include "tools/zarel-render/TRenderRun.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

struct TFakeClock {
    double Now = 0;
    TProgress::TClock Clock()
    {
        return [this] { return Now; };
    }
};

std::vector<std::string> Words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// The lines a run shows in turn, each without its time, when every line is shown: a run in an
// empty folder, its clock always past the quiet second.
std::vector<std::string> LinesShown(const std::string& args)
{
    TTempDir dir;
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    std::ostringstream err;
    std::ostringstream list;
    TFakeClock clock{2.0};
    {
        TProgress progress(err, true, clock.Clock());
        RunRender(ParseRenderOptions(Words(args)), list, progress);
    }
    std::filesystem::current_path(before);
    const std::string end = ", 2.0 s\033[K";
    std::vector<std::string> lines;
    std::istringstream pieces(err.str());
    for (std::string piece; std::getline(pieces, piece, '\r');) {
        if (piece.empty() || piece == "\033[K")
            continue;
        EXPECT_TRUE(piece.ends_with(end)) << piece;
        lines.push_back(piece.substr(0, piece.size() - end.size()));
    }
    return lines;
}

TEST(RenderProgress, ShowsTheStepDimensionAndTimeOnceARunTakesASecond)
{
    std::ostringstream err;
    TFakeClock clock;
    {
        TProgress progress(err, true, clock.Clock());
        clock.Now = 0.4;
        progress.StepStarting(1, 104);
        EXPECT_EQ(err.str(), "") << "a run shorter than a second shows nothing";
        clock.Now = 1.25;
        progress.StepStarting(98, 104);
        EXPECT_EQ(err.str(), "\rstep 98 of 104: Reflect, n=24, 1.2 s\033[K");
        clock.Now = 7.0;
        progress.StepStarting(99, 104);
    }
    // The line is rewritten in place and taken away when the run ends.
    EXPECT_EQ(err.str(), "\rstep 98 of 104: Reflect, n=24, 1.2 s\033[K\rstep 99 of 104: Connect, n=24, 7.0 s\033[K\r\033[K");
}

TEST(RenderProgress, ClearingTakesTheLineAwayUntilTheNextStep)
{
    std::ostringstream err;
    TFakeClock clock{2.0};
    TProgress progress(err, true, clock.Clock());
    progress.Clear();
    EXPECT_EQ(err.str(), "") << "nothing shown, nothing to clear";
    progress.StepStarting(3, 4);
    progress.Clear();
    progress.Clear();
    progress.Tick();
    EXPECT_EQ(err.str(), "\rstep 3 of 4: Connect, n=0, 2.0 s\033[K\r\033[K") << "a tick brings no cleared line back";
}

TEST(RenderProgress, ShowsNothingWhenNotATerminalOrWhenQuick)
{
    TFakeClock clock;
    std::ostringstream notTerminal;
    {
        TProgress progress(notTerminal, false, clock.Clock());
        clock.Now = 100;
        progress.StepStarting(5, 8);
        progress.Saving("Zarel02.pdf");
        progress.Tick();
    }
    EXPECT_EQ(notTerminal.str(), "");
    std::ostringstream quick;
    {
        TProgress progress(quick, true, clock.Clock());
        clock.Now = 0.9;
        progress.StepStarting(5, 8);
        progress.Tick();
    }
    EXPECT_EQ(quick.str(), "");
}

// A save (or a step) that starts within the quiet second and goes on for long is shown once the
// second has passed, its time moving on.
TEST(RenderProgress, ALongSaveIsShownWithTheTimeMovingOn)
{
    std::ostringstream err;
    TFakeClock clock{0.3};
    TProgress progress(err, true, clock.Clock());
    progress.Saving("Zarel16.pdf");
    EXPECT_EQ(err.str(), "");
    clock.Now = 1.5;
    progress.Tick();
    clock.Now = 3.25;
    progress.Tick();
    EXPECT_EQ(err.str(), "\rsaving Zarel16.pdf, 1.5 s\033[K\rsaving Zarel16.pdf, 3.2 s\033[K");
}

// What a run shows: the steps asked for, each once, with n as the picture shows it after the
// step, and every file it saves.
TEST(RenderProgress, ARunShowsEachStepAskedForOnceAndEverySave)
{
    const struct {
        std::string Args;
        std::vector<std::string> Lines;
    } cases[] = {
        {"--steps 4",
         {"step 1 of 4: Scale, n=0", "step 2 of 4: Reflect, n=0", "step 3 of 4: Connect, n=0",
          "step 4 of 4: Complete, n=1", "saving Zarel01.bmp"}},
        {"--steps 9 --no-labels",
         {"step 1 of 9: Scale, n=0", "step 2 of 9: Reflect, n=0", "step 3 of 9: Connect, n=0",
          "step 4 of 9: Complete, n=1", "step 5 of 9: Scale, n=1", "step 6 of 9: Reflect, n=1",
          "step 7 of 9: Connect, n=1", "step 8 of 9: Complete, n=2", "step 9 of 9: Scale, n=2", "saving Zarel02S.bmp"}},
        {"--steps 0 --format pdf", {"saving Zarel00.pdf"}},
        {"--steps 1 --every --format svg", {"saving Zarel00.svg", "step 1 of 1: Scale, n=0", "saving Zarel00S.svg"}},
        // The colours of an animation are gathered in a pass of their own before the frames.
        {"--steps 2 --animate a.gif",
         {"colours, step 1 of 2: Scale, n=0", "colours, step 2 of 2: Reflect, n=0", "frames, step 1 of 2: Scale, n=0",
          "frames, step 2 of 2: Reflect, n=0", "saving a.gif"}},
        {"--steps 4 --graph q.json --graph q.dot",
         {"step 1 of 4: Scale, n=0", "step 2 of 4: Reflect, n=0", "step 3 of 4: Connect, n=0",
          "step 4 of 4: Complete, n=1", "saving q.json", "saving q.dot"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinesShown(c.Args), c.Lines) << c.Args;
}

TEST(RenderProgress, LongRunIntoAFileWritesNothingExtra)
{
    TTempDir dir;
    const TRunResult run = RunRender(dir.Path(), "--dimension 21");
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Err, "");
}

} // namespace
