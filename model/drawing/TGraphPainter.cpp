#include "TGraphPainter.h"

#include "EdgeColours.h"
#include "PictureLayout.h"
#include "platform/graphics/Font/TFontEngine.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TCanvas.h"
#include "platform/system/Errors.h"
#include "platform/system/MemoryBudget.h"
#include "platform/system/RelaxedAtomic.h"
#include "platform/system/TWorkers.h"
#include "TPlotEvaluator.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <string>

namespace {

// The label digits, in the order of their glyph numbers: a label bit is its digit's number.
constexpr char32_t LabelDigitCharacters[] = U"01";

// Every edge is a solid black line.
constexpr TColor EdgeColor = clBlack;

// Up to this many distinct vertex pixels the edge pass marks pairs in a bit table (2 MiB at
// most); beyond it pairs are told apart within each run of vertices at one pixel.
constexpr std::size_t MaxPairTablePoints = 4096;
constexpr std::size_t BitsPerWord = 64;
// Vertices per part of the edge reading, and first-half vertices per part after a Connect, at
// most and at least: enough work to outweigh handing a part to a thread. Within these bounds a
// part holds about LinePixelsPerPart pixels of lines.
constexpr std::size_t VerticesPerPart = 2048;
constexpr std::size_t PartnersPerPart = 16384;
constexpr std::size_t MinVerticesPerPart = 16;
// Rows of the old pair table per part when the new half's pairs are its mirror images.
constexpr std::size_t MirroredRowsPerPart = 64;
constexpr double LinePixelsPerPart = 1 << 16;

// Vertices per part for reading entriesPerVertex entries of each: while the vertices have pixels
// of their own each entry is a line about as long as the ellipse's larger semi-axis (a wide
// picture's lines are long); where many share a pixel, most of their lines are the same.
std::size_t PartSize(double entriesPerVertex, std::size_t vertexCount, std::size_t pointCount,
                     const TEllipse& vertices, std::size_t most)
{
    const double distinct = vertexCount == 0 ? 1 : std::min(1.0, static_cast<double>(pointCount) / static_cast<double>(vertexCount));
    const double pixels = entriesPerVertex * distinct * std::max({vertices.SemiAxisX, vertices.SemiAxisY, 1.0});
    const double size = LinePixelsPerPart / std::max(pixels, 1.0);
    return std::clamp(static_cast<std::size_t>(size), MinVerticesPerPart, most);
}

// Marks the pixel of every vertex the entries name; an entry that names no vertex marks the slot
// past the points. A run meets each target many times: marks without reads keep the loop free
// of store-to-load chains. The arguments come by value so that the byte stores cannot make the
// compiler read them again.
void MarkTargets(std::span<const std::int32_t> entries, const TVertexLocator::TPointLookup pointOf, std::size_t count,
                 std::uint8_t* seen)
{
    for (const std::int32_t k : entries)
        seen[pointOf(std::min<std::size_t>(static_cast<std::uint32_t>(k), count))] = 1;
}

// A run with fewer entries than the points over this puts its pairs in the table one by one;
// a longer one marks its targets first and gathers the marks a word of the row at a time.
constexpr std::size_t ShortRunDivisor = 16;

// A run's targets are worked out from the steps done when it has this many entries for each
// step: the work of that grows with the steps, a read of the entries with the entries.
constexpr std::size_t EntriesPerStepForRanges = 16;

// Words of a row of the pair table: a row of its own for each vertex point.
std::size_t RowWords(std::size_t pointCount)
{
    return (pointCount + BitsPerWord - 1) / BitsPerWord;
}

bool NamesNoVertex(std::int32_t k, std::size_t count)
{
    return static_cast<std::uint32_t>(k) >= count;
}

// Calls take(k, ink) for every entry k of vertices first .. last - 1 in turn, with the ink of its
// direction; false, stopping there, at an entry that names no vertex.
template <typename TTake>
bool ForEachEntryInk(const TFigure& figure, std::size_t first, std::size_t last, TTake take)
{
    const TFigure::TLabelBits labels = figure.LabelBits();
    for (std::size_t v = first; v < last; ++v)
        for (const std::int32_t k : figure.Edges(v)) {
            if (NamesNoVertex(k, figure.Count()))
                return false;
            take(k, EdgeInk(labels.Direction(v, static_cast<std::size_t>(k))));
        }
    return true;
}

} // namespace

