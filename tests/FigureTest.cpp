/*
 * Drives a TFigure through its four steps and compares angles, labels and edge lists with tables,
 * with closed formulas and with other runs of the same steps. A cycle of Scale, Reflect, Connect
 * and Complete turns the figure of n label characters into that of n + 1, and further tests take
 * the steps out of this order or undo them with Back. TSnapshot and TFlatFigure copy a figure's
 * state out, so that it can be compared after the figure has moved on. The allocation hook and the
 * thread count are shared by all figures, so a test that sets one has to put it back before other
 * work relies on it.
 */
#include "model/construction/FigureAllocation.h"
#include "model/construction/TFigure.h"
#include "platform/system/Errors.h"
#include "platform/system/TWorkers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using TEdgeList = std::vector<std::int32_t>;

// Expected angles are worked out in long double, so that where this type is wider than double the
// only rounding that matters is the last one, to double.
constexpr long double Pi = 3.141592653589793238462643383279502884L;
// Doubles between 4 and 2 pi lie about 8.9e-16 apart, so an angle there may be one step away from
// the expected one but not two.
constexpr double AngleTolerance = 1e-15;

// The order matters: Scale halves the angles into the range below pi, which leaves the upper half
// of the circle free for the mirror images that Reflect adds. Connect then joins each vertex to
// its image while their labels are still equal, and Complete sets the two halves apart by a new
// first digit.
void RunCycle(TFigure& figure)
{
    figure.Scale();
    figure.Reflect();
    figure.Connect();
    figure.Complete();
}

void RunCycles(TFigure& figure, int cycles)
{
    for (int n = 0; n < cycles; ++n)
        RunCycle(figure);
}

// Copies the list out, so that it can be compared with a braced list and does not change when
// later steps change the figure.
TEdgeList EdgesOf(const TFigure& figure, std::size_t k)
{
    auto edges = figure.Edges(k);
    return {edges.begin(), edges.end()};
}

// Everything a step may change, copied out so that a figure can be compared with an earlier
// state of itself or with another figure.
struct TSnapshot {
    std::vector<double> Angles;
    std::vector<std::string> Labels;
    std::vector<TEdgeList> Edges;
    int LabelLength = 0;
    std::size_t EntryCount = 0;

    // Walks the figure through its reading methods alone, so two snapshots compare what a caller
    // can see and not how the figure stores it.
    explicit TSnapshot(const TFigure& figure)
        : LabelLength(figure.LabelLength()), EntryCount(figure.EdgeEntryCount())
    {
        for (std::size_t k = 0; k < figure.Count(); ++k) {
            Angles.push_back(figure.Angle(k));
            Labels.push_back(figure.Label(k));
            Edges.push_back(EdgesOf(figure, k));
        }
    }

    // Compares the angles exactly, without a tolerance: a step that is undone must bring back the
    // same doubles, not merely close ones.
    bool operator==(const TSnapshot&) const = default;
};

// The n-character binary-reflected Gray code of k, first character most significant.
std::string GrayLabel(std::size_t k, int n)
{
    // For k = 4 and n = 3 this is 100 xor 010 = 110, the label of vertex 4 after the third cycle.
    // With n = 0 the loop does not run and the label is empty, as in a new figure.
    std::size_t gray = k ^ (k >> 1);
    std::string label;
    for (int bit = n - 1; bit >= 0; --bit)
        label += ((gray >> bit) & 1) ? '1' : '0';
    return label;
}

// ---- The figure after every step of the first three cycles ----

struct TExpectedVertex {
    std::string Label;
    TEdgeList Edges;
};

// The state expected after one step; the position in Vertices is the vertex's index.
struct TExpectedFigure {
    std::string After;
    // Vertex k's angle is (2k + 1) pi / 2^AngleExponent.
    int AngleExponent;
    std::vector<TExpectedVertex> Vertices;
};

// One entry for each step, in the order the steps are done. In Reflect 3, vertex 0 with the list
// 1, 3 gets vertex 7 as its image, and each entry e becomes 7 - e, which gives 6, 4 in the same
// order. Connect 3 then appends 7 - k to the lists of vertices 0 to 3 only, so an edge is listed
// at one of its ends.
const std::vector<TExpectedFigure> FirstCycles = {
    {"Scale 1", 1, {{"", {}}}},
    {"Reflect 1", 1, {{"", {}}, {"", {}}}},
    {"Connect 1", 1, {{"", {1}}, {"", {}}}},
    {"Complete 1", 1, {{"0", {1}}, {"1", {}}}},
    {"Scale 2", 2, {{"0", {1}}, {"1", {}}}},
    {"Reflect 2", 2, {{"0", {1}}, {"1", {}}, {"1", {}}, {"0", {2}}}},
    {"Connect 2", 2, {{"0", {1, 3}}, {"1", {2}}, {"1", {}}, {"0", {2}}}},
    {"Complete 2", 2, {{"00", {1, 3}}, {"01", {2}}, {"11", {}}, {"10", {2}}}},
    {"Scale 3", 3, {{"00", {1, 3}}, {"01", {2}}, {"11", {}}, {"10", {2}}}},
    {"Reflect 3", 3,
     {{"00", {1, 3}}, {"01", {2}}, {"11", {}}, {"10", {2}},
      {"10", {5}}, {"11", {}}, {"01", {5}}, {"00", {6, 4}}}},
    {"Connect 3", 3,
     {{"00", {1, 3, 7}}, {"01", {2, 6}}, {"11", {5}}, {"10", {2, 4}},
      {"10", {5}}, {"11", {}}, {"01", {5}}, {"00", {6, 4}}}},
    {"Complete 3", 3,
     {{"000", {1, 3, 7}}, {"001", {2, 6}}, {"011", {5}}, {"010", {2, 4}},
      {"110", {5}}, {"111", {}}, {"101", {5}}, {"100", {6, 4}}}},
};

