// A step shown moving: its frames chosen by the time they will be shown, fewer of them when they
// take long and none when one would take more than half the motion's time, then the step's own
// picture. The clock here is the test's: it stands still, but for the time each drawing is made
// to take.

#include "model/construction/FigureAllocation.h"
#include "model/ConstructionCycle.h"
#include "model/drawing/TStepMotion.h"
#include "model/TPictureModel.h"
#include "model/TStepPlayback.h"
#include "model/TZarel.h"
#include "platform/graphics/TBitmap.h"
#include "platform/system/Errors.h"
#include "support/PictureComparison.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A model whose every drawing takes DrawingSeconds of the test clock: the first change a drawing
// makes after the clock was read moves the clock on.
struct TTimedModel {
    TPictureModel Picture{256, 257};
    TZarel& Model = Picture.Model();
    TStepPlayback Playback;
    double Now = 0;
    double DrawingSeconds = 0;
    bool Armed = false;

    explicit TTimedModel(std::uint64_t steps)
    {
        PerformSteps(Model, steps);
        Playback.SetClock([this] {
            Armed = true;
            return Now;
        });
        Model.Bitmap().Subscribe([this] {
            if (Armed)
                Now += DrawingSeconds;
            Armed = false;
        });
    }
};

// The picture another model draws after the same steps, t of the way through the last one's
// motion, or at rest (t < 0).
TBitmap Expected(std::uint64_t steps, double t)
{
    TPictureModel picture(256, 257);
    TZarel& model = picture.Model();
    PerformSteps(model, steps);
    if (t >= 0) {
        TStepMotion motion(model.Vertices(), model.LastStep());
        model.RedrawMoving(motion.At(model.Vertices(), t));
    }
    return model.Bitmap();
}

} // namespace

TEST(StepPlayback, EachFrameIsDrawnForTheTimeItIsShownAndTheStepsPictureEndsTheMotion)
{
    const std::uint64_t before = 3 * StepsPerCycle + 1; // the Reflect to n = 4 comes next
    TTimedModel timed(before);
    ASSERT_TRUE(timed.Playback.Play(timed.Model, before));
    EXPECT_TRUE(timed.Playback.Playing());
    EXPECT_EQ(timed.Model.Vertices().Count(), 16u) << "the step is done before its motion plays";
    EXPECT_TRUE(SamePicture(Expected(before + 1, 0), timed.Model.Bitmap()));
    for (const double elapsed : {0.2, 0.5, 0.7}) {
        timed.Now = elapsed;
        ASSERT_TRUE(timed.Playback.Tick());
        EXPECT_TRUE(SamePicture(Expected(before + 1, elapsed / TStepPlayback::Duration), timed.Model.Bitmap()))
            << elapsed << " s in";
    }
    timed.Now = TStepPlayback::Duration;
    EXPECT_FALSE(timed.Playback.Tick());
    EXPECT_FALSE(timed.Playback.Playing());
    EXPECT_TRUE(SamePicture(Expected(before + 1, -1), timed.Model.Bitmap()));
}

TEST(StepPlayback, FramesThatTakeLongAreFewerAndTheLastEndsBeforeTheMotionsTime)
{
    // Each drawing takes 0.3 s: the first frame is drawn for 0.3 s in, the second for 0.6 s, and
    // a third would be shown past 0.8 s: the step's picture comes instead.
    const std::uint64_t before = 3 * StepsPerCycle; // a Scale
    TTimedModel timed(before);
    timed.DrawingSeconds = 0.3;
    ASSERT_TRUE(timed.Playback.Play(timed.Model, before));
    const double start = timed.Now - 0.3; // after the step's own drawing
    EXPECT_TRUE(SamePicture(Expected(before + 1, 0.3 / TStepPlayback::Duration), timed.Model.Bitmap()));
    ASSERT_TRUE(timed.Playback.Tick()) << "late, as a timer is after a long frame";
    EXPECT_TRUE(SamePicture(Expected(before + 1, 0.6 / TStepPlayback::Duration), timed.Model.Bitmap()));
    EXPECT_NEAR(timed.Now - start, 0.6, 1e-9);
    EXPECT_FALSE(timed.Playback.Tick());
    EXPECT_TRUE(SamePicture(Expected(before + 1, -1), timed.Model.Bitmap()));
}