void TGraphPainter::DrawPicture(TBitmap& bitmap, const TFigure& figure, const TEllipse& vertices, TShownLayers shown,
                                TBackdrop& backdrop, const TMotion* motion)
{
    Coloured = shown.EdgeColours;
    const bool edgesFirst = !motion && LayEdgesFirst(bitmap, figure, vertices);
    const TDrawing drawing{bitmap, figure, vertices, motion, edgesFirst};
    DrawPictureLayers(shown, [&](TPictureLayer layer) {
        switch (layer) {
        case TPictureLayer::Ground:
            if (edgesFirst)
                PaintGroundWithEdges(bitmap);
            else
                backdrop.DrawLayer(layer);
            return;
        case TPictureLayer::Header:
        case TPictureLayer::Construction: {
            const TBackdrop::TRows rows = backdrop.DrawLayer(layer);
            // The edges are under it since the ground: they go over it again.
            if (edgesFirst && Coloured)
                EdgeLayer.PaintRows(bitmap, Inks(), rows.Top, rows.End);
            else if (edgesFirst)
                EdgeLayer.PaintRows(bitmap, EdgeColor, rows.Top, rows.End);
            return;
        }
        case TPictureLayer::Edges:
        case TPictureLayer::Circles:
        case TPictureLayer::Labels:
            DrawGraphLayer(drawing, layer);
            return;
        }
    });
}

void TGraphPainter::Draw(TBitmap& bitmap, const TFigure& figure, const TEllipse& vertices, bool showLabels)
{
    Coloured = false;
    const TDrawing drawing{bitmap, figure, vertices, nullptr, false};
    DrawPictureLayers({.Construction = false, .Labels = showLabels},
                      [&](TPictureLayer layer) { DrawGraphLayer(drawing, layer); }, TPictureLayer::Edges);
}

void TGraphPainter::DrawGraphLayer(const TDrawing& drawing, TPictureLayer layer)
{
    TCanvas& canvas = drawing.Bitmap.Canvas();
    const TMotion* motion = drawing.Motion;
    switch (layer) {
    case TPictureLayer::Edges:
        // The first of the graph's layers sets the canvas up for all of them and finds the points.
        assert(!drawing.EdgesPainted || (!motion && Layered.Valid));
        canvas.Pen.Color = EdgeColor;
        canvas.Pen.Style = TPenStyle::psSolid;
        canvas.Brush.Color = clWhite;
        canvas.Font.Color = clBlack;
        if (motion) {
            // Points at other angles than the figure's: nothing of them is kept, and what is kept
            // no longer matches the point numbers.
            assert(motion->Angles.size() == drawing.Figure.Count());
            Located.Valid = Layered.Valid = false;
            const bool ascending = std::is_sorted(motion->Angles.begin(), motion->Angles.end());
            ++Locations;
            Locator.Locate(motion->Angles, ascending, drawing.Vertices, motion->Fold);
        } else {
            Locate(drawing.Figure, drawing.Vertices);
        }
        if (motion && !motion->SettledEntries.empty())
            DrawGrowingEdges(drawing.Bitmap, drawing.Figure, drawing.Vertices, *motion);
        else if (!drawing.EdgesPainted)
            DrawEdges(drawing.Bitmap, drawing.Figure, drawing.Vertices, motion == nullptr);
        return;
    case TPictureLayer::Circles:
        DrawCircles(canvas);
        return;
    case TPictureLayer::Labels:
        DrawLabels(canvas, drawing.Figure, drawing.Vertices, motion);
        return;
    case TPictureLayer::Ground:
    case TPictureLayer::Header:
    case TPictureLayer::Construction:
        break;
    }
    assert(false && "only the graph's own layers are the painter's");
}

void TGraphPainter::Reserve(std::size_t vertexCount)
{
    // A larger point table is taken anew, without the located numbers; the edge layer holds
    // pixels and pairs of point numbers that the same angles give again.
    if (Locator.BytesToReserve(vertexCount) > 0)
        Located.Valid = false;
    Locator.Reserve(vertexCount);
}

void TGraphPainter::Locate(const TFigure& figure, const TEllipse& vertices)
{
    if (Located.Valid && Located.Angles == figure.AnglesVersion() && Located.Count == figure.Count()
        && Located.Vertices == vertices)
        return;
    Located.Valid = false;
    ++Locations;
    Locator.Locate(figure, vertices);
    Located = {true, figure.AnglesVersion(), 0, figure.Count(), vertices, 0, 0};
}

bool TGraphPainter::LayEdgesFirst(TBitmap& bitmap, const TFigure& figure, const TEllipse& vertices)
{
    Locate(figure, vertices);
    return !LayEdges(bitmap, figure, vertices, true) && EdgeLayer.Kept() && Layered.Valid;
}

