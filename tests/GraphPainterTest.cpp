#include "model/ConstructionCycle.h"
#include "model/TPictureModel.h"
#include "model/TZarel.h"
#include "platform/graphics/TBitmap.h"
#include "platform/system/TWorkers.h"
#include "support/PictureComparison.h"
#include "support/ReferenceDrawing.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct TSize {
    int Width;
    int Height;
};

struct TFlags {
    bool Construction;
    bool Labels;
    bool EdgeColours = false;
};

std::string Describe(const TSize& size, const TFlags& flags)
{
    std::ostringstream text;
    text << size.Width << "x" << size.Height << (flags.Construction ? " construction" : "")
         << (flags.Labels ? " labels" : "") << (flags.EdgeColours ? " edge colours" : "");
    return text.str();
}

// A model and a reference picture beside it: after every operation of the model that redraws,
// the reference is redrawn the plain way and the two pictures must match.
struct TPairedDrawing {
    TPictureModel Drawing;
    TZarel* const Model = &Drawing.Model();
    TBitmap& Picture = Model->Bitmap();
    TBitmap Reference;

    explicit TPairedDrawing(const TSize& size) : Drawing(size.Width, size.Height)
    {
        Reference.SetWidth(size.Width);
        Reference.SetHeight(size.Height);
    }

    // Step k of the cycle (any k: the sequences below leave the cycle's order), then the check.
    ::testing::AssertionResult StepMatches(std::uint64_t k)
    {
        PerformStep(*Model, k);
        return Matches(std::string(StepName(StepAt(k))));
    }

    ::testing::AssertionResult Matches(const std::string& after)
    {
        ReferenceRedraw(Reference, *Model);
        ::testing::AssertionResult same = SamePicture(Reference, Picture);
        if (same)
            return same;
        return ::testing::AssertionFailure() << "after " << after << " (n=" << Model->N() << ", "
                                             << Model->Vertices().Count() << " vertices): " << same.message();
    }

    // Sets the flags as the window does: the switch, then a redraw at the same size.
    ::testing::AssertionResult SetFlags(const TFlags& flags)
    {
        flags.Construction ? Model->SetConstructionOn() : Model->SetConstructionOff();
        flags.Labels ? Model->SetLabelsOn() : Model->SetLabelsOff();
        flags.EdgeColours ? Model->SetEdgeColoursOn() : Model->SetEdgeColoursOff();
        Model->Resize(Picture.Width(), Picture.Height());
        return Matches("setting the flags");
    }
};

const std::vector<TSize> Sizes = {{256, 257}, {1000, 700}, {3, 3}, {0, 0}, {255, 100}};
const std::vector<TFlags> AllFlags = {{true, true},        {false, false},       {true, false},
                                      {false, true},       {true, true, true},   {false, false, true}};

// Every step of the cycle up to the dimension, each picture against the reference.
void CheckCyclesUpTo(int dimension, const TSize& size, const TFlags& flags)
{
    SCOPED_TRACE(Describe(size, flags));
    TPairedDrawing drawing(size);
    ASSERT_TRUE(drawing.Matches("construction"));
    ASSERT_TRUE(drawing.SetFlags(flags));
    for (int k = 0; k < dimension * StepsPerCycle; ++k)
        ASSERT_TRUE(drawing.StepMatches(static_cast<std::uint64_t>(k)));
}

TEST(GraphPainter, EveryStepUpToDimension12MatchesThePlainDrawing)
{
    for (const auto& size : Sizes)
        CheckCyclesUpTo(12, size, {true, true});
}

TEST(GraphPainter, EveryStepWithEachFlagSettingMatchesThePlainDrawing)
{
    for (const auto& size : Sizes)
        for (const auto& flags : AllFlags)
            CheckCyclesUpTo(size.Width == 256 ? 12 : 9, size, flags);
}

TEST(GraphPainter, StepsOutOfTheCycleAndResizingMatchThePlainDrawing)
{
    // Steps in any order make figures whose angles are not in order round the ellipse, whose
    // partners repeat and whose labels are not distinct.
    std::mt19937 random(20240521);
    std::uniform_int_distribution<int> pick(0, 4);
    const std::vector<TSize> resizes = {{256, 257}, {301, 120}, {3, 3}, {1000, 700}, {0, 0}};
    for (int run = 0; run < static_cast<int>(AllFlags.size()); ++run) {
        TPairedDrawing drawing({256, 257});
        ASSERT_TRUE(drawing.SetFlags(AllFlags[run % AllFlags.size()]));
        for (int operation = 0; operation < 60 && drawing.Model->Vertices().Count() < 4096; ++operation) {
            const int choice = pick(random);
            if (choice == 4) {
                const TSize size = resizes[operation % resizes.size()];
                drawing.Model->Resize(size.Width, size.Height);
                drawing.Reference.SetWidth(size.Width);
                drawing.Reference.SetHeight(size.Height);
                ASSERT_TRUE(drawing.Matches("Resize"));
            } else {
                ASSERT_TRUE(drawing.StepMatches(static_cast<std::uint64_t>(choice))) << "run " << run << ", operation " << operation;
            }
        }
    }
}

