#pragma once
// Where the vertices of a figure land in the picture: each vertex's pixel on the vertex ellipse
// and its label anchor, exactly as the extended-precision rule gives them, gathered as the
// distinct points (numbered in order of first appearance) with the last vertex at each.
//
// Consecutive vertices mostly share a pixel, so a whole range is settled by its two ends when
// both were decided with room to spare in one quarter turn and agree (TPlotEvaluator): every
// angle between lies between theirs. When the figure's angles ascend (the steps' cycle keeps
// them so), the vertices between need no look at all and the pixels come as runs; otherwise
// every vertex's angle is checked against the ends.
//
// The vertices are located in pieces of a fixed size, on the workers, each piece with points
// numbered on its own; the pieces are then joined in order. The pieces do not depend on the
// number of threads, so neither does any number. After a Reflect of the figure last located,
// the old vertices keep their angles and their pieces: only the mirror half is located.

#include "model/construction/TFigure.h"
#include "platform/graphics/TPoint.h"
#include "TEllipse.h"
#include "TPlotEvaluator.h"
#include "TPointSet.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class TVertexLocator {
public:
    // The vertices from First on, located on both ellipses scaled vertically by Factor.
    struct TFold {
        std::size_t First = SIZE_MAX;
        double Factor = 1;
    };

    // The vertices on their ellipse, the label anchors on its label ellipse.
    void Locate(const TFigure& figure, const TEllipse& vertices);
    // The same for vertices drawn at other angles than the figure's, one per vertex (at least one);
    // ascending tells whether they never decrease; the folded ones on the scaled ellipses.
    void Locate(std::span<const double> angles, bool ascending, const TEllipse& vertices, const TFold& fold);

    const std::vector<TPoint>& VertexPoints() const { return VertexSet.PointList(); }
    // Names the numbering of the points: it changes with every locating but one after a Reflect
    // that keeps the old vertices' pieces, which keeps their numbers.
    std::uint64_t Numbering() const { return NumberingName; }
    const std::vector<TPoint>& LabelPoints() const { return LabelSet.PointList(); }
    // The last vertex at each vertex point and at each label point.
    const std::vector<std::size_t>& LastAtVertexPoint() const { return VertexSet.LastAtPoint(); }
    const std::vector<std::size_t>& LastAtLabelPoint() const { return LabelSet.LastAtPoint(); }

    // Calls visit(first, last, point) for each run of vertices first .. last - 1 at one pixel,
    // in vertex order, within the vertices begin .. end - 1 (a run is cut at their ends).
    template <typename Visit>
    void ForEachRunIn(std::size_t begin, std::size_t end, Visit visit) const;

    // The pixel number of every vertex, and past the last vertex the number of points: a slot
    // for indices that name no vertex.
    const std::uint32_t* PointOf() const { return PointNumbers.Data; }

    // The same numbers looked up through a table of blocks of vertices, which holds the number of
    // each block whose vertices all share one: a read of the edge lists, whose entries jump
    // between many places of the vertex list, then mostly stays in a cache.
    struct TPointLookup {
        static constexpr std::uint32_t Mixed = UINT32_MAX;
        const std::uint32_t* Blocks;
        const std::uint32_t* PointOf;
        unsigned Shift;
        // Vertex k's point number; k may be the slot past the last vertex.
        std::uint32_t operator()(std::size_t k) const
        {
            const std::uint32_t block = Blocks[k >> Shift];
            return block != Mixed ? block : PointOf[k];
        }
    };
    TPointLookup PointLookup() const { return {BlockPoints.data(), PointNumbers.Data, BlockShift}; }

    // New memory locating a figure of that many vertices will take, for checking before a step;
    // and taking it now, so that the drawing after the step cannot run short.
    std::size_t BytesToReserve(std::size_t vertexCount) const;
    void Reserve(std::size_t vertexCount);

private:
    struct TSample;
    struct TRun {
        std::size_t First;
        std::uint32_t Point;
    };
    // Vertices Begin .. End - 1, all on one pair of ellipses, with the points they were found at;
    // after the join, the number of each of its vertex points among all.
    struct TPiece {
        std::size_t Begin = 0;
        std::size_t End = 0;
        std::size_t Ellipses = 0; // 0: unfolded, 1: folded
        TPointSet Vertices;
        TPointSet Labels;
        std::vector<TRun> Runs;
        std::vector<std::uint32_t> VertexNumbers;
    };
    class TPieceLocator;

    // What a figure's last locating was made from: after one Reflect of it the old vertices keep
    // their angles, and their pieces stay as they were located.
    struct TKept {
        const TFigure* Figure = nullptr;
        TEllipse Vertices;
        std::uint64_t AnglesVersion = 0;
        std::uint64_t EdgesVersion = 0;
    };

    // Locates every vertex from the first that the first kept pieces do not hold.
    void LocatePieces(std::span<const double> angles, bool ascending, const TEllipse& vertices, const TFold& fold,
                      std::size_t keptPieces);
    // Cuts each of the two parts, unfolded and folded, into pieces, from vertex first on.
    void CutIntoPieces(std::size_t first, std::size_t firstFolded);
    // Numbers the pieces' points among all, in piece order, and joins their runs.
    void JoinPieces();
    // Every vertex's number among all points, piece by piece.
    void NumberVertices(std::size_t first, std::size_t last);
    // The block table of PointLookup, from the runs or the numbers.
    void FillBlocks();

    std::size_t Count = 0;
    bool InRuns = false; // the ascending case: Runs holds the pixels' runs as well
    TPointSet VertexSet;
    TPointSet LabelSet;
    std::vector<TRun> Runs;
    std::vector<TPiece> Pieces; // kept between drawings for their memory; only the first PieceCount count
    std::size_t PieceCount = 0;
    TKept Kept;
    std::uint64_t NumberingName = 0;
    // The point number of every vertex and the slot past them: grown in place, so that the
    // numbers of the pieces kept after a Reflect stay where they are and its pages are not taken
    // again. Its contents are dead between drawings, but for those pieces.
    struct TPointNumbers {
        std::uint32_t* Data = nullptr;
        std::size_t Room = 0; // vertices
        TPointNumbers() = default;
        TPointNumbers(const TPointNumbers&) = delete;
        TPointNumbers& operator=(const TPointNumbers&) = delete;
        ~TPointNumbers();
        static std::size_t Bytes(std::size_t vertices) { return vertices == 0 ? 0 : (vertices + 1) * sizeof(std::uint32_t); }
    } PointNumbers;
    std::vector<std::uint32_t> BlockPoints; // taken with the numbers, so that a drawing cannot run short
    unsigned BlockShift = 0;
};

template <typename Visit>
void TVertexLocator::ForEachRunIn(std::size_t begin, std::size_t end, Visit visit) const
{
    end = std::min(end, Count);
    if (InRuns) {
        // The run that holds vertex begin, then those after it.
        auto run = std::upper_bound(Runs.begin(), Runs.end(), begin,
                                    [](std::size_t k, const TRun& r) { return k < r.First; });
        for (--run; run != Runs.end() && run->First < end; ++run) {
            const std::size_t next = run + 1 != Runs.end() ? (run + 1)->First : Count;
            visit(std::max(begin, run->First), std::min(end, next), run->Point);
        }
        return;
    }
    const std::uint32_t* pointOf = PointNumbers.Data;
    for (std::size_t first = begin, last = begin; first < end; first = last) {
        const std::uint32_t point = pointOf[first];
        while (last < end && pointOf[last] == point)
            ++last;
        visit(first, last, point);
    }
}