void TGraphPainter::PaintGroundWithEdges(TBitmap& bitmap) const
{
    // The background colour that clearing's rectangle would set is set again by the header's
    // text before anything uses it.
    TCanvas& canvas = bitmap.Canvas();
    canvas.Pen.Color = PaperColor;
    canvas.Brush.Color = PaperColor;
    if (Coloured)
        EdgeLayer.PaintOnPaper(bitmap, Inks(), PaperColor);
    else
        EdgeLayer.PaintOnPaper(bitmap, EdgeColor, PaperColor);
}

std::span<const TColor> TGraphPainter::Inks() const
{
    return EdgeColours;
}

void TGraphPainter::ResetEdgeLayer(TBitmap& bitmap)
{
    if (Coloured)
        EdgeLayer.Reset(bitmap, Inks());
    else
        EdgeLayer.Reset(bitmap, EdgeColor);
}

void TGraphPainter::DrawEdges(TBitmap& bitmap, const TFigure& figure, const TEllipse& vertices, bool keep)
{
    const bool missingVertex = LayEdges(bitmap, figure, vertices, keep);
    if (Coloured)
        EdgeLayer.PaintOnto(bitmap, Inks());
    else
        EdgeLayer.PaintOnto(bitmap, EdgeColor);
    if (missingVertex)
        throw EListError();
}

bool TGraphPainter::LayEdges(TBitmap& bitmap, const TFigure& figure, const TEllipse& vertices, bool keep)
{
    const TSource now{true,     figure.AnglesVersion(), figure.EdgesVersion(), figure.Count(),
                      vertices, bitmap.Width(),         bitmap.Height(),       Coloured,
                      Coloured ? figure.LabelsVersion() : 0};
    const bool samePicture = Layered.Valid && Layered.Vertices == now.Vertices && Layered.Width == now.Width
                             && Layered.Height == now.Height && Layered.Coloured == now.Coloured
                             && Layered.Labels == now.Labels;
    const bool samePoints = samePicture && Layered.Angles == now.Angles && Layered.Count == now.Count;
    if (samePoints && Layered.Edges == now.Edges)
        return false;
    if (keep && RestorePreviousLayer(now))
        return false;
    if (samePoints && figure.OnlyConnectedSince(Layered.Edges)) {
        KeepPreviousLayer(bitmap, false);
        Layered.Valid = false;
        AddPartners(figure, vertices);
        Layered = now;
        return false;
    }
    // After a Reflect the old vertices keep their pixels and their lists: only the new half is
    // read, with a pair table of the new point numbers.
    const bool reflected = samePicture && keep && Layered.Count * 2 == now.Count
                           && figure.OnlyReflectedSince(Layered.Angles, Layered.Edges);
    const std::size_t firstNew = reflected ? Layered.Count : 0;
    if (keep)
        KeepPreviousLayer(bitmap, !reflected);

    Layered.Valid = false;
    const std::size_t pointCount = Locator.VertexPoints().size();
    UsesPairTable = pointCount <= MaxPairTablePoints;
    auto start = [&](bool keepLines) {
        if (!keepLines)
            ResetEdgeLayer(bitmap);
        if (UsesPairTable && Coloured)
            PairInks.assign(pointCount * pointCount, 0);
        else if (UsesPairTable)
            PairBits.assign(pointCount * RowWords(pointCount), 0);
        const auto slots = static_cast<std::size_t>(TWorkers::Count());
        SeenBySlot.resize(slots);
        TargetsBySlot.resize(slots);
        for (std::size_t slot = 0; slot < slots; ++slot) {
            SeenBySlot[slot].assign(RowWords(pointCount) * BitsPerWord + 1, 0);
            TargetsBySlot[slot].clear();
            TargetsBySlot[slot].reserve(pointCount);
        }
    };
    const auto read = Coloured ? (UsesPairTable ? &TGraphPainter::ReadPairInks : &TGraphPainter::ReadRunInks)
                               : (UsesPairTable ? &TGraphPainter::ReadPairs : &TGraphPainter::ReadRuns);
    // The old half's pairs tell the new half's without a read of its entries.
    const bool mirrored = reflected && PairsOfLayer && PairNumbering == Locator.Numbering() && UsesPairTable
                          && MirrorImages(firstNew);
    if (mirrored) {
        OldPairBits.swap(PairBits);
        OldPairInks.swap(PairInks);
    }
    PairsOfLayer = false;
    start(reflected);
    if (mirrored) {
        AddMirroredPairs();
        if (keep && EdgeLayer.Kept())
            Layered = now;
        return false;
    }
    if (read == &TGraphPainter::ReadPairs)
        Named = figure.NamedAfterSteps();
    std::atomic<bool> missingVertex = false;
    const double entriesPerVertex =
        static_cast<double>(figure.EdgeEntryCount()) / static_cast<double>(std::max<std::size_t>(figure.Count(), 1));
    const std::size_t partSize = PartSize(entriesPerVertex, figure.Count(), pointCount, vertices, VerticesPerPart);
    TWorkers::ParallelFor(figure.Count() - firstNew, partSize, [&](std::size_t first, std::size_t last) {
        if (!(this->*read)(figure, firstNew + first, firstNew + last))
            missingVertex.store(true, std::memory_order_relaxed);
    });
    if (missingVertex) {
        // Only the entries before the first that names no vertex count, as in a list read that
        // fails there: read again in order, up to that entry. Its lines stay.
        start(false);
        (this->*read)(figure, 0, figure.Count());
        return true;
    }
    if (keep && EdgeLayer.Kept()) {
        Layered = now;
        PairsOfLayer = UsesPairTable && firstNew == 0;
        PairPoints = pointCount;
        PairNumbering = Locator.Numbering();
    }
    return false;
}