TEST(StepPlayback, NoFrameIsDrawnWhenOneWouldTakeMoreThanHalfTheMotionsTime)
{
    // Before any frame, the step's own drawing foretells a frame: a frame reads every entry, the
    // drawing after a Reflect the new half, after a Connect (at n = 3 to 4: 32 entries, 8 new)
    // a quarter of them.
    struct TCase {
        std::uint64_t Step;
        double DrawingSeconds;
        bool Played;
    };
    const TCase cases[] = {
        {3 * StepsPerCycle, 0.39, true},      {3 * StepsPerCycle, 0.41, false},
        {3 * StepsPerCycle + 1, 0.19, true},  {3 * StepsPerCycle + 1, 0.21, false},
        {3 * StepsPerCycle + 2, 0.09, true},  {3 * StepsPerCycle + 2, 0.11, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(StepName(StepAt(c.Step))) + " drawn in " + std::to_string(c.DrawingSeconds) + " s");
        TTimedModel timed(c.Step);
        timed.DrawingSeconds = c.DrawingSeconds;
        EXPECT_EQ(timed.Playback.Play(timed.Model, c.Step), c.Played);
        EXPECT_EQ(timed.Playback.Playing(), c.Played);
        if (!c.Played)
            EXPECT_TRUE(SamePicture(Expected(c.Step + 1, -1), timed.Model.Bitmap()));
    }
}

TEST(StepPlayback, WhatAKindOfStepsFrameTookForetellsItsNextFrames)
{
    // A Scale's frame at n = 4 takes 0.2 s; a cycle later the figure is more than twice the work,
    // so the next Scale's frames would take more than 0.4 s: that Scale is not played, though
    // its own drawing now takes no time.
    const std::uint64_t before = 4 * StepsPerCycle;
    TTimedModel timed(before);
    timed.DrawingSeconds = 0.2;
    ASSERT_TRUE(timed.Playback.Play(timed.Model, before));
    timed.Playback.Finish();
    timed.DrawingSeconds = 0;
    for (std::uint64_t k = before + 1; k < before + StepsPerCycle; ++k)
        PerformStep(timed.Model, k);
    EXPECT_FALSE(timed.Playback.Play(timed.Model, before + StepsPerCycle));
    EXPECT_TRUE(SamePicture(Expected(before + StepsPerCycle + 1, -1), timed.Model.Bitmap()));
    // A Reflect has no frame behind it yet: its own drawing, which takes no time, foretells them.
    EXPECT_TRUE(timed.Playback.Play(timed.Model, before + StepsPerCycle + 1));
}

TEST(StepPlayback, AStepThatMovesNothingOrFailsIsNotPlayed)
{
    TTimedModel complete(3 * StepsPerCycle + 3);
    EXPECT_FALSE(complete.Playback.Play(complete.Model, 3 * StepsPerCycle + 3));
    EXPECT_EQ(complete.Model.N(), 4);
    EXPECT_TRUE(SamePicture(Expected(4 * StepsPerCycle, -1), complete.Model.Bitmap()));

    TTimedModel reflect(3 * StepsPerCycle + 1);
    FailFigureAllocationAfter(0);
    EXPECT_THROW(reflect.Playback.Play(reflect.Model, 3 * StepsPerCycle + 1), EOutOfMemory);
    FailFigureAllocationAfter(-1);
    EXPECT_FALSE(reflect.Playback.Playing());
    EXPECT_TRUE(SamePicture(Expected(3 * StepsPerCycle + 1, -1), reflect.Model.Bitmap()));
}
