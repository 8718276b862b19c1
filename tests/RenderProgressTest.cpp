// zarel-render's progress line: shown on a terminal once a run has taken about a second, and
// nothing at all otherwise.

// The renderer is a program, not a library: its progress reporter is compiled in here.
#include "../tools/zarel-render/TProgress.cpp"

#include "support/RenderTool.h"
#include "support/TTempDir.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

struct TFakeClock {
    double Now = 0;
    TProgress::TClock Clock()
    {
        return [this] { return Now; };
    }
};

TEST(RenderProgress, ShowsTheStepDimensionAndTimeOnceARunTakesASecond)
{
    std::ostringstream err;
    TFakeClock clock;
    {
        TProgress progress(err, true, clock.Clock());
        clock.Now = 0.4;
        progress.StepStarting(1, 104, "Scale", 0);
        EXPECT_EQ(err.str(), "") << "a run shorter than a second shows nothing";
        clock.Now = 1.25;
        progress.StepStarting(98, 104, "Reflect", 24);
        EXPECT_EQ(err.str(), "\rstep 98 of 104: Reflect, n=24, 1.2 s\033[K");
        clock.Now = 7.0;
        progress.StepStarting(99, 104, "Connect", 24);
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
    progress.StepStarting(3, 4, "Connect", 0);
    progress.Clear();
    progress.Clear();
    EXPECT_EQ(err.str(), "\rstep 3 of 4: Connect, n=0, 2.0 s\033[K\r\033[K");
}

TEST(RenderProgress, ShowsNothingWhenNotATerminalOrWhenQuick)
{
    TFakeClock clock;
    std::ostringstream notTerminal;
    {
        TProgress progress(notTerminal, false, clock.Clock());
        clock.Now = 100;
        progress.StepStarting(5, 8, "Scale", 1);
    }
    EXPECT_EQ(notTerminal.str(), "");
    std::ostringstream quick;
    {
        TProgress progress(quick, true, clock.Clock());
        clock.Now = 0.9;
        progress.StepStarting(5, 8, "Scale", 1);
    }
    EXPECT_EQ(quick.str(), "");
}

TEST(RenderProgress, LongRunIntoAFileWritesNothingExtra)
{
    TTempDir dir;
    const TRunResult run = RunRender(dir.Path(), "--dimension 21");
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Err, "");
}

} // namespace