bool TGraphPainter::MirrorImages(std::size_t oldCount)
{
    constexpr std::uint32_t None = UINT32_MAX;
    MirrorPoints.assign(PairPoints, None);
    bool oneEach = true;
    Locator.ForEachRunIn(0, oldCount, [&](std::size_t from, std::size_t to, std::uint32_t point) {
        std::uint32_t image = None;
        std::size_t runs = 0;
        Locator.ForEachRunIn(2 * oldCount - to, 2 * oldCount - from, [&](std::size_t, std::size_t, std::uint32_t q) {
            image = q;
            ++runs;
        });
        if (point >= PairPoints || runs != 1 || (MirrorPoints[point] != None && MirrorPoints[point] != image)) {
            oneEach = false;
            return;
        }
        MirrorPoints[point] = image;
    });
    return oneEach;
}

void TGraphPainter::AddMirroredPairs()
{
    const std::size_t oldWords = RowWords(PairPoints);
    const std::size_t points = PairPoints;
    TWorkers::ParallelFor(points, MirroredRowsPerPart, [&](std::size_t first, std::size_t last) {
        for (std::size_t a = first; a < last; ++a) {
            const std::uint32_t from = MirrorPoints[a];
            if (Coloured) {
                for (std::size_t b = 0; b < points; ++b)
                    if (const std::uint8_t ink = OldPairInks[a * points + b])
                        AddPairInk(from, MirrorPoints[b], ink);
                continue;
            }
            for (std::size_t word = 0; word < oldWords; ++word)
                for (std::uint64_t bits = OldPairBits[a * oldWords + word]; bits != 0; bits &= bits - 1)
                    AddPair(from, MirrorPoints[word * BitsPerWord + static_cast<std::size_t>(__builtin_ctzll(bits))]);
        }
    });
}

void TGraphPainter::KeepPreviousLayer(TBitmap& bitmap, bool anew)
{
    PreviousSource.Valid = false;
    if (!Layered.Valid)
        return;
    if (!anew) {
        if (PreviousLayer.CopyOf(EdgeLayer))
            PreviousSource = Layered;
        return;
    }
    // The layer laid anew goes into the previous one's marks; a first pair of marks is taken
    // only when memory allows, for the picture's own marks come first.
    const std::size_t pixels = static_cast<std::size_t>(bitmap.Width()) * static_cast<std::size_t>(bitmap.Height());
    if (!PreviousLayer.HasRoomFor(pixels) && !MemoryBudget::CanHave(2 * pixels))
        return;
    PreviousLayer.Swap(EdgeLayer);
    PreviousSource = Layered;
}

bool TGraphPainter::RestorePreviousLayer(const TSource& now)
{
    if (!PreviousSource.Valid || !(PreviousSource == now))
        return false;
    EdgeLayer.Swap(PreviousLayer);
    std::swap(Layered, PreviousSource);
    PairsOfLayer = false;
    // The pair table went with the lines laid since, and the points may be numbered otherwise
    // now: empty, it only lets a pair already in the layer be drawn again, to the same pixels.
    const std::size_t pointCount = Locator.VertexPoints().size();
    UsesPairTable = pointCount <= MaxPairTablePoints;
    if (UsesPairTable && Coloured)
        PairInks.assign(pointCount * pointCount, 0);
    else if (UsesPairTable)
        PairBits.assign(pointCount * RowWords(pointCount), 0);
    return true;
}

