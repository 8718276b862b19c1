#include "TVertexLocator.h"

#include "PictureLayout.h"
#include "platform/system/Errors.h"
#include "platform/system/MemoryBlock.h"
#include "platform/system/PagePrefault.h"
#include "platform/system/TWorkers.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// A piece's first and last vertex cost a look each, and its points are joined to the others':
// pieces hold thousands of vertices, and a part at most so many pieces.
constexpr std::size_t MinPieceVertices = 4096;
constexpr std::size_t MaxPiecesPerPart = 128;
// The point lookup's table holds at most this many blocks, of at least 2^MinBlockShift vertices:
// few enough for a core's own cache, enough that blocks that hold the end of a run are rare.
constexpr std::size_t BlockTableSize = std::size_t{1} << 16;
constexpr unsigned MinBlockShift = 4;

} // namespace

// A vertex's pixel and label anchor from one sincos. Certified: both were decided with room to
// spare inside quarter turn Quarter, so a vertex whose angle lies between two equal certified
// samples of the same quarter has their pixel and anchor too.
struct TVertexLocator::TSample {
    TPoint Vertex;
    TPoint Label;
    bool Certified = false;
    std::int64_t Quarter = 0;

    bool Settles(const TSample& other) const
    {
        return Certified && other.Certified && Quarter == other.Quarter && Vertex == other.Vertex && Label == other.Label;
    }
};

// Locates the vertices of one piece into its own point sets, runs and (the general case) point
// numbers, touching nothing another piece touches.
class TVertexLocator::TPieceLocator {
public:
    TPieceLocator(const double* angles, const TPlotEvaluator& vertex, const TPlotEvaluator& label,
                  std::uint32_t* pointOf, bool inRuns, TPiece& piece)
        : Angles(angles), VertexEvaluator(vertex), LabelEvaluator(label), PointOf(pointOf), InRuns(inRuns),
          Piece(piece)
    {
    }

    void Locate();

private:
    TSample Sample(double angle) const;
    // Numbers the sample's points and notes vertex k as the last at each; the vertex point's number.
    std::uint32_t Note(std::size_t k, const TSample& sample);
    // The same in the ascending case, where vertex k may begin a run.
    void NoteRun(std::size_t k, const TSample& sample);
    void LocateAscending(std::size_t lo, std::size_t hi, const TSample& low, const TSample& high);
    void LocateAny(std::size_t lo, std::size_t hi, const TSample& low, const TSample& high);

    const double* Angles;
    const TPlotEvaluator& VertexEvaluator;
    const TPlotEvaluator& LabelEvaluator;
    std::uint32_t* PointOf;
    bool InRuns;
    TPiece& Piece;
};

TVertexLocator::TSample TVertexLocator::TPieceLocator::Sample(double angle) const
{
    const double cosAngle = std::cos(angle);
    const double sinAngle = std::sin(angle);
    const auto vertex = VertexEvaluator.Evaluate(angle, cosAngle, sinAngle);
    const auto label = LabelEvaluator.Evaluate(angle, cosAngle, sinAngle);
    const bool certified = vertex.Certified && label.Certified && vertex.Quarter == label.Quarter;
    return {vertex.Point, label.Point, certified, vertex.Quarter};
}

std::uint32_t TVertexLocator::TPieceLocator::Note(std::size_t k, const TSample& sample)
{
    Piece.Labels.Number(sample.Label, k);
    return Piece.Vertices.Number(sample.Vertex, k);
}

void TVertexLocator::TPieceLocator::NoteRun(std::size_t k, const TSample& sample)
{
    const std::uint32_t point = Note(k, sample);
    if (Piece.Runs.empty() || Piece.Runs.back().Point != point)
        Piece.Runs.push_back({k, point});
}

// Vertices lo and hi are noted, and so is every vertex of the piece before lo; notes those
// between, in order. With ascending angles every vertex of a settled range lies between its ends:
// the run of lo goes on, and hi, noted later, is the last at its points.
void TVertexLocator::TPieceLocator::LocateAscending(std::size_t lo, std::size_t hi, const TSample& low,
                                                    const TSample& high)
{
    if (hi - lo <= 1 || low.Settles(high))
        return;
    const std::size_t mid = lo + (hi - lo) / 2;
    const TSample middle = Sample(Angles[mid]);
    LocateAscending(lo, mid, low, middle);
    NoteRun(mid, middle);
    LocateAscending(mid, hi, middle, high);
}