void ExpectFigure(const TFigure& figure, const TExpectedFigure& expected)
{
    SCOPED_TRACE("after " + expected.After);
    // The loop below indexes the expected vertices by the figure's count, so a mismatch has to end
    // the check here. It ends this function only; the caller goes on to its next step.
    ASSERT_EQ(figure.Count(), expected.Vertices.size());
    std::size_t entries = 0;
    for (std::size_t k = 0; k < figure.Count(); ++k) {
        SCOPED_TRACE("vertex " + std::to_string(k));
        // For vertex 3 after the second cycle this is 7 pi / 4.
        long double angle = (2 * k + 1) * Pi / std::ldexp(1.0L, expected.AngleExponent);
        EXPECT_NEAR(figure.Angle(k), angle, AngleTolerance);
        EXPECT_EQ(figure.Label(k), expected.Vertices[k].Label);
        EXPECT_EQ(EdgesOf(figure, k), expected.Vertices[k].Edges);
        entries += expected.Vertices[k].Edges.size();
    }
    // The figure's own total must agree with the sum of the lists' lengths, since the steps keep
    // up both.
    EXPECT_EQ(figure.EdgeEntryCount(), entries);
    EXPECT_EQ(figure.LabelLength(), static_cast<int>(expected.Vertices[0].Label.size()));
}

TEST(FigureTest, StartsWithOneVertexAtPi)
{
    TFigure figure;
    ASSERT_EQ(figure.Count(), 1u);
    EXPECT_EQ(figure.Angle(0), 3.141592653589793);
    EXPECT_EQ(figure.Label(0), "");
    EXPECT_EQ(figure.LabelLength(), 0);
    EXPECT_TRUE(figure.Edges(0).empty());
    EXPECT_EQ(figure.EdgeEntryCount(), 0u);
}

TEST(FigureTest, FirstThreeCyclesStepByStep)
{
    // The table above has to follow this order, because the step done for entry i is the one at i
    // % 4.
    const std::vector<std::function<void(TFigure&)>> cycle = {
        &TFigure::Scale, &TFigure::Reflect, &TFigure::Connect, &TFigure::Complete};
    TFigure figure;
    for (std::size_t step = 0; step < FirstCycles.size(); ++step) {
        cycle[step % cycle.size()](figure);
        ExpectFigure(figure, FirstCycles[step]);
    }
}

// Mirror angles are 2 pi minus the source with a 64-bit significand, rounded once to double.
// These bit patterns are worked out in exact rational arithmetic; each one differs in its last
// bit from what a plain double subtraction from 2 pi gives.
TEST(FigureTest, MirrorAnglesAreRoundedFromExtendedPrecision)
{
    // Each vertex chosen lies in the upper half of its figure, so its angle was made by the
    // Reflect of the last cycle. With 2 cycles, vertex 2 is the image of vertex 1: 2 pi - 3 pi / 4
    // = 5 pi / 4.
    struct TCase {
        int Cycles;
        std::size_t Vertex;
        double Angle;
    };
    const TCase cases[] = {
        {2, 2, 0x1.f6a7a2955385fp+1},
        {3, 4, 0x1.c463abeccb2bcp+1},
        {3, 5, 0x1.1475cc9eedf01p+2},
        {3, 7, 0x1.78fdb9effea47p+2},
        {5, 16, 0x1.9eb0b2ee64e81p+1},
        {5, 27, 0x1.59933fc6a96c1p+2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Cycles) + " cycles, vertex " + std::to_string(c.Vertex));
        TFigure figure;
        RunCycles(figure, c.Cycles);
        // Compared exactly, as the last bit is what the test is about; a tolerance would let the
        // plain subtraction pass too.
        EXPECT_EQ(figure.Angle(c.Vertex), c.Angle);
    }
}

// ---- Invariants of every completed cycle ----

// Vertex k's list: for each "0" of its label from the last character to the first, the vertex
// whose label differs there alone.
TEdgeList ExpectedEdges(std::size_t k, int n, const std::vector<std::size_t>& vertexOfGray)
{
    // Bit 0 is the label's last character, so the loop runs from the last character to the first.
    // For k = 0 and n = 3 the label is 000, and setting one bit at a time gives 001, 010 and 100,
    // which are vertices 1, 3 and 7.
    std::size_t gray = k ^ (k >> 1);
    TEdgeList edges;
    for (int bit = 0; bit < n; ++bit)
        if (((gray >> bit) & 1) == 0)
            edges.push_back(static_cast<std::int32_t>(vertexOfGray[gray ^ (std::size_t{1} << bit)]));
    return edges;
}