void TGraphPainter::AddPairs(std::uint32_t from, std::size_t word, std::uint64_t bits)
{
    const std::vector<TPoint>& points = Locator.VertexPoints();
    const std::size_t index = from * RowWords(points.size()) + word;
    // Parts running at once may meet the same pair: the one that sets its bit draws it.
    const std::uint64_t old = RelaxedFetchOr(PairBits[index], bits);
    const TPoint a = points[from];
    for (std::uint64_t fresh = bits & ~old; fresh != 0; fresh &= fresh - 1) {
        const TPoint b = points[word * BitsPerWord + static_cast<std::size_t>(__builtin_ctzll(fresh))];
        EdgeLayer.AddLine(a.X, a.Y, b.X, b.Y);
    }
}

void TGraphPainter::AddPair(std::uint32_t from, std::uint32_t to)
{
    const std::size_t index = from * RowWords(Locator.VertexPoints().size()) + to / BitsPerWord;
    const std::uint64_t bit = std::uint64_t{1} << (to % BitsPerWord);
    // Most pairs come again and again: a plain look first spares them the locked update.
    if (RelaxedLoad(PairBits[index]) & bit)
        return;
    AddPairs(from, to / BitsPerWord, bit);
}

bool TGraphPainter::ReadPairs(const TFigure& figure, std::size_t first, std::size_t last)
{
    const std::size_t pointCount = Locator.VertexPoints().size();
    const std::size_t count = figure.Count();
    const TVertexLocator::TPointLookup pointOf = Locator.PointLookup();
    std::vector<std::uint8_t>& seen = SeenBySlot[static_cast<std::size_t>(TWorkers::Slot())];
    bool missingVertex = false;
    // The vertices of a run share a row of the table, and their lists lie one after another:
    // one loop over all their entries.
    Locator.ForEachRunIn(first, last, [&](std::size_t from, std::size_t to, std::uint32_t point) {
        if (missingVertex)
            return;
        auto entries = figure.EdgesOfRange(from, to);
        if (entries.size() < pointCount / ShortRunDivisor) {
            // A short run: its pairs go straight into the row.
            for (const std::int32_t k : entries) {
                if (NamesNoVertex(k, count)) {
                    missingVertex = true;
                    return;
                }
                AddPair(point, pointOf(static_cast<std::size_t>(k)));
            }
            return;
        }
        // A run of many entries has its targets worked out from the steps instead of read.
        const bool fromSteps = entries.size() >= figure.StepsDone() * EntriesPerStepForRanges
                               && figure.ForEachTargetRange(from, to, Named, [&](std::size_t a, std::size_t b) {
                                      Locator.ForEachRunIn(a, b, [&](std::size_t, std::size_t, std::uint32_t q) { seen[q] = 1; });
                                  });
        if (!fromSteps)
            MarkTargets(entries, pointOf, count, seen.data());
        if (seen[pointCount]) {
            // An entry names no vertex: only the entries before it count.
            missingVertex = true;
            const auto missing = std::find_if(entries.begin(), entries.end(),
                                              [count](std::int32_t k) { return NamesNoVertex(k, count); });
            std::fill(seen.begin(), seen.end(), 0);
            MarkTargets(entries.first(static_cast<std::size_t>(missing - entries.begin())), pointOf, count, seen.data());
        }
        // A long run's marks are gathered into the row afterwards, a word of it at a time.
        for (std::size_t word = 0; word * BitsPerWord < pointCount; ++word) {
            std::uint8_t* marks = seen.data() + word * BitsPerWord;
            std::uint64_t bits = 0;
            for (std::size_t q = 0; q < BitsPerWord; ++q)
                bits |= std::uint64_t{marks[q]} << q;
            if (bits != 0) {
                AddPairs(point, word, bits);
                std::fill(marks, marks + BitsPerWord, 0);
            }
        }
    });
    return !missingVertex;
}