// Vertices lo and hi are numbered; numbers those between. A vertex of a settled range whose angle
// lies outside its ends' is worked out on its own.
void TVertexLocator::TPieceLocator::LocateAny(std::size_t lo, std::size_t hi, const TSample& low,
                                              const TSample& high)
{
    if (hi - lo <= 1)
        return;
    if (low.Settles(high)) {
        const double least = std::min(Angles[lo], Angles[hi]);
        const double most = std::max(Angles[lo], Angles[hi]);
        const std::uint32_t point = PointOf[lo];
        for (std::size_t k = lo + 1; k < hi; ++k) {
            const double angle = Angles[k];
            PointOf[k] = angle >= least && angle <= most ? point : Note(k, Sample(angle));
        }
        return;
    }
    const std::size_t mid = lo + (hi - lo) / 2;
    const TSample middle = Sample(Angles[mid]);
    PointOf[mid] = Note(mid, middle);
    LocateAny(lo, mid, low, middle);
    LocateAny(mid, hi, middle, high);
}

void TVertexLocator::TPieceLocator::Locate()
{
    Piece.Vertices.Clear();
    Piece.Labels.Clear();
    Piece.Runs.clear();
    const std::size_t begin = Piece.Begin;
    const std::size_t last = Piece.End - 1;
    const TSample first = Sample(Angles[begin]);
    const TSample final = Sample(Angles[last]);
    if (InRuns) {
        NoteRun(begin, first);
        LocateAscending(begin, last, first, final);
        if (last > begin)
            NoteRun(last, final);
    } else {
        PointOf[begin] = Note(begin, first);
        PointOf[last] = Note(last, final);
        LocateAny(begin, last, first, final);
    }
}

void TVertexLocator::Locate(const TFigure& figure, const TEllipse& vertices)
{
    const bool reflected = Kept.Figure == &figure && Kept.Vertices == vertices && InRuns && figure.AnglesAscending()
                           && figure.Count() == 2 * Count
                           && figure.OnlyReflectedSince(Kept.AnglesVersion, Kept.EdgesVersion);
    Kept = {};
    LocatePieces({figure.Angles(), figure.Count()}, figure.AnglesAscending(), vertices, TFold{},
                 reflected ? PieceCount : 0);
    Kept = {&figure, vertices, figure.AnglesVersion(), figure.EdgesVersion()};
}

void TVertexLocator::Locate(std::span<const double> angleList, bool ascending, const TEllipse& vertices,
                            const TFold& fold)
{
    Kept = {};
    LocatePieces(angleList, ascending, vertices, fold, 0);
}

void TVertexLocator::LocatePieces(std::span<const double> angleList, bool ascending, const TEllipse& vertices,
                                  const TFold& fold, std::size_t keptPieces)
{
    const std::size_t first = keptPieces > 0 ? Pieces[keptPieces - 1].End : 0;
    if (keptPieces == 0)
        ++NumberingName;
    Count = angleList.size();
    Reserve(Count);
    InRuns = ascending;
    VertexSet.Clear();
    LabelSet.Clear();
    Runs.clear();
    // A range is settled by its ends only on one ellipse: the unfolded and the folded part each
    // have their own evaluators.
    const TPlotEvaluator evaluators[2][2] = {
        {TPlotEvaluator(vertices), TPlotEvaluator(LabelEllipse(vertices))},
        {TPlotEvaluator(ScaledVertically(vertices, fold.Factor)),
         TPlotEvaluator(ScaledVertically(LabelEllipse(vertices), fold.Factor))}};
    try {
        PieceCount = keptPieces;
        CutIntoPieces(first, std::max(first, std::min(fold.First, Count)));
        TWorkers::ParallelFor(PieceCount - keptPieces, 1, [&](std::size_t from, std::size_t to) {
            for (std::size_t p = keptPieces + from; p < keptPieces + to; ++p) {
                TPiece& piece = Pieces[p];
                const TPlotEvaluator* pair = evaluators[piece.Ellipses];
                TPieceLocator(angleList.data(), pair[0], pair[1], PointNumbers.Data, InRuns, piece).Locate();
            }
        });
        JoinPieces();
    } catch (const std::bad_alloc&) {
        PieceCount = 0;
        throw EOutOfMemory();
    }
    TWorkers::ParallelFor(PieceCount - keptPieces, 1, [this, keptPieces](std::size_t from, std::size_t to) {
        NumberVertices(keptPieces + from, keptPieces + to);
    });
    PointNumbers.Data[Count] = static_cast<std::uint32_t>(VertexSet.Size());
    FillBlocks();
}

void TVertexLocator::FillBlocks()
{
    // The numbers run over Count + 1 slots, the one past the vertices included, which no block
    // shares with a vertex.
    const std::size_t slots = Count + 1;
    BlockShift = MinBlockShift;
    while ((slots >> BlockShift) > BlockTableSize)
        ++BlockShift;
    const std::size_t blockSize = std::size_t{1} << BlockShift;
    BlockPoints.assign(((slots - 1) >> BlockShift) + 1, TPointLookup::Mixed);
    if (InRuns) {
        // The blocks wholly inside a run.
        for (std::size_t r = 0; r < Runs.size(); ++r) {
            const std::size_t end = (r + 1 < Runs.size() ? Runs[r + 1].First : Count) >> BlockShift;
            const std::size_t first = std::min(end, (Runs[r].First + blockSize - 1) >> BlockShift);
            std::fill(BlockPoints.begin() + static_cast<std::ptrdiff_t>(first),
                      BlockPoints.begin() + static_cast<std::ptrdiff_t>(end), Runs[r].Point);
        }
        return;
    }
    const std::uint32_t* pointOf = PointNumbers.Data;
    TWorkers::ParallelFor(BlockPoints.size(), BlockTableSize / 16, [&](std::size_t first, std::size_t last) {
        for (std::size_t b = first; b < last; ++b) {
            const std::size_t begin = b << BlockShift;
            const std::size_t end = std::min(Count, begin + blockSize);
            const std::uint32_t point = pointOf[begin];
            if (end - begin == blockSize
                && std::all_of(pointOf + begin, pointOf + end, [point](std::uint32_t p) { return p == point; }))
                BlockPoints[b] = point;
        }
    });
}

