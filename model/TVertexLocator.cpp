#include "TVertexLocator.h"

#include "PictureLayout.h"
#include "platform/graphics/Errors.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace {

std::uint64_t PointKey(TPoint p)
{
    return (std::uint64_t{static_cast<std::uint32_t>(p.X)} << 32) | static_cast<std::uint32_t>(p.Y);
}

// The point's number among the distinct points; keeps vertex k as the last at it if no later
// vertex is known there.
std::uint32_t PointNumber(std::vector<TPoint>& points, std::unordered_map<std::uint64_t, std::uint32_t>& index,
                          std::vector<std::size_t>& lastAt, TPoint p, std::size_t k)
{
    const auto [found, added] = index.try_emplace(PointKey(p), static_cast<std::uint32_t>(points.size()));
    if (added) {
        points.push_back(p);
        lastAt.push_back(k);
    } else {
        lastAt[found->second] = std::max(lastAt[found->second], k);
    }
    return found->second;
}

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

TVertexLocator::TSample TVertexLocator::Sample(double angle) const
{
    const double cosAngle = std::cos(angle);
    const double sinAngle = std::sin(angle);
    const auto vertex = VertexEvaluator->Evaluate(angle, cosAngle, sinAngle);
    const auto label = LabelEvaluator->Evaluate(angle, cosAngle, sinAngle);
    const bool certified = vertex.Certified && label.Certified && vertex.Quarter == label.Quarter;
    return {vertex.Point, label.Point, certified, vertex.Quarter};
}

std::uint32_t TVertexLocator::Note(std::size_t k, const TSample& sample)
{
    PointNumber(LabelPointList, LabelIndex, LastAtLabel, sample.Label, k);
    return PointNumber(VertexPointList, VertexIndex, LastAtVertex, sample.Vertex, k);
}

void TVertexLocator::NoteRun(std::size_t k, const TSample& sample)
{
    const std::uint32_t point = Note(k, sample);
    if (Runs.empty() || Runs.back().Point != point)
        Runs.push_back({k, point});
}

// Vertices lo and hi are noted, and so is every vertex before lo; notes those between, in order.
// With ascending angles every vertex of a settled range lies between its ends: the run of lo
// goes on, and hi, noted later, is the last at its points.
void TVertexLocator::LocateAscending(const double* angles, std::size_t lo, std::size_t hi, const TSample& low,
                                     const TSample& high)
{
    if (hi - lo <= 1 || low.Settles(high))
        return;
    const std::size_t mid = lo + (hi - lo) / 2;
    const TSample middle = Sample(angles[mid]);
    LocateAscending(angles, lo, mid, low, middle);
    NoteRun(mid, middle);
    LocateAscending(angles, mid, hi, middle, high);
}

// Vertices lo and hi are numbered; numbers those between. A vertex of a settled range whose angle
// lies outside its ends' is worked out on its own.
void TVertexLocator::LocateAny(const double* angles, std::size_t lo, std::size_t hi, const TSample& low,
                               const TSample& high)
{
    if (hi - lo <= 1)
        return;
    std::uint32_t* pointOf = PointNumbers.get();
    if (low.Settles(high)) {
        const double least = std::min(angles[lo], angles[hi]);
        const double most = std::max(angles[lo], angles[hi]);
        const std::uint32_t point = pointOf[lo];
        for (std::size_t k = lo + 1; k < hi; ++k) {
            const double angle = angles[k];
            pointOf[k] = angle >= least && angle <= most ? point : Note(k, Sample(angle));
        }
        return;
    }
    const std::size_t mid = lo + (hi - lo) / 2;
    const TSample middle = Sample(angles[mid]);
    pointOf[mid] = Note(mid, middle);
    LocateAny(angles, lo, mid, low, middle);
    LocateAny(angles, mid, hi, middle, high);
}

void TVertexLocator::Locate(const TFigure& figure, const TEllipse& vertices)
{
    Locate({figure.Angles(), figure.Count()}, figure.AnglesAscending(), vertices, TFold{});
}

void TVertexLocator::Locate(std::span<const double> angleList, bool ascending, const TEllipse& vertices,
                            const TFold& fold)
{
    Count = angleList.size();
    Reserve(Count);
    VertexPointList.clear();
    LabelPointList.clear();
    VertexIndex.clear();
    LabelIndex.clear();
    LastAtVertex.clear();
    LastAtLabel.clear();
    Runs.clear();
    InRuns = ascending;
    const std::size_t firstFolded = std::min(fold.First, Count);
    LocatePart(angleList.data(), 0, firstFolded, vertices, 1);
    LocatePart(angleList.data(), firstFolded, Count, vertices, fold.Factor);
    PointNumbers[Count] = static_cast<std::uint32_t>(VertexPointList.size());
    if (InRuns) {
        for (std::size_t r = 0; r < Runs.size(); ++r) {
            const std::size_t end = r + 1 < Runs.size() ? Runs[r + 1].First : Count;
            std::fill(PointNumbers.get() + Runs[r].First, PointNumbers.get() + end, Runs[r].Point);
        }
    }
}

void TVertexLocator::LocatePart(const double* angles, std::size_t begin, std::size_t end, const TEllipse& vertices,
                                double fold)
{
    if (begin == end)
        return;
    // A range is settled by its ends only on one ellipse: each part has its own evaluators.
    const TPlotEvaluator vertexEvaluator(ScaledVertically(vertices, fold));
    const TPlotEvaluator labelEvaluator(ScaledVertically(LabelEllipse(vertices), fold));
    VertexEvaluator = &vertexEvaluator;
    LabelEvaluator = &labelEvaluator;
    const std::size_t last = end - 1;
    const TSample first = Sample(angles[begin]);
    const TSample final = Sample(angles[last]);
    if (InRuns) {
        NoteRun(begin, first);
        LocateAscending(angles, begin, last, first, final);
        if (last > begin)
            NoteRun(last, final);
    } else {
        PointNumbers[begin] = Note(begin, first);
        PointNumbers[last] = Note(last, final);
        LocateAny(angles, begin, last, first, final);
    }
    VertexEvaluator = nullptr;
    LabelEvaluator = nullptr;
}

std::size_t TVertexLocator::BytesToReserve(std::size_t vertexCount) const
{
    // The runs are few (the ascending case); they are left to the memory check's fixed margin.
    return vertexCount > PointNumbersRoom ? (vertexCount + 1) * sizeof(std::uint32_t) : 0;
}

void TVertexLocator::Reserve(std::size_t vertexCount)
{
    if (vertexCount <= PointNumbersRoom)
        return;
    // The old table's contents are dead: it is given back first, and the new one not cleared.
    PointNumbers.reset();
    PointNumbersRoom = 0;
    try {
        // And the slot past the last vertex.
        PointNumbers = std::make_unique_for_overwrite<std::uint32_t[]>(vertexCount + 1);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
    PointNumbersRoom = vertexCount;
}