// Too many distinct pixels for the pair table: pairs are told apart within each run of vertices
// at one pixel instead. Every edge is a black line of the solid pen, so a pair drawn twice gives
// the same pixels.
bool TGraphPainter::ReadRuns(const TFigure& figure, std::size_t first, std::size_t last)
{
    const std::vector<TPoint>& points = Locator.VertexPoints();
    const std::size_t count = figure.Count();
    const std::uint32_t* pointOf = Locator.PointOf();
    const auto slot = static_cast<std::size_t>(TWorkers::Slot());
    std::vector<std::uint8_t>& seen = SeenBySlot[slot];
    std::vector<std::uint32_t>& targets = TargetsBySlot[slot];
    bool missingVertex = false;
    Locator.ForEachRunIn(first, last, [&](std::size_t from, std::size_t to, std::uint32_t point) {
        if (missingVertex)
            return;
        for (const std::int32_t k : figure.EdgesOfRange(from, to)) {
            if (NamesNoVertex(k, count)) {
                missingVertex = true; // only the entries before it count
                break;
            }
            const std::uint32_t target = pointOf[k];
            if (!seen[target]) {
                seen[target] = 1;
                targets.push_back(target);
            }
        }
        const TPoint a = points[point];
        for (const std::uint32_t target : targets) {
            seen[target] = 0;
            EdgeLayer.AddLine(a.X, a.Y, points[target].X, points[target].Y);
        }
        targets.clear();
    });
    return !missingVertex;
}

void TGraphPainter::AddPartners(const TFigure& figure, const TEllipse& vertices)
{
    const std::size_t count = figure.Count();
    const std::uint32_t* pointOf = Locator.PointOf();
    const std::vector<TPoint>& points = Locator.VertexPoints();
    const std::size_t partSize = PartSize(1, count, points.size(), vertices, PartnersPerPart);
    if (!Coloured) {
        // Vertex i's partner is count - 1 - i: the pair changes only where a run of the first half
        // or a run of the second half, met from its end, does.
        TWorkers::ParallelFor(count / 2, partSize, [&](std::size_t first, std::size_t last) {
            Locator.ForEachRunIn(first, last, [&](std::size_t from, std::size_t to, std::uint32_t point) {
                Locator.ForEachRunIn(count - to, count - from, [&](std::size_t, std::size_t, std::uint32_t partner) {
                    if (UsesPairTable)
                        AddPair(point, partner);
                    else
                        EdgeLayer.AddLine(points[point].X, points[point].Y, points[partner].X, points[partner].Y);
                });
            });
        });
        return;
    }
    const TFigure::TLabelBits labels = figure.LabelBits();
    // Coloured, every partner's ink is its own.
    TWorkers::ParallelFor(count / 2, partSize, [&](std::size_t first, std::size_t last) {
        for (std::size_t i = first; i < last; ++i) {
            const std::uint32_t from = pointOf[i];
            const std::uint32_t to = pointOf[count - 1 - i];
            const std::uint8_t ink = EdgeInk(labels.Direction(i, count - 1 - i));
            if (UsesPairTable)
                AddPairInk(from, to, ink);
            else
                EdgeLayer.AddLine(points[from].X, points[from].Y, points[to].X, points[to].Y, ink);
        }
    });
}

void TGraphPainter::AddPairInk(std::uint32_t from, std::uint32_t to, std::uint8_t ink)
{
    const std::vector<TPoint>& points = Locator.VertexPoints();
    std::uint8_t& cell = PairInks[from * points.size() + to];
    // The part that raises the pair's ink draws its line in that ink; the mask keeps the highest.
    for (std::uint8_t old = RelaxedLoad(cell); old < ink;) {
        if (RelaxedCompareExchange(cell, old, ink)) {
            EdgeLayer.AddLine(points[from].X, points[from].Y, points[to].X, points[to].Y, ink);
            return;
        }
    }
}

// Coloured edges with the pair table: every entry's ink is its own, so each entry goes to the
// table by itself.
bool TGraphPainter::ReadPairInks(const TFigure& figure, std::size_t first, std::size_t last)
{
    const std::uint32_t* pointOf = Locator.PointOf();
    bool missingVertex = false;
    Locator.ForEachRunIn(first, last, [&](std::size_t from, std::size_t to, std::uint32_t point) {
        missingVertex = missingVertex || !ForEachEntryInk(figure, from, to, [&](std::int32_t k, std::uint8_t ink) {
            AddPairInk(point, pointOf[k], ink);
        });
    });
    return !missingVertex;
}

// Coloured edges without the pair table: within a run of vertices at one pixel each target is
// drawn once, in the highest ink the run's entries give it.
bool TGraphPainter::ReadRunInks(const TFigure& figure, std::size_t first, std::size_t last)
{
    const std::vector<TPoint>& points = Locator.VertexPoints();
    const std::uint32_t* pointOf = Locator.PointOf();
    const auto slot = static_cast<std::size_t>(TWorkers::Slot());
    std::vector<std::uint8_t>& seen = SeenBySlot[slot];
    std::vector<std::uint32_t>& targets = TargetsBySlot[slot];
    bool missingVertex = false;
    Locator.ForEachRunIn(first, last, [&](std::size_t from, std::size_t to, std::uint32_t point) {
        missingVertex = missingVertex || !ForEachEntryInk(figure, from, to, [&](std::int32_t k, std::uint8_t ink) {
            const std::uint32_t target = pointOf[k];
            if (!seen[target])
                targets.push_back(target);
            seen[target] = std::max(seen[target], ink);
        });
        const TPoint a = points[point];
        for (const std::uint32_t target : targets) {
            EdgeLayer.AddLine(a.X, a.Y, points[target].X, points[target].Y, seen[target]);
            seen[target] = 0;
        }
        targets.clear();
    });
    return !missingVertex;
}

