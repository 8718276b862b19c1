#pragma once
// Draws the picture in the order of its layers (PictureLayers.h): those under the graph as their
// owner draws them, and the graph itself, the edges, the vertex circles and the labels, with
// exactly the pixels of the plain loops (every entry a line, every vertex a circle and a label,
// positions worked out each time), at a cost that hardly grows with the figure:
//  - Each vertex's pixel and label anchor are worked out once per drawing, mostly a whole run
//    of vertices at a time (TVertexLocator), and kept while the angles and the ellipse stay.
//  - All edges are black 1-pixel lines drawn before anything else, so their order does not
//    matter and each distinct ordered pair of end points is drawn once, into a mask painted in
//    one pass (TLineMask). Line(A, B) and Line(B, A) are kept apart: they omit different end
//    points. The edge entries are read on all workers; the mask is kept while the figure's
//    edges, angles and the ellipse stay, and after a Connect only the new entries are read.
//  - A circle covers exactly the pixels of any earlier circle at the same position, and a label
//    paints every pixel of its text cell (its glyphs are clipped to it), so only the last circle
//    at each position and the last label in each cell are drawn, in their order.
//  - A label's width is the sum of its characters' widths. With digits of equal widths all
//    labels are equally wide, and a cell is fixed by its anchor; otherwise every label is drawn.
//  - Edges coloured by direction are lines of several inks in the same mask, the later
//    direction's on top where they meet; the pair table then keeps each pair's highest ink, and
//    the layer is laid anew when the labels, which tell the directions, change.

#include "model/construction/TFigure.h"
#include "PictureLayers.h"
#include "platform/graphics/TCanvas.h"
#include "platform/graphics/TLineMask.h"
#include "TEllipse.h"
#include "TVertexLocator.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

class TBitmap;
struct TGlyphSet;

class TGraphPainter {
public:
    // The figure on its way from one step's picture to the next: the vertices, their edges and
    // labels drawn at other angles, new edge entries drawn only part of the way, and the folded
    // vertices on vertically scaled ellipses.
    struct TMotion {
        std::span<const double> Angles;              // one per vertex
        std::span<const std::uint32_t> SettledEntries; // per vertex, the entries drawn in full; empty: all
        double Growth = 1;                           // the part of the way the other entries are drawn
        TVertexLocator::TFold Fold;
    };

    // What the picture's owner draws of it: the layers under the graph.
    class TBackdrop {
    public:
        // The rows top .. end - 1 of the picture that a layer drew on.
        struct TRows {
            int Top = 0;
            int End = 0;
        };
        // Draws the ground, the header or the construction marks on the bitmap's canvas, and
        // tells the rows it drew on.
        virtual TRows DrawLayer(TPictureLayer layer) = 0;

    protected:
        ~TBackdrop() = default;
    };

    // The whole picture on the bitmap's canvas, every layer shown in its turn: the backdrop's
    // as it draws them, the graph's as Draw does, with a motion as it says. At rest the edges
    // are laid as marks before anything is drawn, so that the ground and the edges are painted
    // in one pass over the picture, and painted again over the rows that the header and the
    // construction marks drew on.
    void DrawPicture(TBitmap& bitmap, const TFigure& figure, const TEllipse& vertices, TShownLayers shown,
                     TBackdrop& backdrop, const TMotion* motion = nullptr);
    // The graph's layers alone: sets the pen, brush and text colour as they need them, then
    // draws the edges, the circles and, with showLabels, the labels in the label font. An edge
    // entry outside the vertex list raises EListError after the lines before it are drawn.
    void Draw(TBitmap& bitmap, const TFigure& figure, const TEllipse& vertices, bool showLabels);

    // New memory a drawing of a figure with that many vertices will take, for checking before
    // a step; and taking it now, so that the drawing after the step cannot run short.
    std::size_t BytesToReserve(std::size_t vertexCount) const { return Locator.BytesToReserve(vertexCount); }
    void Reserve(std::size_t vertexCount);

private:
    // What a kept result was worked out from.
    struct TSource {
        bool Valid = false;
        std::uint64_t Angles = 0;
        std::uint64_t Edges = 0;
        std::size_t Count = 0;
        TEllipse Vertices;
        int Width = 0;
        int Height = 0;
        bool Coloured = false;
        std::uint64_t Labels = 0; // coloured: the labels' version
        bool operator==(const TSource&) const = default;
    };

    // One drawing of the graph's layers; with EdgesPainted the edges are on the picture already.
    struct TDrawing {
        TBitmap& Bitmap;
        const TFigure& Figure;
        const TEllipse& Vertices;
        const TMotion* Motion;
        bool EdgesPainted;
    };
    void DrawGraphLayer(const TDrawing& drawing, TPictureLayer layer);

