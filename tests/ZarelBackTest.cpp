// Taking steps back: after Back the model is exactly what the steps before gave, as a model that
// did only those steps has it: the figure, the dimension, the step name, the picture with its
// header and the picture's file name.

#include "model/construction/FigureAllocation.h"
#include "model/ConstructionCycle.h"
#include "model/TPictureModel.h"
#include "model/TZarel.h"
#include "output/PictureSave.h"
#include "platform/graphics/TBitmap.h"
#include "platform/system/Errors.h"
#include "support/PictureComparison.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct TSetting {
    int Width = 256;
    int Height = 257;
    bool Construction = true;
    bool Labels = true;
};

std::string Describe(const TSetting& setting)
{
    return std::to_string(setting.Width) + "x" + std::to_string(setting.Height)
           + (setting.Construction ? " construction" : "") + (setting.Labels ? " labels" : "");
}

// Whether two figures hold the same vertices in the same order: angles to the bit, labels and
// edge lists.
::testing::AssertionResult SameFigure(const TFigure& expected, const TFigure& actual)
{
    if (expected.Count() != actual.Count() || expected.EdgeEntryCount() != actual.EdgeEntryCount()
        || expected.LabelLength() != actual.LabelLength())
        return ::testing::AssertionFailure() << expected.Count() << " vertices, " << expected.EdgeEntryCount()
                                             << " entries expected, not " << actual.Count() << ", "
                                             << actual.EdgeEntryCount();
    for (std::size_t k = 0; k < expected.Count(); ++k) {
        const double a = expected.Angle(k);
        const double b = actual.Angle(k);
        const auto edges = expected.Edges(k);
        const auto other = actual.Edges(k);
        if (std::memcmp(&a, &b, sizeof a) != 0 || expected.Label(k) != actual.Label(k)
            || !std::equal(edges.begin(), edges.end(), other.begin(), other.end()))
            return ::testing::AssertionFailure() << "vertex " << k << " differs";
    }
    return ::testing::AssertionSuccess();
}

// Compares the model with one that performed the first `steps` steps of the cycle and nothing else.
::testing::AssertionResult SameAsForward(const TZarel& model, std::uint64_t steps, const TSetting& setting)
{
    const TPictureModel forward(setting.Width, setting.Height, setting.Construction, setting.Labels);
    TZarel& expected = const_cast<TZarel&>(forward.Model());
    PerformSteps(expected, steps);
    const std::string where = "after " + std::to_string(steps) + " steps: ";
    if (model.N() != expected.N() || model.StepName() != expected.StepName())
        return ::testing::AssertionFailure() << where << "n=" << model.N() << " " << model.StepName() << ", not n="
                                             << expected.N() << " " << expected.StepName();
    if (PictureFileName(model) != PictureFileName(expected))
        return ::testing::AssertionFailure() << where << PictureFileName(model) << ", not " << PictureFileName(expected);
    if (model.HeaderColor() != expected.HeaderColor())
        return ::testing::AssertionFailure() << where << "the header's colour differs";
    if (::testing::AssertionResult figure = SameFigure(expected.Vertices(), model.Vertices()); !figure)
        return ::testing::AssertionFailure() << where << figure.message();
    if (::testing::AssertionResult picture = SamePicture(expected.Bitmap(), model.Bitmap()); !picture)
        return ::testing::AssertionFailure() << where << picture.message();
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(ZarelBack, BackOverAWholeCycleGivesTheForwardConstructionAtSeveralDimensions)
{
    struct TCase {
        int N;
        TSetting Setting;
    };
    const TCase cases[] = {
        {0, {}}, {1, {}}, {3, {}}, {6, {1000, 700, true, true}}, {6, {255, 100, false, false}},
        {10, {256, 257, true, false}}, {13, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE("n = " + std::to_string(c.N) + ", " + Describe(c.Setting));
        TPictureModel picture(c.Setting.Width, c.Setting.Height, c.Setting.Construction, c.Setting.Labels);
        TZarel& model = picture.Model();
        const auto end = static_cast<std::uint64_t>((c.N + 1) * StepsPerCycle);
        PerformSteps(model, end);
        for (std::uint64_t k = end; k > end - StepsPerCycle; --k) {
            model.Back();
            ASSERT_TRUE(SameAsForward(model, k - 1, c.Setting));
        }
        // Forward again from there: what the drawing kept from before Back must not show.
        for (std::uint64_t k = end - StepsPerCycle; k < end; ++k) {
            PerformStep(model, k);
            ASSERT_TRUE(SameAsForward(model, k + 1, c.Setting));
        }
    }
}

TEST(ZarelBack, BackGoesOnToTheStartWhereItDoesNothing)
{
    TPictureModel picture(256, 257);
    TZarel& model = picture.Model();
    const std::uint64_t steps = 3 * StepsPerCycle + 2;
    PerformSteps(model, steps);
    for (std::uint64_t k = steps; k > 0; --k) {
        ASSERT_TRUE(model.CanGoBack());
        model.Back();
        ASSERT_TRUE(SameAsForward(model, k - 1, {}));
    }
    EXPECT_FALSE(model.CanGoBack());
    int changes = 0;
    const int id = model.Bitmap().Subscribe([&] { ++changes; });
    model.Back();
    model.Bitmap().Unsubscribe(id);
    EXPECT_EQ(changes, 0) << "nothing to take back: not even a redraw";
    EXPECT_TRUE(SameAsForward(model, 0, {}));
}

TEST(ZarelBack, BackAfterAStepCutShortForLackOfMemoryTakesBackTheStepBefore)
{
    // The step that fails leaves nothing behind: Back takes back the one before it, and Next then
    // does both again.
    struct TCase {
        const char* Name;
        std::uint64_t Before; // steps done when the failing one starts
    };
    const TCase cases[] = {{"Reflect", 4 * StepsPerCycle + 1}, {"Connect", 4 * StepsPerCycle + 2}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPictureModel picture(256, 257);
        TZarel& model = picture.Model();
        PerformSteps(model, c.Before);
        FailFigureAllocationAfter(0);
        EXPECT_THROW(PerformStep(model, c.Before), EOutOfMemory);
        FailFigureAllocationAfter(-1);
        ASSERT_TRUE(SameAsForward(model, c.Before, {}));
        model.Back();
        ASSERT_TRUE(SameAsForward(model, c.Before - 1, {}));
        PerformStep(model, c.Before - 1);
        PerformStep(model, c.Before);
        ASSERT_TRUE(SameAsForward(model, c.Before + 1, {}));
    }
}
