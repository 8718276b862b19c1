#pragma once
// The hypercube figure: the ordered vertex list with angles, labels and edge lists, stored
// compactly (angles in one array, labels as bits, every edge list in one shared array).
// Each step is all-or-nothing: when it fails (EOutOfMemory, EListError) the figure is exactly
// as it was before the step. Every step done can be taken back, last first, by its exact
// inverse: doubling what Scale halved (exact while the angles stay normal numbers, over a
// thousand Scales in a row), cutting off the half Reflect appended, the entry Connect appended
// to each list and the first character Complete prefixed. No copy of the figure is kept: each
// step notes a few numbers, and a Complete of full labels the characters it dropped.

#include "model/ConstructionCycle.h"
#include "TVertex.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

class TFigure {
public:
    // The largest number of entries a list (the vertex list, an edge list) may hold.
    static constexpr std::size_t MaxListSize = 134217727;
    // The longest label.
    static constexpr int MaxLabelLength = 255;

    // One vertex: angle pi, empty label, no edges. listCap (at least 1) stands in for
    // MaxListSize, so that the cap can be reached with small figures.
    explicit TFigure(std::size_t listCap = MaxListSize);
    ~TFigure();
    TFigure(const TFigure&) = delete;
    TFigure& operator=(const TFigure&) = delete;

    std::size_t Count() const;
    double Angle(std::size_t k) const;
    const double* Angles() const;
    // Whether the angles never decrease from one vertex to the next, as in the steps' cycle.
    bool AnglesAscending() const;
    // Every label has the same length: the number of Complete steps, up to 255.
    int LabelLength() const;
    std::string Label(std::size_t k) const;
    // Vertex k's label as LabelLength() digits 0 and 1, first character first.
    void LabelDigits(std::size_t k, std::uint8_t* digits) const;
    // How many "1" characters vertex k's label has.
    int LabelOnes(std::size_t k) const;
    // The labels as bits, for reading many at a time: label k is Words words from Data + k * Words,
    // least significant first, with its last character in bit 0.
    struct TLabelBits {
        const std::uint64_t* Data;
        int Words;
        int Length;
        // The coordinate the edge between vertices a and b changes: counted from 1 at the labels'
        // end, the place of the first character in which their labels differ; for equal labels
        // the coordinate the next Complete adds, Length + 1.
        int Direction(std::size_t a, std::size_t b) const
        {
            for (int w = Words; w-- > 0;) {
                const std::uint64_t differ = Data[a * Words + w] ^ Data[b * Words + w];
                if (differ != 0)
                    return w * 64 + 64 - std::countl_zero(differ);
            }
            return Length + 1;
        }
    };
    TLabelBits LabelBits() const;
    std::span<const std::int32_t> Edges(std::size_t k) const;
    // The edge lists of vertices first .. last - 1, one after another in vertex order.
    std::span<const std::int32_t> EdgesOfRange(std::size_t first, std::size_t last) const;
    // The most ranges of vertices the two below work with.
    static constexpr std::size_t MaxTargetRanges = 256;
    struct TRange {
        std::int64_t First;
        std::int64_t Last;
    };
    // The vertices all edge lists named after each number of the steps done, as joined ranges;
    // empty where they would be more than MaxTargetRanges.
    using TNamedAfterSteps = std::vector<std::vector<TRange>>;
    TNamedAfterSteps NamedAfterSteps() const;
    // Calls take(a, b) for ranges of vertices [a, b) whose union is the set of vertices that the
    // edge lists of vertices first .. last - 1 name (ranges may overlap), worked out from the
    // steps done rather than read from the lists: its work grows with the steps, not with the
    // entries. `named` is what NamedAfterSteps gave for the figure as it is now. False, having
    // called nothing, where the ranges would be more than MaxTargetRanges.
    bool ForEachTargetRange(std::size_t first, std::size_t last, const TNamedAfterSteps& named,
                            const std::function<void(std::size_t, std::size_t)>& take) const;
    // All edge entries of the figure.
    std::size_t EdgeEntryCount() const;
    // Names of the state of the angles, of the edge lists and of the labels: each change names a
    // new state, and Back names the state it returns to as it was named before. What was worked
    // out from the figure at equal names still holds.
    std::uint64_t AnglesVersion() const;
    std::uint64_t EdgesVersion() const;
    std::uint64_t LabelsVersion() const;
    // Whether the edge lists at version `edgesVersion` became today's by one Connect alone: every
    // vertex i of the first half gained the entry Count() - 1 - i.
    bool OnlyConnectedSince(std::uint64_t edgesVersion) const;
    // Whether the figure at those versions became today's by one Reflect alone: the first half of
    // the vertices is what the whole figure was, and the second half is new.
    bool OnlyReflectedSince(std::uint64_t anglesVersion, std::uint64_t edgesVersion) const;
    // Vertex k as one record; k must be an index of the list.
    TVertex Vertex(std::size_t k) const;

    void Scale();    // halves every angle
    void Reflect();  // appends the mirror image: vertex C+i mirrors vertex C-1-i
    void Connect();  // vertex i < C/2 gets its partner C-1-i appended
    void Complete(); // prefixes "0" to the first half's labels, "1" to the second half's

    // The steps done and not taken back, and the last of them; StepsDone() must not be 0.
    std::size_t StepsDone() const;
    TStep LastStep() const;
    // Takes back the last step done: the figure is then exactly what it was before that step.
    // It takes no memory, and keeps what the step took for doing it again.
    void Back();

    // Bytes of new memory each growing step will ask for, for checking before it starts.
    std::size_t BytesForReflect() const;
    std::size_t BytesForConnect() const;
    std::size_t BytesForComplete() const;

private:
    struct TStore;
    std::unique_ptr<TStore> Store;
};