TEST(FigureTest, EveryCycleGivesTheHypercubeInGrayCodeOrder)
{
    constexpr int MaxDimension = 12;
    TFigure figure;
    for (int n = 1; n <= MaxDimension; ++n) {
        RunCycle(figure);
        SCOPED_TRACE("n = " + std::to_string(n));
        const std::size_t count = std::size_t{1} << n;
        ASSERT_EQ(figure.Count(), count);
        // Each of the n coordinates pairs up all the vertices, which makes count / 2 edges for
        // each, and every edge is listed once. At n = 3 that is 3 * 4 = 12 entries.
        ASSERT_EQ(figure.EdgeEntryCount(), n * (count / 2));
        ASSERT_EQ(figure.LabelLength(), n);
        // The inverse of k ^ (k >> 1). That mapping is one to one on the numbers below 2^n, so the
        // loop fills every place.
        std::vector<std::size_t> vertexOfGray(count);
        for (std::size_t k = 0; k < count; ++k)
            vertexOfGray[k ^ (k >> 1)] = k;
        for (std::size_t k = 0; k < count; ++k) {
            ASSERT_EQ(figure.Label(k), GrayLabel(k, n)) << "vertex " << k;
            ASSERT_EQ(figure.LabelOnes(k), std::popcount(k ^ (k >> 1))) << "vertex " << k;
            ASSERT_EQ(EdgesOf(figure, k), ExpectedEdges(k, n, vertexOfGray)) << "vertex " << k;
            ASSERT_NEAR(figure.Angle(k), (2 * k + 1) * Pi / count, AngleTolerance) << "vertex " << k;
        }
    }
}

TEST(FigureTest, ReflectGivesPartnersWithEqualLabelsAndMirroredAngles)
{
    TFigure figure;
    for (int n = 0; n <= 10; ++n) {
        SCOPED_TRACE("n = " + std::to_string(n));
        figure.Scale();
        // Taken after Scale, because Reflect mirrors the halved angles and must leave them as they
        // are in the first half.
        const TSnapshot before(figure);
        figure.Reflect();
        const std::size_t c = before.Angles.size();
        ASSERT_EQ(figure.Count(), 2 * c);
        EXPECT_EQ(figure.EdgeEntryCount(), 2 * before.EntryCount);
        for (std::size_t k = 0; k < c; ++k) {
            // Partners are counted in from both ends: with c = 4, vertex 0 goes with 7 and vertex
            // 3 with 4. Edge entries are mirrored by the same rule, so an edge between two
            // vertices becomes one between their partners.
            const std::size_t partner = 2 * c - 1 - k;
            ASSERT_EQ(figure.Label(partner), figure.Label(k));
            ASSERT_EQ(figure.Label(k), before.Labels[k]);
            ASSERT_NEAR(figure.Angle(k) + figure.Angle(partner), 2 * Pi, AngleTolerance);
            TEdgeList mirrored;
            for (std::int32_t e : before.Edges[k])
                mirrored.push_back(static_cast<std::int32_t>(2 * c - 1) - e);
            ASSERT_EQ(EdgesOf(figure, partner), mirrored);
            ASSERT_EQ(EdgesOf(figure, k), before.Edges[k]);
            ASSERT_EQ(figure.Angle(k), before.Angles[k]);
        }
        // Completes the cycle, so that the next round starts from a figure with edges and labels
        // one step larger.
        figure.Connect();
        figure.Complete();
    }
}

// ---- The same rules out of the cycle ----

TEST(FigureTest, ConnectOnOneVertexAddsNothing)
{
    // Connect gives new entries to the lower half of the vertices, and half of one vertex, in
    // whole numbers, is none.
    TFigure figure;
    figure.Connect();
    EXPECT_EQ(figure.Count(), 1u);
    EXPECT_EQ(figure.EdgeEntryCount(), 0u);
    EXPECT_TRUE(figure.Edges(0).empty());
}

TEST(FigureTest, CompleteOnOneVertexGivesLabelOne)
{
    // The lower half is again empty, so the single vertex counts as one of the upper half and gets
    // the digit 1.
    TFigure figure;
    figure.Complete();
    EXPECT_EQ(figure.LabelLength(), 1);
    EXPECT_EQ(figure.Label(0), "1");
    EXPECT_EQ(figure.LabelOnes(0), 1);
}

TEST(FigureTest, RepeatedConnectAppendsPartnersAgain)
{
    TFigure figure;
    RunCycles(figure, 2);
    // The cycles already joined 0 to 3 and 1 to 2. Connect does not look for an entry that is
    // there before it appends, so both appear twice and the total goes from 4 to 6.
    figure.Connect();
    EXPECT_EQ(EdgesOf(figure, 0), (TEdgeList{1, 3, 3}));
    EXPECT_EQ(EdgesOf(figure, 1), (TEdgeList{2, 2}));
    EXPECT_EQ(EdgesOf(figure, 2), (TEdgeList{}));
    EXPECT_EQ(EdgesOf(figure, 3), (TEdgeList{2}));
    EXPECT_EQ(figure.EdgeEntryCount(), 6u);
}

