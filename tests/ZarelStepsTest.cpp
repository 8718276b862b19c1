// The model's construction state through its steps, and a failed step leaving everything as it was.

#include "model/construction/FigureAllocation.h"
#include "model/ConstructionCycle.h"
#include "model/TZarel.h"
#include "platform/graphics/TBitmap.h"
#include "platform/system/Errors.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Checks the model's state through its steps: dimension, step name, vertex count and whether the
// bitmap was redrawn. Redraws are counted by a subscriber on the bitmap, attached before the
// action under test. A TSnapshot gathers counts, names and pixels in one comparable value, so that
// a replayed model or a failed step can be compared as a whole. The last test arms a failure of
// the figure allocation, runs a step, and must disarm it again before the next step is tried.
struct TSnapshot {
    std::size_t Count;
    std::size_t Entries;
    std::int32_t N;
    std::string Step;
    std::vector<TColor> Pixels;
    // The defaulted comparison takes in every field, so a field added here is compared without
    // further code; EXPECT_NE relies on it too.
    friend bool operator==(const TSnapshot&, const TSnapshot&) = default;
};

TSnapshot Snapshot(const TZarel& model)
{
    // The values follow the order of the fields. Count and Entries have the same type, so swapping
    // them would still compile.
    return {model.Vertices().Count(), model.Vertices().EdgeEntryCount(), model.N(), model.StepName(),
            PixelsOf(model.Bitmap())};
}

} // namespace

TEST(ZarelSteps, NewModelIsTheOneVertexFigureDrawnOnce)
{
    TBitmap bitmap = MakeBitmap(64, 64);
    int changes = 0;
    // Subscribed before the model exists, because the drawing to be counted happens in its
    // constructor.
    bitmap.Subscribe([&] { ++changes; });
    TZarel model(bitmap);
    EXPECT_GT(changes, 0);
    EXPECT_EQ(model.N(), 0);
    EXPECT_EQ(model.StepName(), "Complete");
    EXPECT_TRUE(model.ShowConstruction());
    EXPECT_TRUE(model.ShowLabels());
    // A fatal check, since the lines after it read vertex 0.
    ASSERT_EQ(model.Vertices().Count(), 1u);
    // Compared exactly: the literal is the double nearest to pi.
    EXPECT_EQ(model.Vertices().Angle(0), 3.141592653589793);
    EXPECT_EQ(model.Vertices().Label(0), "");
    EXPECT_TRUE(model.Vertices().Edges(0).empty());
}

TEST(ZarelSteps, EachStepNamesItselfAndOnlyCompleteRaisesTheDimension)
{
    TBitmap bitmap = MakeBitmap(64, 64);
    TZarel model(bitmap);
    struct TStepCase { std::function<void()> Run; const char* Name; int N; std::size_t Count; };
    // The rows run in order on one model, each starting from the state the last one left. Reflect
    // alone doubles the count, 1 to 2 to 4, and after Complete it equals 2 to the power N.
    const std::vector<TStepCase> cycle = {
        {[&] { model.Scale(); }, "Scale", 0, 1},      {[&] { model.Reflect(); }, "Reflect", 0, 2},
        {[&] { model.Connect(); }, "Connect", 0, 2},  {[&] { model.Complete(); }, "Complete", 1, 2},
        {[&] { model.Scale(); }, "Scale", 1, 2},      {[&] { model.Reflect(); }, "Reflect", 1, 4},
        {[&] { model.Connect(); }, "Connect", 1, 4},  {[&] { model.Complete(); }, "Complete", 2, 4},
    };
    for (const TStepCase& step : cycle) {
        int changes = 0;
        const int id = bitmap.Subscribe([&] { ++changes; });
        step.Run();
        // The subscriber refers to the local counter, so it has to go before the counter leaves
        // scope at the end of the pass.
        bitmap.Unsubscribe(id);
        EXPECT_EQ(model.StepName(), step.Name);
        EXPECT_EQ(model.N(), step.N) << step.Name;
        EXPECT_EQ(model.Vertices().Count(), step.Count) << step.Name;
        EXPECT_GT(changes, 0) << step.Name << " redraws";
    }
}