    void Locate(const TFigure& figure, const TEllipse& vertices);
    // Gets the edge layer of the figure at rest ready before anything is drawn. True when it is
    // held as marks, to be painted with the ground; false when the edges are to be drawn in
    // their turn after all (no memory for marks, or an entry that names no vertex, for the
    // edges' turn to report in its place).
    bool LayEdgesFirst(TBitmap& bitmap, const TFigure& figure, const TEllipse& vertices);
    // The whole bitmap in the paper colour with the laid edges on it, the canvas left as
    // clearing the picture leaves it.
    void PaintGroundWithEdges(TBitmap& bitmap) const;
    // With keep, the edge layer is kept for the drawings after it.
    void DrawEdges(TBitmap& bitmap, const TFigure& figure, const TEllipse& vertices, bool keep);
    // The edge layer made up to date for the figure, unpainted; true when an entry names no
    // vertex (the layer then holds the lines before it, and is not kept).
    bool LayEdges(TBitmap& bitmap, const TFigure& figure, const TEllipse& vertices, bool keep);
    // Marks the lines of the entries of vertices [first, last) in the edge layer, up to the first
    // entry that names no vertex; false when there is one. Parts may run at once.
    bool ReadPairs(const TFigure& figure, std::size_t first, std::size_t last);
    // For ReadPairs: the figure's named vertices after each step, worked out before the read.
    TFigure::TNamedAfterSteps Named;
    bool ReadRuns(const TFigure& figure, std::size_t first, std::size_t last);
    // Adds the entries the last Connect gave: vertex i of the first half to Count() - 1 - i.
    void AddPartners(const TFigure& figure, const TEllipse& vertices);
    // After a Reflect of the figure of oldCount vertices that the pair table holds: whether the
    // mirror images of the vertices at each old point lie at one point, noted in MirrorPoints.
    bool MirrorImages(std::size_t oldCount);
    // Marks the new half's pairs, which are the old pairs (OldPairBits or OldPairInks) with both
    // ends mirrored: the mirror of vertex v is 2 oldCount - 1 - v, and so is the mirror of each
    // of its entries.
    void AddMirroredPairs();
    // Marks the line from vertex point `from` to `to` unless the pair table has it already; and
    // the lines to the points of a word of its row.
    void AddPair(std::uint32_t from, std::uint32_t to);
    void AddPairs(std::uint32_t from, std::size_t word, std::uint64_t bits);
    void DrawGrowingEdges(TBitmap& bitmap, const TFigure& figure, const TEllipse& vertices, const TMotion& motion);
    // Marks the lines of the entries of vertices [first, last) of a motion with growing entries,
    // up to the first entry that names no vertex; false when there is one. Parts may run at once.
    bool ReadGrowingRuns(const TFigure& figure, const TMotion& motion, std::size_t first, std::size_t last);
    // The coloured edges' counterparts of ReadPairs, ReadRuns and AddPair.
    bool ReadPairInks(const TFigure& figure, std::size_t first, std::size_t last);
    bool ReadRunInks(const TFigure& figure, std::size_t first, std::size_t last);
    void AddPairInk(std::uint32_t from, std::uint32_t to, std::uint8_t ink);
    // The colours of the edge layer's inks, and its painting in them.
    std::span<const TColor> Inks() const;
    void ResetEdgeLayer(TBitmap& bitmap);
    void DrawCircles(TCanvas& canvas);
    void DrawLabels(TCanvas& canvas, const TFigure& figure, const TEllipse& vertices, const TMotion* motion);
    void DrawEveryLabel(TCanvas& canvas, const TGlyphSet& digits, const TFigure& figure, const TEllipse& vertices,
                        const TMotion* motion);
    // The last vertex at each point with that point, in vertex order, worked out once for each
    // location of the points.
    struct TOrder {
        std::uint64_t Of = ~std::uint64_t{0}; // the location it was worked out for
        std::vector<std::pair<std::size_t, std::uint32_t>> Drawn; // (vertex, point)
    };
    const std::vector<std::pair<std::size_t, std::uint32_t>>& InOrder(TOrder& order,
                                                                      const std::vector<std::size_t>& lastAtPoint);

    TVertexLocator Locator;
    TSource Located;
    // Whether the drawing under way colours its edges.
    bool Coloured = false;
    TLineMask EdgeLayer;
    TSource Layered;
    // The edge layer as it was before its last change, for a figure that Back returns to that
    // state: it gets its layer back at once instead of reading its edges again.
    TLineMask PreviousLayer;
    TSource PreviousSource;
    // The layer is about to change: keeps a copy of it, or the layer itself when it is to be laid
    // anew, as the previous one.
    void KeepPreviousLayer(TBitmap& bitmap, bool anew);
    // Takes the previous layer back when it is the figure's now; false when it is not.
    bool RestorePreviousLayer(const TSource& now);
    bool UsesPairTable = false;
    // Whether the pair table holds every pair of the edge layer as Layered names it, in rows for
    // PairPoints points numbered as PairNumbering names, and the old table and the points'
    // mirror images after a Reflect.
    bool PairsOfLayer = false;
    std::size_t PairPoints = 0;
    std::uint64_t PairNumbering = 0; // the locator's numbering of the table's points
    std::vector<std::uint64_t> OldPairBits;
    std::vector<std::uint8_t> OldPairInks;
    std::vector<std::uint32_t> MirrorPoints;
    // One bit for each ordered pair of vertex points whose line is in the edge layer, a row of
    // whole words for each point.
    std::vector<std::uint64_t> PairBits;
    // Coloured, a byte for each ordered pair instead: the highest ink of its lines, 0 for none.
    std::vector<std::uint8_t> PairInks;
    // Scratch of the edge reading, one for each worker slot: a mark per vertex point, and the
    // points a run reaches.
    std::vector<std::vector<std::uint8_t>> SeenBySlot;
    std::vector<std::vector<std::uint32_t>> TargetsBySlot;
    // The same for the growing entries of a motion, kept apart from the settled ones'.
    std::vector<std::vector<std::uint8_t>> GrowingSeenBySlot;
    std::vector<std::vector<std::uint32_t>> GrowingTargetsBySlot;
    // The number of times the points were located, which names the location an order is for.
    std::uint64_t Locations = 0;
    TOrder CircleOrder;
    TOrder LabelOrder;
    std::vector<std::uint8_t> Digits;
    std::vector<TCanvas::TCorner> Corners; // of the circles or labels drawn, in their order
};