TEST(FigureTest, ScaleTwiceQuartersTheAngles)
{
    TFigure figure;
    RunCycles(figure, 2);
    const TSnapshot before(figure);
    // Halving only changes a double's exponent at this size, so two Scale steps give exactly a
    // quarter and the angles can be compared without a tolerance.
    figure.Scale();
    figure.Scale();
    for (std::size_t k = 0; k < figure.Count(); ++k)
        EXPECT_EQ(figure.Angle(k), before.Angles[k] / 4);
    EXPECT_EQ(figure.Label(2), "11");
}

// ---- Long labels ----

// Complete on the n = 2 figure, repeated: the labels gain one digit in front each time until
// they hold 255 characters; then the digit goes in front and the last character drops off.
TEST(FigureTest, CompleteKeepsTheFirst255Characters)
{
    // The labels start with 2 characters, so these counts end just below, at and just past the
    // borders of the 64-bit words they are kept in: 62 gives 64 characters and 63 gives 65. From
    // 254 on the limit of 255 characters is passed.
    const int completes[] = {61, 62, 63, 64, 126, 127, 190, 191, 252, 253, 254, 255, 300};
    for (int extra : completes) {
        SCOPED_TRACE(std::to_string(extra) + " more Complete steps");
        TFigure figure;
        RunCycles(figure, 2);
        // Plain strings follow the figure step by step. Taking at most 254 characters of the old
        // label leaves room for the new digit, and the append drops nothing while the label is
        // shorter than that.
        std::vector<std::string> labels = {"00", "01", "11", "10"};
        for (int step = 0; step < extra; ++step) {
            figure.Complete();
            for (std::size_t k = 0; k < labels.size(); ++k)
                labels[k] = std::string(k < 2 ? "0" : "1").append(labels[k], 0, TFigure::MaxLabelLength - 1);
        }
        ASSERT_EQ(figure.LabelLength(), static_cast<int>(labels[0].size()));
        for (std::size_t k = 0; k < labels.size(); ++k) {
            EXPECT_EQ(figure.Label(k), labels[k]) << "vertex " << k;
            EXPECT_EQ(figure.LabelOnes(k), static_cast<int>(std::count(labels[k].begin(), labels[k].end(), '1')));
        }
    }
}

TEST(FigureTest, LabelOfFullLengthLosesItsLastCharacter)
{
    TFigure figure;
    RunCycles(figure, 2);
    for (int step = 0; step < TFigure::MaxLabelLength - 2; ++step)
        figure.Complete();
    // At full length vertex 1 ends in 01. The next Complete puts a 0 in front and pushes out the
    // final 1, so its label becomes all zeros, and that of vertex 3 becomes all ones, just like
    // that of vertex 2. Past this length labels no longer tell the vertices apart.
    ASSERT_EQ(figure.Label(1), std::string(253, '0') + "01");
    figure.Complete();
    EXPECT_EQ(figure.LabelLength(), TFigure::MaxLabelLength);
    EXPECT_EQ(figure.Label(1), std::string(254, '0') + "0");
    EXPECT_EQ(figure.Label(3), std::string(254, '1') + "1");
    EXPECT_EQ(figure.Label(2), std::string(255, '1'));
}

TEST(FigureTest, ReflectCopiesLongLabels)
{
    TFigure figure;
    RunCycles(figure, 2);
    for (int step = 0; step < 100; ++step)
        figure.Complete();
    // The labels now have 102 characters and take two words each, so Reflect has to copy both
    // words to the partner.
    const TSnapshot before(figure);
    figure.Scale();
    figure.Reflect();
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(figure.Label(7 - k), before.Labels[k]);
        EXPECT_EQ(figure.Label(k), before.Labels[k]);
    }
    figure.Complete();
    EXPECT_EQ(figure.Label(7), "1" + before.Labels[0]);
    EXPECT_EQ(figure.Label(0), "0" + before.Labels[0]);
}

// ---- Reading by index ----

TEST(FigureTest, VertexGathersTheAngleLabelAndEdgesOfOneVertex)
{
    TFigure figure;
    RunCycles(figure, 3);
    TVertex vertex = figure.Vertex(3);
    EXPECT_EQ(vertex.Angle, figure.Angle(3));
    // Vertex 3 has the Gray code 3 ^ 1 = 2, or 010 in three characters. Its two zeros give the two
    // entries, the one for the last character first.
    EXPECT_EQ(vertex.Label, "010");
    EXPECT_EQ(TEdgeList(vertex.Edges.begin(), vertex.Edges.end()), (TEdgeList{2, 4}));
    EXPECT_EQ(figure.Vertex(7).Label, "100");
}

// ---- The list cap ----

TEST(FigureTest, ReflectBeyondTheCapFailsAndChangesNothing)
{
    // The argument is the most elements a list may hold. With 4 vertices there is room for 2 more,
    // but Reflect needs 4, and it must add all of them or none.
    TFigure figure(6);
    figure.Reflect();
    figure.Connect();
    figure.Reflect();
    ASSERT_EQ(figure.Count(), 4u);
    const TSnapshot before(figure);
    const std::size_t held = FigureBlockBytes();
    // With 0 the very next allocation would fail with EOutOfMemory, so getting EListError instead
    // proves that the cap is checked first. The hook is taken off with -1 before anything else
    // uses the figure.
    FailFigureAllocationAfter(0);
    EXPECT_THROW(figure.Reflect(), EListError); // refused before asking for memory
    FailFigureAllocationAfter(-1);
    EXPECT_TRUE(TSnapshot(figure) == before);
    EXPECT_EQ(FigureBlockBytes(), held);
    EXPECT_EQ(figure.Count(), 4u);
}