void TVertexLocator::CutIntoPieces(std::size_t first, std::size_t firstFolded)
{
    const std::size_t parts[2][2] = {{first, firstFolded}, {firstFolded, Count}};
    for (std::size_t ellipses = 0; ellipses < 2; ++ellipses) {
        const auto [begin, end] = parts[ellipses];
        if (begin == end)
            continue;
        const std::size_t length = end - begin;
        const std::size_t pieces = std::clamp<std::size_t>(length / MinPieceVertices, 1, MaxPiecesPerPart);
        const std::size_t step = (length + pieces - 1) / pieces;
        for (std::size_t from = begin; from < end; from += step) {
            if (PieceCount == Pieces.size())
                Pieces.emplace_back();
            TPiece& piece = Pieces[PieceCount++];
            piece.Begin = from;
            piece.End = std::min(end, from + step);
            piece.Ellipses = ellipses;
        }
    }
}

void TVertexLocator::JoinPieces()
{
    for (std::size_t p = 0; p < PieceCount; ++p) {
        TPiece& piece = Pieces[p];
        const std::vector<TPoint>& points = piece.Vertices.PointList();
        const std::vector<std::size_t>& lastAt = piece.Vertices.LastAtPoint();
        piece.VertexNumbers.resize(points.size());
        for (std::size_t i = 0; i < points.size(); ++i)
            piece.VertexNumbers[i] = VertexSet.Number(points[i], lastAt[i]);
        const std::vector<TPoint>& anchors = piece.Labels.PointList();
        for (std::size_t i = 0; i < anchors.size(); ++i)
            LabelSet.Number(anchors[i], piece.Labels.LastAtPoint()[i]);
        if (!InRuns)
            continue;
        // A run that goes on across the piece's start is one run.
        for (const TRun& run : piece.Runs) {
            const std::uint32_t point = piece.VertexNumbers[run.Point];
            if (Runs.empty() || Runs.back().Point != point)
                Runs.push_back({run.First, point});
        }
    }
}

void TVertexLocator::NumberVertices(std::size_t first, std::size_t last)
{
    std::uint32_t* pointOf = PointNumbers.Data;
    for (std::size_t p = first; p < last; ++p) {
        const TPiece& piece = Pieces[p];
        const std::uint32_t* numbers = piece.VertexNumbers.data();
        if (InRuns) {
            for (std::size_t r = 0; r < piece.Runs.size(); ++r) {
                const std::size_t end = r + 1 < piece.Runs.size() ? piece.Runs[r + 1].First : piece.End;
                std::fill(pointOf + piece.Runs[r].First, pointOf + end, numbers[piece.Runs[r].Point]);
            }
        } else {
            for (std::size_t k = piece.Begin; k < piece.End; ++k)
                pointOf[k] = numbers[pointOf[k]];
        }
    }
}

std::size_t TVertexLocator::BytesToReserve(std::size_t vertexCount) const
{
    // The runs are few (the ascending case); they are left to the memory check's fixed margin.
    return vertexCount > PointNumbers.Room ? TPointNumbers::Bytes(vertexCount) : 0;
}

void TVertexLocator::Reserve(std::size_t vertexCount)
{
    if (vertexCount <= PointNumbers.Room)
        return;
    try {
        BlockPoints.reserve(std::min(BlockTableSize, (vertexCount >> MinBlockShift) + 1) + 1);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
    const std::size_t oldBytes = TPointNumbers::Bytes(PointNumbers.Room);
    const std::size_t newBytes = TPointNumbers::Bytes(vertexCount);
    void* grown = GrowMemoryBlock(PointNumbers.Data, oldBytes, newBytes);
    if (grown == nullptr)
        throw EOutOfMemory();
    // Every new number is written by the drawing that follows.
    PrefaultPages(static_cast<char*>(grown) + oldBytes, newBytes - oldBytes);
    PointNumbers.Data = static_cast<std::uint32_t*>(grown);
    PointNumbers.Room = vertexCount;
}

TVertexLocator::TPointNumbers::~TPointNumbers()
{
    FreeMemoryBlock(Data, Bytes(Room));
}