// Every entry a line from its vertex: to the vertex it names when the entry is settled, the
// motion's part of the way there when it grows. The lines go into the edge layer, so they come out
// the same in any order, the later direction's on top when coloured; within a run of vertices at
// one pixel each target is drawn once for the settled entries and once for the growing ones.
void TGraphPainter::DrawGrowingEdges(TBitmap& bitmap, const TFigure& figure, const TEllipse& vertices,
                                     const TMotion& motion)
{
    assert(motion.SettledEntries.size() == figure.Count());
    Layered.Valid = PairsOfLayer = false;
    const std::size_t pointCount = Locator.VertexPoints().size();
    auto start = [&] {
        ResetEdgeLayer(bitmap);
        const auto slots = static_cast<std::size_t>(TWorkers::Count());
        for (auto* seen : {&SeenBySlot, &GrowingSeenBySlot})
            seen->assign(slots, std::vector<std::uint8_t>(pointCount, 0));
        for (auto* targets : {&TargetsBySlot, &GrowingTargetsBySlot})
            targets->assign(slots, {});
    };
    start();
    std::atomic<bool> missingVertex = false;
    const double entriesPerVertex =
        static_cast<double>(figure.EdgeEntryCount()) / static_cast<double>(std::max<std::size_t>(figure.Count(), 1));
    const std::size_t partSize = PartSize(entriesPerVertex, figure.Count(), pointCount, vertices, VerticesPerPart);
    TWorkers::ParallelFor(figure.Count(), partSize, [&](std::size_t first, std::size_t last) {
        if (!ReadGrowingRuns(figure, motion, first, last))
            missingVertex.store(true, std::memory_order_relaxed);
    });
    if (missingVertex) {
        // Only the lines before the first entry that names no vertex, as the plain loop draws them.
        start();
        ReadGrowingRuns(figure, motion, 0, figure.Count());
    }
    if (Coloured)
        EdgeLayer.PaintOnto(bitmap, Inks());
    else
        EdgeLayer.PaintOnto(bitmap, EdgeColor);
    if (missingVertex)
        throw EListError();
}

bool TGraphPainter::ReadGrowingRuns(const TFigure& figure, const TMotion& motion, std::size_t first, std::size_t last)
{
    const std::vector<TPoint>& points = Locator.VertexPoints();
    const std::size_t count = figure.Count();
    const std::uint32_t* pointOf = Locator.PointOf();
    const TFigure::TLabelBits labels = figure.LabelBits();
    const auto slot = static_cast<std::size_t>(TWorkers::Slot());
    std::vector<std::uint8_t>* seen[] = {&SeenBySlot[slot], &GrowingSeenBySlot[slot]};
    std::vector<std::uint32_t>* targets[] = {&TargetsBySlot[slot], &GrowingTargetsBySlot[slot]};
    bool missingVertex = false;
    Locator.ForEachRunIn(first, last, [&](std::size_t from, std::size_t to, std::uint32_t point) {
        for (std::size_t v = from; v < to && !missingVertex; ++v) {
            const std::span<const std::int32_t> entries = figure.Edges(v);
            for (std::size_t e = 0; e < entries.size(); ++e) {
                if (NamesNoVertex(entries[e], count)) {
                    missingVertex = true;
                    break;
                }
                const std::size_t growing = e >= motion.SettledEntries[v] ? 1 : 0;
                const std::uint32_t target = pointOf[entries[e]];
                const std::uint8_t ink = Coloured ? EdgeInk(labels.Direction(v, static_cast<std::size_t>(entries[e]))) : 1;
                std::uint8_t& mark = (*seen[growing])[target];
                if (!mark)
                    targets[growing]->push_back(target);
                mark = std::max(mark, ink);
            }
        }
        const TPoint a = points[point];
        for (std::size_t growing = 0; growing < 2; ++growing) {
            for (const std::uint32_t target : *targets[growing]) {
                TPoint b = points[target];
                if (growing) {
                    b.X = a.X + static_cast<std::int32_t>(std::lround(motion.Growth * (b.X - a.X)));
                    b.Y = a.Y + static_cast<std::int32_t>(std::lround(motion.Growth * (b.Y - a.Y)));
                }
                std::uint8_t& mark = (*seen[growing])[target];
                if (Coloured)
                    EdgeLayer.AddLine(a.X, a.Y, b.X, b.Y, mark);
                else
                    EdgeLayer.AddLine(a.X, a.Y, b.X, b.Y);
                mark = 0;
            }
            targets[growing]->clear();
        }
    });
    return !missingVertex;
}