TEST(FigureTest, ReflectUpToTheCapSucceeds)
{
    // The cap itself is still allowed: 1 vertex grows to 2 and then to 4, and only the step to 8
    // is refused.
    TFigure figure(4);
    figure.Reflect();
    figure.Reflect();
    EXPECT_EQ(figure.Count(), 4u);
    EXPECT_THROW(figure.Reflect(), EListError);
}

TEST(FigureTest, ConnectBeyondTheCapFailsAndChangesNothing)
{
    // The cap holds for a vertex's edge list as well. There are only two vertices here, but each
    // Connect adds one more entry to the list of vertex 0, and the fourth would pass the cap of 3.
    TFigure figure(3);
    figure.Reflect();
    figure.Connect();
    figure.Connect();
    figure.Connect();
    ASSERT_EQ(EdgesOf(figure, 0), (TEdgeList{1, 1, 1}));
    const TSnapshot before(figure);
    const std::size_t held = FigureBlockBytes();
    FailFigureAllocationAfter(0);
    EXPECT_THROW(figure.Connect(), EListError);
    FailFigureAllocationAfter(-1);
    EXPECT_TRUE(TSnapshot(figure) == before);
    EXPECT_EQ(FigureBlockBytes(), held);
}

// ---- Failed allocations undo the step ----

struct TUndoCase {
    const char* Name;
    // Brings a new figure to the state the step starts from. It runs once for each allocation
    // tried, so it has to give the same figure every time.
    std::function<void(TFigure&)> Prepare;
    std::function<void(TFigure&)> Step;
};

// Fails the step at every one of its allocations in turn, on a fresh figure each time: the
// figure must be as before, and the same step without the failure must then give the result of
// an undisturbed run.
void ExpectEveryFailureUndone(const TUndoCase& c)
{
    SCOPED_TRACE(c.Name);
    TFigure reference;
    c.Prepare(reference);
    c.Step(reference);
    const TSnapshot expected(reference);

    int failures = 0;
    // With the hook at k, the first k allocations succeed and the next one fails. The loop has no
    // bound of its own: it ends at the first k that the step does not reach, having failed each
    // allocation before it.
    for (int k = 0;; ++k) {
        TFigure figure;
        c.Prepare(figure);
        const TSnapshot before(figure);
        FailFigureAllocationAfter(k);
        bool failed = false;
        try {
            c.Step(figure);
        } catch (const EOutOfMemory& error) {
            failed = true;
            EXPECT_STREQ(error.what(), "Out of memory");
        }
        // Taken off before the step is tried again, which would otherwise run with the hook still
        // set.
        FailFigureAllocationAfter(-1);
        if (!failed) {
            EXPECT_TRUE(TSnapshot(figure) == expected) << "undisturbed with the hook at " << k;
            break;
        }
        ++failures;
        ASSERT_TRUE(TSnapshot(figure) == before) << "failure at allocation " << k;
        c.Step(figure);
        ASSERT_TRUE(TSnapshot(figure) == expected) << "retry after failure at allocation " << k;
    }
    // A step that asked for no memory would leave the loop at once with nothing tested, so at
    // least one failure is required.
    EXPECT_GT(failures, 0);
}

TEST(FigureTest, FailedStepsAreUndone)
{
    auto grow = [](TFigure& f) { RunCycles(f, 4); f.Scale(); };
    auto reflected = [](TFigure& f) { RunCycles(f, 4); f.Scale(); f.Reflect(); };
    // Leaves 3 + 61 = 64 characters, which fill one word exactly. The next Complete needs a second
    // word for each label, and so has to ask for memory.
    auto longLabels = [](TFigure& f) {
        RunCycles(f, 3);
        for (int i = 0; i < 61; ++i)
            f.Complete();
    };
    const TUndoCase cases[] = {
        {"Reflect", grow, &TFigure::Reflect},
        {"Connect", reflected, &TFigure::Connect},
        {"Complete to 65 characters", longLabels, &TFigure::Complete},
        {"Reflect with 64-character labels", longLabels, &TFigure::Reflect},
        {"Reflect of one vertex", [](TFigure&) {}, &TFigure::Reflect},
    };
    for (const TUndoCase& c : cases)
        ExpectEveryFailureUndone(c);
}

// ---- Steps split over the workers ----

// The whole figure in flat arrays, cheap to compare at a few hundred thousand vertices.
struct TFlatFigure {
    std::vector<double> Angles;
    // Holds the labels one after the other, all of the same length, so that the digits of vertex k
    // start at k * length.
    std::vector<std::uint8_t> Digits;
    // Needed beside Entries, where the lists follow each other without a border: the lists 1, 2
    // and 3 would look the same there as 1 and 2, 3.
    std::vector<std::size_t> ListSizes;
    std::vector<std::int32_t> Entries;

    explicit TFlatFigure(const TFigure& figure)
    {
        const std::size_t length = static_cast<std::size_t>(figure.LabelLength());
        Digits.resize(figure.Count() * length);
        for (std::size_t k = 0; k < figure.Count(); ++k) {
            Angles.push_back(figure.Angle(k));
            figure.LabelDigits(k, Digits.data() + k * length);
            ListSizes.push_back(figure.Edges(k).size());
        }
        const auto all = figure.EdgesOfRange(0, figure.Count());
        Entries.assign(all.begin(), all.end());
    }