TEST(ZarelSteps, TheCycleRepeatsScaleReflectConnectComplete)
{
    const char* const expected[] = {"Scale", "Reflect", "Connect", "Complete"};
    TBitmap bitmap = MakeBitmap(64, 64);
    TZarel model(bitmap);
    for (std::uint64_t k = 0; k < 3 * StepsPerCycle; ++k) {
        PerformStep(model, k);
        EXPECT_EQ(StepName(StepAt(k)), expected[k % 4]) << "step " << k;
        EXPECT_EQ(model.StepName(), expected[k % 4]) << "step " << k;
        // The dimension rises with the last step of each cycle: k = 2 gives 3 / 4 = 0, k = 3 gives
        // 1, and k = 7 gives 2.
        EXPECT_EQ(model.N(), static_cast<std::int32_t>((k + 1) / 4)) << "step " << k;
    }
    TBitmap again = MakeBitmap(64, 64);
    TZarel replayed(again);
    PerformSteps(replayed, 3 * StepsPerCycle);
    // Running the steps in one call must lead to the same state and pixels as running them singly.
    EXPECT_EQ(Snapshot(replayed), Snapshot(model));
}

TEST(ZarelSteps, FlagsAreIndependentAndDoNotRedraw)
{
    TBitmap bitmap = MakeBitmap(64, 64);
    TZarel model(bitmap);
    int changes = 0;
    bitmap.Subscribe([&] { ++changes; });
    model.SetConstructionOff();
    EXPECT_FALSE(model.ShowConstruction());
    EXPECT_TRUE(model.ShowLabels());
    model.SetLabelsOff();
    EXPECT_FALSE(model.ShowLabels());
    model.SetConstructionOn();
    EXPECT_TRUE(model.ShowConstruction());
    EXPECT_FALSE(model.ShowLabels());
    model.SetLabelsOn();
    EXPECT_TRUE(model.ShowLabels());
    // One check at the end covers all four setters, as the counter is never reset.
    EXPECT_EQ(changes, 0);
}

TEST(ZarelSteps, AStepThatRunsOutOfMemoryChangesNothing)
{
    for (const bool reflect : {true, false}) {
        int failures = 0;
        // k is the number of figure allocations let through before one fails, so the failure moves
        // through the step from its first allocation onwards. Each k gets a fresh model, already
        // at dimension 2.
        for (int k = 0; k < 6; ++k) {
            TBitmap bitmap = MakeBitmap(96, 96);
            TZarel model(bitmap);
            for (int i = 0; i < 2; ++i) {
                model.Scale();
                model.Reflect();
                model.Connect();
                model.Complete();
            }
            model.Scale();
            // Connect follows Reflect in the cycle, so its case needs this extra step first.
            if (!reflect)
                model.Reflect();
            const TSnapshot before = Snapshot(model);
            FailFigureAllocationAfter(k);
            try {
                reflect ? model.Reflect() : model.Connect();
                // Disarmed on the successful path too, or the failure would still be waiting for
                // the next model.
                FailFigureAllocationAfter(-1);
                // The step needed fewer allocations than k: it must then have succeeded whole.
                EXPECT_NE(Snapshot(model), before);
                continue;
            } catch (const EOutOfMemory& e) {
                EXPECT_STREQ(e.what(), "Out of memory");
                ++failures;
            }
            FailFigureAllocationAfter(-1);
            // The pixels are part of the snapshot, so a redraw of a half-built figure would show
            // here as well.
            EXPECT_EQ(Snapshot(model), before) << (reflect ? "Reflect" : "Connect") << " failing at allocation " << k;
            // The same step succeeds when tried again.
            reflect ? model.Reflect() : model.Connect();
            EXPECT_EQ(model.StepName(), reflect ? "Reflect" : "Connect");
        }
        // Without this the test would also pass if no allocation had failed at all.
        EXPECT_GT(failures, 0) << "the injected failure must hit the step";
    }
}