TEST(GraphPainter, RepeatedReflectionsAndConnectionsMatchThePlainDrawing)
{
    // Fixed sequences that stress what the in-cycle figure never shows: two Reflects in a row
    // (mirror images of mirror images), Connect twice, Complete on halves of odd size.
    const std::vector<std::vector<int>> sequences = {
        {1, 1, 1, 2, 2, 3, 3, 0, 1, 2, 1, 2, 3},
        {3, 2, 1, 0, 2, 1, 3, 1, 0, 2, 1, 2},
        {0, 0, 0, 1, 2, 0, 1, 2, 3, 0, 0, 1, 2, 1, 2, 3},
    };
    for (const auto& sequence : sequences) {
        for (const bool colours : {false, true}) {
            TPairedDrawing drawing({256, 257});
            ASSERT_TRUE(drawing.SetFlags({true, true, colours}));
            for (int choice : sequence)
                ASSERT_TRUE(drawing.StepMatches(static_cast<std::uint64_t>(choice))) << (colours ? "edge colours" : "");
        }
    }
}

TEST(GraphPainter, ReflectsAfterBackAndAfterOtherReflectsMatchThePlainDrawing)
{
    // A Reflect draws its new half from the pairs of the layer before it: after Back, which gives
    // a layer back without its pairs, after a Reflect, whose table holds only the new half, and
    // after a Connect, whose partners join the pairs. Each sequence starts from the 3-cube; -1 is
    // Back.
    const std::vector<std::vector<int>> sequences = {
        {0, 1, -1, 1, 2, -1, -1, 1, 2, 3, 0, 1},
        {0, 1, 2, 3, 0, 1, -1, -1, 0, 1, 1, -1, 1, 2, 1},
        {3, 0, -1, 1, 2, 3, 0, 1},
    };
    for (const TSize& size : {TSize{256, 257}, TSize{31, 17}}) {
        for (const bool colours : {false, true}) {
            for (const auto& sequence : sequences) {
                SCOPED_TRACE(Describe(size, {true, true, colours}));
                TPairedDrawing drawing(size);
                ASSERT_TRUE(drawing.SetFlags({true, true, colours}));
                PerformSteps(*drawing.Model, 3 * StepsPerCycle);
                for (const int choice : sequence) {
                    if (choice < 0) {
                        drawing.Model->Back();
                        ASSERT_TRUE(drawing.Matches("Back"));
                    } else {
                        ASSERT_TRUE(drawing.StepMatches(static_cast<std::uint64_t>(choice)));
                    }
                }
            }
        }
    }
}

} // namespace

namespace {

TEST(GraphPainter, PicturesWithMoreDistinctPixelsThanThePairTableHoldMatchThePlainDrawing)
{
    // Semi-axes of 1600 and 1200: at n = 13 nearly every vertex has a pixel of its own.
    TPairedDrawing drawing({4000, 3000});
    PerformSteps(*drawing.Model, 13 * StepsPerCycle);
    ASSERT_TRUE(drawing.Matches("13 cycles"));
    drawing.Model->Scale();
    ASSERT_TRUE(drawing.Matches("Scale"));
    drawing.Model->Reflect();
    ASSERT_TRUE(drawing.Matches("Reflect"));
}

} // namespace

namespace {

// The edge reading splits its work from some eight thousand vertices on, the steps from sixty-four
// thousand: at every thread count the pictures are the plain drawing's, through the steps of the
// last cycles, a flag change and a resize, with the pair table (256 x 257) and without it
// (2400 x 1800, about five thousand distinct pixels).
TEST(GraphPainter, PicturesAreThePlainDrawingsAtEveryThreadCount)
{
    struct TCase {
        TSize Size;
        int Cycles;       // cycles drawn without checking
        int CheckedSteps; // steps after them, each checked
        std::vector<int> Threads;
        bool EdgeColours = false;
    };
    const TCase cases[] = {{{256, 257}, 13, 4, {1, 3, 16}},
                           {{2400, 1800}, 13, 1, {4}},
                           {{256, 257}, 12, 4, {1, 16}, true},
                           {{2400, 1800}, 12, 2, {4}, true}};
    for (const TCase& c : cases) {
        for (const int threads : c.Threads) {
            TWorkers::SetCount(threads);
            SCOPED_TRACE(std::to_string(threads) + " threads, " + Describe(c.Size, {true, true, c.EdgeColours}));
            TPairedDrawing drawing(c.Size);
            ASSERT_TRUE(drawing.SetFlags({true, true, c.EdgeColours}));
            PerformSteps(*drawing.Model, static_cast<std::uint64_t>(c.Cycles * StepsPerCycle));
            for (int step = 0; step < c.CheckedSteps; ++step)
                ASSERT_TRUE(drawing.StepMatches(static_cast<std::uint64_t>(step)));
            ASSERT_TRUE(drawing.SetFlags({true, false, c.EdgeColours}));
            drawing.Model->Resize(c.Size.Width / 2, c.Size.Height / 2);
            drawing.Reference.SetWidth(c.Size.Width / 2);
            drawing.Reference.SetHeight(c.Size.Height / 2);
            ASSERT_TRUE(drawing.Matches("Resize"));
        }
    }
    TWorkers::SetCount(0);
}

} // namespace