    bool operator==(const TFlatFigure&) const = default;
};

TEST(FigureTest, StepsGiveTheSameFigureAtEveryThreadCount)
{
    // The cycle to n = 18, where every step splits its work, then steps out of the cycle: a
    // second Connect, the mirror of lists of unequal sizes, and a Connect of those.
    using TStepFunction = void (TFigure::*)();
    std::vector<TStepFunction> steps;
    for (int n = 0; n < 18; ++n)
        steps.insert(steps.end(), {&TFigure::Scale, &TFigure::Reflect, &TFigure::Connect, &TFigure::Complete});
    steps.insert(steps.end(), {&TFigure::Connect, &TFigure::Reflect, &TFigure::Connect, &TFigure::Complete, &TFigure::Scale});
    auto build = [&steps](int threads) {
        // The thread count belongs to TWorkers and not to the figure, so it is put back to 0
        // before the function returns; left as it is, it would carry over into the tests that
        // follow.
        TWorkers::SetCount(threads);
        TFigure figure;
        for (const auto step : steps)
            (figure.*step)();
        TWorkers::SetCount(0);
        return TFlatFigure(figure);
    };
    const TFlatFigure alone = build(1);
    // The 18 cycles give 2^18 vertices and the extra Reflect doubles them. This makes sure that
    // the runs compared below are of the size meant.
    ASSERT_EQ(alone.Angles.size(), std::size_t{1} << 19);
    for (const int threads : {2, 3, 16})
        EXPECT_TRUE(build(threads) == alone) << threads << " threads";
}

// ---- Memory each step asks for ----

TEST(FigureTest, BytesForEachStepAreWhatTheStepTakes)
{
    struct TCase {
        const char* Name;
        std::function<void(TFigure&)> Prepare;
        // Asked before the step is done, since the answer depends on the state the step starts
        // from.
        std::function<std::size_t(const TFigure&)> Bytes;
        std::function<void(TFigure&)> Step;
    };
    auto cycles = [](int n) { return [n](TFigure& f) { RunCycles(f, n); }; };
    auto cyclesThenReflect = [](int n) {
        return [n](TFigure& f) { RunCycles(f, n); f.Scale(); f.Reflect(); };
    };
    // The 3 cycles give 3 characters and every Complete one more, so 125 of them fill two words
    // and the step under test needs a third. With 252 the label is already at its limit of 255,
    // and the step adds no length.
    auto completes = [](int n) {
        return [n](TFigure& f) { RunCycles(f, 3); for (int i = 0; i < n; ++i) f.Complete(); };
    };
    const TCase cases[] = {
        {"Reflect, n = 0", cycles(0), &TFigure::BytesForReflect, &TFigure::Reflect},
        {"Reflect, n = 6", cycles(6), &TFigure::BytesForReflect, &TFigure::Reflect},
        {"Connect, n = 6", cyclesThenReflect(6), &TFigure::BytesForConnect, &TFigure::Connect},
        {"Connect, one vertex", cycles(0), &TFigure::BytesForConnect, &TFigure::Connect},
        {"Complete to 4 characters", completes(0), &TFigure::BytesForComplete, &TFigure::Complete},
        {"Complete to 65 characters", completes(61), &TFigure::BytesForComplete, &TFigure::Complete},
        {"Complete to 129 characters", completes(125), &TFigure::BytesForComplete, &TFigure::Complete},
        {"Complete past 255 characters", completes(252), &TFigure::BytesForComplete, &TFigure::Complete},
        {"Reflect with 200-character labels", completes(197), &TFigure::BytesForReflect, &TFigure::Reflect},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFigure figure;
        c.Prepare(figure);
        const std::size_t predicted = c.Bytes(figure);
        const std::size_t held = FigureBlockBytes();
        c.Step(figure);
        // The difference is unsigned, so a step that gave memory back would yield a huge number
        // and fail here as well.
        EXPECT_EQ(FigureBlockBytes() - held, predicted);
    }
}

// With 8-byte doubles the Reflect comes to 64 * 20 + 192 * 4 = 2048 bytes. Connect then adds one
// entry for each of the lower 64 of the 128 vertices, and Complete takes nothing, because 7
// characters fit in the word that held 6.
TEST(FigureTest, BytesForReflectCountsEveryPart)
{
    TFigure figure;
    RunCycles(figure, 6);
    // 64 more angles, one-word labels, 32-bit offsets, and 6 * 32 more edge entries.
    EXPECT_EQ(figure.BytesForReflect(),
              64 * (sizeof(double) + sizeof(std::uint64_t) + sizeof(std::uint32_t)) + 192 * sizeof(std::int32_t));
    figure.Scale();
    figure.Reflect();
    EXPECT_EQ(figure.BytesForConnect(), 64 * sizeof(std::int32_t));
    EXPECT_EQ(figure.BytesForComplete(), 0u);
}

} // namespace