const std::vector<std::pair<std::size_t, std::uint32_t>>& TGraphPainter::InOrder(TOrder& order,
                                                                                const std::vector<std::size_t>& lastAtPoint)
{
    if (order.Of == Locations)
        return order.Drawn;
    order.Drawn.clear();
    for (std::size_t point = 0; point < lastAtPoint.size(); ++point)
        order.Drawn.emplace_back(lastAtPoint[point], static_cast<std::uint32_t>(point));
    std::sort(order.Drawn.begin(), order.Drawn.end());
    order.Of = Locations;
    return order.Drawn;
}

void TGraphPainter::DrawCircles(TCanvas& canvas)
{
    Corners.clear();
    for (const auto& [k, point] : InOrder(CircleOrder, Locator.LastAtVertexPoint())) {
        const TPoint p = Locator.VertexPoints()[point];
        Corners.push_back({p.X - DotRadius, p.Y - DotRadius});
    }
    canvas.EllipseAll(Corners, 2 * DotRadius, 2 * DotRadius);
}

void TGraphPainter::DrawLabels(TCanvas& canvas, const TFigure& figure, const TEllipse& vertices,
                               const TMotion* motion)
{
    canvas.Font.Name = LabelFontName;
    canvas.Font.Size = LabelFontSize;
    const int length = figure.LabelLength();
    // Every label is empty and draws nothing: the labels' font is not even opened.
    if (length == 0)
        return;
    const TGlyphSet digits = canvas.GlyphSet(LabelDigitCharacters);
    const int zeroWidth = digits.Glyphs[0]->Advance;
    const int oneWidth = digits.Glyphs[1]->Advance;
    const int height = digits.Face->CellHeight();
    Digits.resize(static_cast<std::size_t>(length));
    // With digits of equal widths every label has the same width, and its cell is fixed by its
    // anchor alone.
    if (zeroWidth != oneWidth) {
        DrawEveryLabel(canvas, digits, figure, vertices, motion);
        return;
    }
    const int width = length * zeroWidth;
    const auto& drawn = InOrder(LabelOrder, Locator.LastAtLabelPoint());
    Corners.clear();
    for (const auto& [k, point] : drawn) {
        const TPoint anchor = Locator.LabelPoints()[point];
        const auto cell = LabelCellCorner(anchor.X, anchor.Y, vertices.CenterX, vertices.CenterY, width, height);
        Corners.push_back({cell.X, cell.Y});
    }
    canvas.TextOutAll(Corners, digits, static_cast<std::size_t>(length),
                      [&](std::size_t i, std::uint8_t* numbers) { figure.LabelDigits(drawn[i].first, numbers); });
}

// Labels of different widths: every one, in order, where the motion puts it.
void TGraphPainter::DrawEveryLabel(TCanvas& canvas, const TGlyphSet& digits, const TFigure& figure,
                                   const TEllipse& vertices, const TMotion* motion)
{
    const TPlotEvaluator anchors(LabelEllipse(vertices));
    const TPlotEvaluator foldedAnchors(ScaledVertically(LabelEllipse(vertices), motion ? motion->Fold.Factor : 1));
    const int length = figure.LabelLength();
    const int zeroWidth = digits.Glyphs[0]->Advance;
    const int oneWidth = digits.Glyphs[1]->Advance;
    const int height = digits.Face->CellHeight();
    for (std::size_t k = 0; k < figure.Count(); ++k) {
        const int ones = figure.LabelOnes(k);
        const bool folded = motion && k >= motion->Fold.First;
        const TPoint anchor = (folded ? foldedAnchors : anchors).Position(motion ? motion->Angles[k] : figure.Angle(k));
        const int width = (length - ones) * zeroWidth + ones * oneWidth;
        const auto cell = LabelCellCorner(anchor.X, anchor.Y, vertices.CenterX, vertices.CenterY, width, height);
        figure.LabelDigits(k, Digits.data());
        canvas.TextOut(cell.X, cell.Y, digits, Digits);
    }
}