namespace {

// ---- Taking steps back ----

using TStepFunction = void (TFigure::*)();

std::vector<TStepFunction> CycleSteps(int cycles)
{
    std::vector<TStepFunction> steps;
    for (int n = 0; n < cycles; ++n)
        steps.insert(steps.end(), {&TFigure::Scale, &TFigure::Reflect, &TFigure::Connect, &TFigure::Complete});
    return steps;
}

// Performs the steps, noting the figure before each, then takes them all back: every Back must
// give exactly the figure noted before its step, angles to the bit, and take no memory.
void ExpectBackRetraces(const std::vector<TStepFunction>& steps)
{
    TFigure figure;
    std::vector<TSnapshot> before;
    // Whether the angles ascend is not part of the snapshot, so it is noted separately and must
    // come back along with the rest.
    std::vector<bool> ascending;
    for (const TStepFunction step : steps) {
        before.emplace_back(figure);
        ascending.push_back(figure.AnglesAscending());
        (figure.*step)();
    }
    ASSERT_EQ(figure.StepsDone(), steps.size());
    // The test in the loop lowers k after comparing it, so the body sees the last index first and
    // 0 last, without the unsigned counter going below zero. In the body k is both the index of
    // the step taken back and the number of steps that remain.
    for (std::size_t k = steps.size(); k-- > 0;) {
        SCOPED_TRACE("back over step " + std::to_string(k + 1));
        const std::size_t held = FigureBlockBytes();
        figure.Back();
        // Equality rules out freeing as well: the blocks stay with the figure, ready for the step
        // to be done again.
        EXPECT_EQ(FigureBlockBytes(), held);
        ASSERT_TRUE(TSnapshot(figure) == before[k]);
        EXPECT_EQ(figure.AnglesAscending(), ascending[k]);
        EXPECT_EQ(figure.StepsDone(), k);
    }
}

TEST(FigureTest, BackRetracesTheCycleToTheStart)
{
    ExpectBackRetraces(CycleSteps(7));
}

TEST(FigureTest, BackRetracesStepsOutOfTheCycle)
{
    // Mirror images of mirror images, Connect twice, Complete on halves of odd size, and labels
    // that outgrow one word, then two, and then the longest label.
    const TStepFunction S = &TFigure::Scale, R = &TFigure::Reflect, C = &TFigure::Connect, L = &TFigure::Complete;
    std::vector<TStepFunction> longLabels = CycleSteps(3);
    longLabels.insert(longLabels.end(), 62, L);
    longLabels.insert(longLabels.end(), {S, R, C, L, L});
    // After 253 of these the labels are at full length, and each further one pushes out a last
    // character. Back has to bring those characters back too, although the current labels no
    // longer hold them.
    std::vector<TStepFunction> fullLabels = CycleSteps(2);
    fullLabels.insert(fullLabels.end(), 258, L);
    fullLabels.insert(fullLabels.end(), {R, C, L, S, L});
    const std::vector<std::vector<TStepFunction>> sequences = {
        {R, R, R, C, C, L, L, S, R, C, R, C, L},
        {L, C, R, S, C, R, L, R, S, C, R, C},
        longLabels,
        fullLabels,
    };
    for (std::size_t i = 0; i < sequences.size(); ++i) {
        SCOPED_TRACE("sequence " + std::to_string(i));
        ExpectBackRetraces(sequences[i]);
    }
}

TEST(FigureTest, AStepTakenBackAndDoneAgainNeedsNoMemoryAndGivesTheSameFigure)
{
    struct TCase {
        const char* Name;
        TStepFunction Step;
        std::size_t (TFigure::*Bytes)() const;
    };
    const TCase cases[] = {
        {"Reflect", &TFigure::Reflect, &TFigure::BytesForReflect},
        {"Connect", &TFigure::Connect, &TFigure::BytesForConnect},
        {"Complete", &TFigure::Complete, &TFigure::BytesForComplete},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFigure figure;
        RunCycles(figure, 6);
        figure.Scale();
        // Does the steps that come before the tested one in the cycle, so that each is tried on
        // the kind of figure it normally meets.
        if (c.Step != &TFigure::Reflect)
            figure.Reflect();
        if (c.Step == &TFigure::Complete)
            figure.Connect();
        (figure.*c.Step)();
        const TSnapshot after(figure);
        figure.Back();
        // The blocks the step grew into were kept by Back, so doing it again is expected to ask
        // for nothing, and the count held must not move.
        EXPECT_EQ((figure.*c.Bytes)(), 0u);
        const std::size_t held = FigureBlockBytes();
        (figure.*c.Step)();
        EXPECT_EQ(FigureBlockBytes(), held);
        EXPECT_TRUE(TSnapshot(figure) == after);
    }
}

TEST(FigureTest, BackGivesTheFigureOfTheStepsBeforeAtEveryThreadCount)
{
    // From n = 18 on every step splits its work, and so does taking it back: the batches of lists
    // that a Connect moves are moved back in batches, in lanes once a batch has lists enough for
    // one lane a thread (at n = 18 with 3 and 8 threads, not with 16).
    const std::vector<TStepFunction> steps = CycleSteps(18);
    for (const int threads : {1, 3, 8, 16}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        TWorkers::SetCount(threads);
        TFigure figure;
        for (const TStepFunction step : steps)
            (figure.*step)();
        // Takes back the last five of the 72 steps, with k going from 71 down to 67: the whole
        // last cycle and the Complete before it. That covers each kind of step at the largest
        // size.
        for (std::size_t k = steps.size(); k-- > steps.size() - 5;) {
            figure.Back();
            // Built anew with the first k steps only, so the result of Back is compared with a
            // figure that never went further.
            TFigure forward;
            for (std::size_t i = 0; i < k; ++i)
                (forward.*steps[i])();
            ASSERT_TRUE(TFlatFigure(figure) == TFlatFigure(forward)) << "back to step " << k;
        }
        TWorkers::SetCount(0);
    }
}

TEST(FigureTest, DirectionIsTheCoordinateAnEdgeChanges)
{
    struct TCase {
        std::size_t From;
        std::size_t To;
        int Direction;
    };
    // The 3-cube: 000 (vertex 0) joins 001, 010 and 100; 011 (2) and 111 (5) differ in the first.
    TFigure cube;
    RunCycles(cube, 3);
    // Coordinates count from the label's last character, starting at 1. Vertices 2 and 5, with 011
    // and 111, differ in the first of three characters, which is coordinate 3. Equal labels, as
    // for 4 and 4, give the length plus one.
    for (const TCase c : {TCase{0, 1, 1}, TCase{0, 3, 2}, TCase{0, 7, 3}, TCase{2, 5, 3}, TCase{3, 2, 1}, TCase{4, 4, 4}})
        EXPECT_EQ(cube.LabelBits().Direction(c.From, c.To), c.Direction) << c.From << "-" << c.To;
    // A Connect's new edges join equal labels: they change the coordinate the next Complete adds.
    cube.Scale();
    cube.Reflect();
    cube.Connect();
    for (std::size_t k = 0; k < 8; ++k)
        EXPECT_EQ(cube.LabelBits().Direction(k, 15 - k), 4) << k;
    // Labels of more than one word: the first character is coordinate 70.
    TFigure wide;
    RunCycles(wide, 1);
    for (int i = 0; i < 69; ++i)
        wide.Complete();
    ASSERT_EQ(wide.LabelLength(), 70);
    // Vertex 0 has seventy zeros and vertex 1 seventy ones, so they differ in every coordinate,
    // and the highest one is the answer. For equal labels the answer is again one past the length,
    // 71.
    EXPECT_EQ(wide.LabelBits().Direction(0, 1), 70);
    EXPECT_EQ(wide.LabelBits().Direction(1, 1), 71);
}

// Whether the target ranges of every range of vertices give exactly the vertices its lists name.
void ExpectTargetRangesMatchTheLists(const TFigure& figure)
{
    const std::size_t count = figure.Count();
    // Worked out once for the figure as it stands and used for every range below; it has to be
    // fetched again after a step.
    const TFigure::TNamedAfterSteps named = figure.NamedAfterSteps();
    for (std::size_t first = 0; first < count; ++first)
        for (std::size_t last = first + 1; last <= count; ++last) {
            // Marks vertices rather than counting them, since lists may name a vertex more than
            // once and target ranges may overlap. Only the set of vertices named has to agree.
            std::vector<bool> read(count), worked(count);
            for (const std::int32_t k : figure.EdgesOfRange(first, last))
                read[static_cast<std::size_t>(k)] = true;
            const bool given = figure.ForEachTargetRange(first, last, named, [&](std::size_t a, std::size_t b) {
                // The ranges are half open, with b one past the last vertex, and are never empty.
                // A failure here leaves only the callback, before it could write outside the
                // marks.
                ASSERT_LT(a, b);
                ASSERT_LE(b, count);
                std::fill(worked.begin() + static_cast<std::ptrdiff_t>(a), worked.begin() + static_cast<std::ptrdiff_t>(b), true);
            });
            ASSERT_TRUE(given) << first << ".." << last;
            ASSERT_EQ(worked, read) << "vertices " << first << ".." << last << " after " << figure.StepsDone() << " steps";
        }
}

TEST(FigureTest, TargetRangesAreTheVerticesTheListsName)
{
    const TStepFunction S = &TFigure::Scale, R = &TFigure::Reflect, C = &TFigure::Connect, L = &TFigure::Complete;
    // The figures stay small because every range of vertices is tried after every step: 64
    // vertices alone have 64 * 65 / 2 = 2080 ranges.
    const std::vector<std::vector<TStepFunction>> sequences = {
        CycleSteps(6),
        {R, R, R, C, C, L, L, S, R, C, R, C, L},
        {L, C, R, S, C, R, L, R, S, C, R, C},
        {R, C, C, C, R, R, C, R, C, C},
    };
    for (std::size_t i = 0; i < sequences.size(); ++i) {
        SCOPED_TRACE("sequence " + std::to_string(i));
        TFigure figure;
        for (const TStepFunction step : sequences[i]) {
            (figure.*step)();
            ExpectTargetRangesMatchTheLists(figure);
        }
        // Steps taken back and others done instead.
        figure.Back();
        figure.Back();
        ExpectTargetRangesMatchTheLists(figure);
        // In the first sequence the last Connect and Complete were taken back, and the new Connect
        // and Reflect lead to 128 vertices. The target ranges must follow the steps that now stand
        // and keep nothing of those taken back.
        figure.Connect();
        figure.Reflect();
        ExpectTargetRangesMatchTheLists(figure);
    }
}

} // namespace
