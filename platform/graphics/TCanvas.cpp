#include "TCanvas.h"

#include "Font/TFontEngine.h"
#include "LineRaster.h"
#include "platform/system/MemoryBudget.h"
#include "platform/system/TWorkers.h"
#include "TBitmap.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>
#include <numbers>
#include <vector>

namespace {

using std::int64_t;
using std::uint64_t;

// A box in 64-bit coordinates, so that differences of 32-bit coordinates cannot overflow.
struct TBox {
    int64_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    bool Empty() const { return X1 >= X2 || Y1 >= Y2; }
};

TBox Normalised(int x1, int y1, int x2, int y2)
{
    return {std::min<int64_t>(x1, x2), std::min<int64_t>(y1, y2), std::max<int64_t>(x1, x2), std::max<int64_t>(y1, y2)};
}

TBox Clipped(const TBox& box, const TBitmap& bitmap)
{
    return {std::max<int64_t>(box.X1, 0), std::max<int64_t>(box.Y1, 0), std::min<int64_t>(box.X2, bitmap.Width()),
            std::min<int64_t>(box.Y2, bitmap.Height())};
}

// Fills the part of the box inside the bitmap; true when that part is not empty.
// Pixels per part of a large fill split over the workers: a smaller fill is quicker done alone,
// and smaller parts leave parts for workers still waking up.
constexpr int64_t PixelsPerFillPart = int64_t{1} << 15;

bool FillBox(TBitmap& bitmap, const TBox& box, TColor color)
{
    const TBox clip = Clipped(box, bitmap);
    if (clip.Empty())
        return false;
    const int64_t width = clip.X2 - clip.X1;
    const auto fillRows = [&bitmap, &clip, color](std::size_t first, std::size_t last) {
        for (int64_t y = clip.Y1 + static_cast<int64_t>(first); y < clip.Y1 + static_cast<int64_t>(last); ++y) {
            TColor* row = bitmap.ScanLine(static_cast<int>(y));
            std::fill(row + clip.X1, row + clip.X2, color);
        }
    };
    const auto rows = static_cast<std::size_t>(clip.Y2 - clip.Y1);
    // Text cells and circle rows, thousands a picture, are filled here without more ado.
    if (width * static_cast<int64_t>(rows) < PixelsPerFillPart) {
        fillRows(0, rows);
        return true;
    }
    TWorkers::ParallelFor(rows, static_cast<std::size_t>(std::max<int64_t>(1, PixelsPerFillPart / width)), fillRows);
    return true;
}

// Puts the pen's pixels: the k-th pixel of a line or outline is "on" for even k and, with a dotted
// pen, a gap in the background colour for odd k. Callers must do clipping.
class TPenPlotter {
public:
    TPenPlotter(TBitmap& bitmap, const TPen& pen, TColor background)
        : Bitmap(bitmap), On(pen.Color), Off(pen.Style == TPenStyle::psDot ? background : pen.Color),
          Dotted(pen.Style == TPenStyle::psDot)
    {
    }
    bool IsDotted() const { return Dotted; }
    void Plot(int64_t x, int64_t y, int64_t k)
    {
        Bitmap.ScanLine(static_cast<int>(y))[x] = (k % 2 == 0) ? On : Off;
        Touched = true;
    }
    bool Touched = false;

private:
    TBitmap& Bitmap;
    TColor On;
    TColor Off;
    bool Dotted;
};

// An axis-parallel run of length pixels from (x, y), its first pixel being the k0-th of the outline.
void PenRun(TPenPlotter& pen, const TBitmap& bitmap, int64_t x, int64_t y, int dx, int dy, int64_t length, int64_t k0)
{
    if (length <= 0)
        return;
    const auto [xLo, xHi] = LineRaster::ClipRun(x, dx, length, bitmap.Width());
    const auto [yLo, yHi] = LineRaster::ClipRun(y, dy, length, bitmap.Height());
    for (int64_t t = std::max(xLo, yLo); t < std::min(xHi, yHi); ++t)
        pen.Plot(x + dx * t, y + dy * t, k0 + t);
}

// The pixels of an ellipse inscribed in a W x H box are those whose centres lie inside it or on
// it. In doubled coordinates about the box centre a pixel is u = 2i + 1 - W, v = 2j + 1 - H, and
// it belongs when u^2 H^2 + v^2 W^2 <= W^2 H^2. Each row is one span, mirrored about the centre.
class TEllipseRows {
public:
    TEllipseRows(int64_t width, int64_t height) : W(width), H(height) {}

    struct TSpan {
        int64_t Lo = 0, Hi = -1; // columns relative to the box, inclusive
        bool Empty() const { return Lo > Hi; }
    };

    TSpan Row(int64_t j) const
    {
        if (j < 0 || j >= H)
            return {};
        const int64_t v = 2 * j + 1 - H;
        int64_t r = MaxOffset(v);
        if ((r - (W - 1)) % 2 != 0) // u has the parity of W - 1
            --r;
        if (r < 0)
            return {};
        return {(W - 1 - r) / 2, (W - 1 + r) / 2};
    }

private:
    // The largest u >= 0 with u^2 <= W^2 (H^2 - v^2) / H^2; exact below ExactLimit.
    int64_t MaxOffset(int64_t v) const
    {
        constexpr int64_t ExactLimit = 1 << 15; // keeps W^2 (H^2 - v^2) within 64 bits
        if (W <= ExactLimit && H <= ExactLimit) {
            const uint64_t q = static_cast<uint64_t>(W * W) * static_cast<uint64_t>(H * H - v * v) / static_cast<uint64_t>(H * H);
            auto r = static_cast<uint64_t>(std::sqrt(static_cast<long double>(q)));
            while (r * r > q)
                --r;
            while ((r + 1) * (r + 1) <= q)
                ++r;
            return static_cast<int64_t>(r);
        }
        const long double ratio = static_cast<long double>(v) / static_cast<long double>(H);
        return static_cast<int64_t>(std::floor(static_cast<long double>(W) * std::sqrt(1.0L - ratio * ratio)));
    }

    int64_t W, H;
};

struct TOutlinePixel {
    int64_t X, Y;
};

// Orders outline pixels clockwise round the box centre, starting at the top row's leftmost one.
void SortClockwise(std::vector<TOutlinePixel>& pixels, const TBox& box)
{
    if (pixels.empty())
        return;
    auto angle = [&box](const TOutlinePixel& p) {
        const double u = static_cast<double>(2 * p.X + 1 - box.X1 - box.X2);
        const double v = static_cast<double>(2 * p.Y + 1 - box.Y1 - box.Y2);
        return std::atan2(u, -v);
    };
    const auto first = std::min_element(pixels.begin(), pixels.end(), [](const auto& a, const auto& b) {
        return a.Y != b.Y ? a.Y < b.Y : a.X < b.X;
    });
    const double start = angle(*first);
    auto key = [&](const TOutlinePixel& p) {
        double a = angle(p) - start;
        if (a < 0)
            a += 2 * std::numbers::pi;
        return a;
    };
    std::stable_sort(pixels.begin(), pixels.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
}

// Decodes UTF-8; a byte that starts no valid sequence stands for itself (as Latin-1).
std::u32string CodePoints(const std::string& text)
{
    std::u32string result;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int extra = lead >= 0xF0 && lead < 0xF8 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        char32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
        bool valid = true;
        for (int n = 1; valid && n <= extra; ++n) {
            if (i + n >= text.size() || (static_cast<unsigned char>(text[i + n]) & 0xC0) != 0x80)
                valid = false;
            else
                code = (code << 6) | (static_cast<unsigned char>(text[i + n]) & 0x3F);
        }
        if (extra > 0 && !valid) {
            result.push_back(lead);
            ++i;
        } else {
            result.push_back(code);
            i += 1 + extra;
        }
    }
    return result;
}

} // namespace

int TFont::CharHeight() const
{
    return static_cast<int>(std::lround(PixelsPerInch * Size / PointsPerInch));
}

int TFont::FaceHeight() const
{
    return std::max(1, CharHeight());
}

TCanvas::TCanvas(TBitmap& bitmap, const TSurfaceDefaults& defaults) : Bitmap(bitmap)
{
    Font.Color = defaults.TextColor;
    Font.PixelsPerInch = defaults.PixelsPerInch;
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    Background = Brush.Color;
    const TBox box = Normalised(x1, y1, x2, y2);
    if (box.Empty())
        return;
    bool touched = FillBox(Bitmap, {box.X1 + 1, box.Y1 + 1, box.X2 - 1, box.Y2 - 1}, Brush.Color);
    // The border is one outline, traced clockwise from the top-left corner.
    const int64_t w = box.X2 - box.X1;
    const int64_t h = box.Y2 - box.Y1;
    TPenPlotter pen(Bitmap, Pen, Background);
    PenRun(pen, Bitmap, box.X1, box.Y1, 1, 0, w, 0);
    PenRun(pen, Bitmap, box.X2 - 1, box.Y1 + 1, 0, 1, h - 1, w);
    if (h > 1)
        PenRun(pen, Bitmap, box.X2 - 2, box.Y2 - 1, -1, 0, w - 1, w + h - 1);
    if (w > 1)
        PenRun(pen, Bitmap, box.X1, box.Y2 - 2, 0, -1, h - 2, 2 * w + h - 2);
    if (touched || pen.Touched)
        Bitmap.Changed();
}

namespace {

// An ellipse's pixels for a box at a given place: the rows' filled spans and the outline, in the
// order a dotted pen counts it. Only the rows first .. end - 1 of the box and, unless the
// outline is traced whole, only the columns within 0 .. clipWidth - 1 are gathered.
struct TEllipseShape {
    struct TFill {
        int64_t Y, X1, X2; // columns X1 .. X2 - 1
    };
    std::vector<TFill> Fills;
    std::vector<TOutlinePixel> Outline;
};

TEllipseShape TraceEllipse(const TBox& box, bool dotted, bool traceWhole, int64_t jFirst, int64_t jEnd, int64_t clipWidth)
{
    const TEllipseRows rows(box.X2 - box.X1, box.Y2 - box.Y1);
    TEllipseShape shape;
    auto addOutline = [&](int64_t lo, int64_t hi, int64_t y) {
        if (!traceWhole) {
            lo = std::max<int64_t>(lo, 0);
            hi = std::min<int64_t>(hi, clipWidth - 1);
        }
        for (int64_t x = lo; x <= hi; ++x)
            shape.Outline.push_back({x, y});
    };
    for (int64_t j = jFirst; j < jEnd; ++j) {
        const auto span = rows.Row(j);
        if (span.Empty())
            continue;
        const auto up = rows.Row(j - 1);
        const auto down = rows.Row(j + 1);
        const int64_t y = box.Y1 + j;
        const int64_t innerLo = std::max({span.Lo + 1, up.Lo, down.Lo});
        const int64_t innerHi = std::min({span.Hi - 1, up.Hi, down.Hi});
        if (up.Empty() || down.Empty() || innerLo > innerHi) {
            addOutline(box.X1 + span.Lo, box.X1 + span.Hi, y);
            continue;
        }
        shape.Fills.push_back({y, box.X1 + innerLo, box.X1 + innerHi + 1});
        addOutline(box.X1 + span.Lo, box.X1 + innerLo - 1, y);
        addOutline(box.X1 + innerHi + 1, box.X1 + span.Hi, y);
    }
    if (dotted)
        SortClockwise(shape.Outline, box);
    return shape;
}

// Boxes up to this size keep their shape, worked out once for the box at the origin: a picture
// draws thousands of equal vertex circles.
constexpr int64_t MaxKeptEllipseExtent = 64;

// The shape of a small box at the origin; every pixel of it is traced, so it moves with the box.
const TEllipseShape& KeptEllipse(int64_t w, int64_t h, bool dotted)
{
    // Per thread, as the fonts are: a surface is drawn on by one thread at a time.
    thread_local std::map<std::tuple<int64_t, int64_t, bool>, TEllipseShape> kept;
    auto [found, added] = kept.try_emplace({w, h, dotted});
    if (added)
        found->second = TraceEllipse({0, 0, w, h}, dotted, true, 0, h, 0);
    return found->second;
}

} // namespace

void TCanvas::Ellipse(int x1, int y1, int x2, int y2)
{
    Background = Brush.Color;
    const TBox box = Normalised(x1, y1, x2, y2);
    if (box.Empty())
        return;
    const int64_t w = box.X2 - box.X1;
    const int64_t h = box.Y2 - box.Y1;
    TPenPlotter pen(Bitmap, Pen, Background);
    const TEllipseShape* shape = nullptr;
    int64_t dx = 0, dy = 0;
    TEllipseShape traced;
    if (w <= MaxKeptEllipseExtent && h <= MaxKeptEllipseExtent) {
        shape = &KeptEllipse(w, h, pen.IsDotted());
        dx = box.X1;
        dy = box.Y1;
    } else {
        // A dotted outline needs its pixels in order; only a box of sensible size is traced
        // whole, a huge one counts its dots from the first pixel inside the bitmap.
        constexpr int64_t MaxTracedExtent = 1 << 16;
        const bool traceWhole = pen.IsDotted() && w <= MaxTracedExtent && h <= MaxTracedExtent;
        const int64_t jFirst = traceWhole ? 0 : std::max<int64_t>(0, -box.Y1);
        const int64_t jEnd = traceWhole ? h : std::min<int64_t>(box.Y2, Bitmap.Height()) - box.Y1;
        traced = TraceEllipse(box, pen.IsDotted(), traceWhole, jFirst, jEnd, Bitmap.Width());
        shape = &traced;
    }
    bool touched = false;
    for (const auto& fill : shape->Fills)
        touched |= FillBox(Bitmap, {fill.X1 + dx, fill.Y + dy, fill.X2 + dx, fill.Y + dy + 1}, Brush.Color);
    for (std::size_t k = 0; k < shape->Outline.size(); ++k) {
        const int64_t x = shape->Outline[k].X + dx;
        const int64_t y = shape->Outline[k].Y + dy;
        if (x >= 0 && y >= 0 && x < Bitmap.Width() && y < Bitmap.Height())
            pen.Plot(x, y, static_cast<int64_t>(k));
    }
    if (touched || pen.Touched)
        Bitmap.Changed();
}

namespace {

constexpr int64_t BitsPerWord = 64;

// The picture cut into tiles, and for each tile the boxes of one size that reach it, in the
// boxes' order: each tile can be drawn apart from the others, on any worker. A tile holds a few
// text cells' heights, and its columns are whole words of a row of bits. The tables grow with
// the picture and the boxes, so their memory is asked for first; without it nothing is made.
class TTiles {
public:
    static constexpr int64_t Rows = 32;
    static constexpr int64_t Columns = 4 * BitsPerWord;

    TTiles(const TBitmap& bitmap, std::span<const TCanvas::TCorner> corners, int64_t width, int64_t height)
        : Width(bitmap.Width()), Height(bitmap.Height()), Across((Width + Columns - 1) / Columns),
          Down((Height + Rows - 1) / Rows)
    {
        // The starts, and as many places to put the next box at.
        const auto count = static_cast<std::size_t>(Across * Down);
        if (!MemoryBudget::CanHave(2 * (count + 1) * sizeof(std::size_t)))
            return;
        Starts.assign(count + 1, 0);
        // Counted first, then placed: each tile's boxes lie together, in order.
        ForEachReach(corners, width, height, [this](std::size_t, int64_t tile) { ++Starts[static_cast<std::size_t>(tile) + 1]; });
        for (std::size_t t = 1; t < Starts.size(); ++t)
            Starts[t] += Starts[t - 1];
        if (!MemoryBudget::CanHave((Starts.back() + count) * sizeof(std::size_t)))
            return;
        Boxes.resize(Starts.back());
        std::vector<std::size_t> next(Starts.begin(), Starts.end() - 1);
        ForEachReach(corners, width, height, [&](std::size_t i, int64_t tile) { Boxes[next[static_cast<std::size_t>(tile)]++] = i; });
        Ready = true;
    }
    // False when the tables' memory could not be had: the boxes are then drawn one by one.
    bool Made() const { return Ready; }
    int64_t Count() const { return Across * Down; }
    // Boxes reached, summed over the tiles: the work drawing them takes.
    std::size_t Reaches() const { return Boxes.size(); }
    int64_t Top(int64_t tile) const { return tile / Across * Rows; }
    int64_t End(int64_t tile) const { return std::min(Top(tile) + Rows, Height); }
    int64_t Left(int64_t tile) const { return tile % Across * Columns; }
    int64_t Right(int64_t tile) const { return std::min(Left(tile) + Columns, Width); }
    // The boxes that reach the tile, in order.
    std::span<const std::size_t> BoxesOf(int64_t tile) const
    {
        const auto t = static_cast<std::size_t>(tile);
        return std::span<const std::size_t>(Boxes).subspan(Starts[t], Starts[t + 1] - Starts[t]);
    }

private:
    template <typename Reach>
    void ForEachReach(std::span<const TCanvas::TCorner> corners, int64_t width, int64_t height, Reach reach) const
    {
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const int64_t x1 = std::max<int64_t>(corners[i].X, 0);
            const int64_t y1 = std::max<int64_t>(corners[i].Y, 0);
            const int64_t x2 = std::min<int64_t>(int64_t{corners[i].X} + width, Width);
            const int64_t y2 = std::min<int64_t>(int64_t{corners[i].Y} + height, Height);
            if (x1 >= x2 || y1 >= y2)
                continue;
            for (int64_t down = y1 / Rows; down <= (y2 - 1) / Rows; ++down)
                for (int64_t across = x1 / Columns; across <= (x2 - 1) / Columns; ++across)
                    reach(i, down * Across + across);
        }
    }

    int64_t Width, Height, Across, Down;
    std::vector<std::size_t> Starts; // of each tile's boxes, and the end of the last
    std::vector<std::size_t> Boxes;
    bool Ready = false;
};

// Drawing fewer boxes than this takes less time than waking the workers does.
constexpr std::size_t ReachesForWorkers = 256;

// Calls draw(tile) for every tile: on the workers, or on the calling thread when there is little to draw.
template <typename Draw>
void DrawTiles(const TTiles& tiles, const Draw& draw)
{
    const auto body = [&](std::size_t first, std::size_t last) {
        for (std::size_t tile = first; tile < last; ++tile)
            draw(static_cast<int64_t>(tile));
    };
    const auto count = static_cast<std::size_t>(tiles.Count());
    if (tiles.Reaches() < ReachesForWorkers)
        body(0, count);
    else
        TWorkers::ParallelFor(count, 1, body);
}

} // namespace

void TCanvas::EllipseAll(std::span<const TCorner> corners, int width, int height)
{
    Background = Brush.Color;
    if (corners.empty() || width <= 0 || height <= 0)
        return;
    const auto oneByOne = [&] {
        for (const TCorner& corner : corners)
            Ellipse(corner.X, corner.Y, corner.X + width, corner.Y + height);
    };
    if (width > MaxKeptEllipseExtent || height > MaxKeptEllipseExtent)
        return oneByOne();
    const TTiles tiles(Bitmap, corners, width, height);
    if (!tiles.Made())
        return oneByOne();
    TPenPlotter pen(Bitmap, Pen, Background);
    const TEllipseShape& shape = KeptEllipse(width, height, pen.IsDotted());
    const TColor paper = Brush.Color;
    std::atomic<bool> touched = false;
    const auto drawTile = [&](int64_t tile) {
        const int64_t top = tiles.Top(tile);
        const int64_t end = tiles.End(tile);
        const int64_t left = tiles.Left(tile);
        const int64_t right = tiles.Right(tile);
        TPenPlotter tilePen = pen;
        bool any = false;
        for (const std::size_t i : tiles.BoxesOf(tile)) {
            const int64_t dx = corners[i].X;
            const int64_t dy = corners[i].Y;
            for (const auto& fill : shape.Fills) {
                const int64_t y = fill.Y + dy;
                const int64_t x1 = std::max<int64_t>(fill.X1 + dx, left);
                const int64_t x2 = std::min<int64_t>(fill.X2 + dx, right);
                if (y < top || y >= end || x1 >= x2)
                    continue;
                TColor* row = Bitmap.ScanLine(static_cast<int>(y));
                std::fill(row + x1, row + x2, paper);
                any = true;
            }
            for (std::size_t k = 0; k < shape.Outline.size(); ++k) {
                const int64_t x = shape.Outline[k].X + dx;
                const int64_t y = shape.Outline[k].Y + dy;
                if (x >= left && y >= top && x < right && y < end)
                    tilePen.Plot(x, y, static_cast<int64_t>(k));
            }
        }
        if (any || tilePen.Touched)
            touched.store(true, std::memory_order_relaxed);
    };
    DrawTiles(tiles, drawTile);
    if (touched)
        Bitmap.Changed();
}

void TCanvas::Line(int x1, int y1, int x2, int y2)
{
    TColor* pixels = Bitmap.ScanLine(0);
    const TColor on = Pen.Color;
    bool touched = false;
    if (Pen.Style == TPenStyle::psDot) {
        // The k-th pixel is "on" for even k and a gap in the background colour for odd k.
        const TColor off = Background;
        touched = LineRaster::Trace(x1, y1, x2, y2, Bitmap.Width(), Bitmap.Height(),
                                    [=](std::int64_t index, std::int64_t k) { pixels[index] = k % 2 == 0 ? on : off; });
    } else {
        touched = LineRaster::Trace(x1, y1, x2, y2, Bitmap.Width(), Bitmap.Height(),
                                    [=](std::int64_t index, std::int64_t) { pixels[index] = on; });
    }
    if (touched)
        Bitmap.Changed();
}

TFontFace& TCanvas::CurrentFace()
{
    return TFontEngine::Shared().Face(Font.Name, Font.FaceHeight());
}

template <typename GlyphAt>
void TCanvas::WriteGlyphs(int x, int y, TFontFace& face, std::size_t count, GlyphAt glyph, const TGlyphSet* set,
                          std::span<const std::uint8_t> glyphNumbers)
{
    Background = Brush.Color;
    if (count == 0)
        return;
    int64_t width = 0;
    for (std::size_t i = 0; i < count; ++i)
        width += glyph(i).Advance;
    const TBox cell{x, y, x + width, int64_t{y} + face.CellHeight()};
    if (!FillBox(Bitmap, cell, Brush.Color))
        return;
    // Glyphs are drawn inside the cell only, so a text never reaches beyond what it covered.
    const TBox clip = Clipped(cell, Bitmap);
    if (set && clip.X1 == cell.X1 && clip.Y1 == cell.Y1 && clip.X2 == cell.X2 && clip.Y2 == cell.Y2) {
        // A whole cell in the bitmap: only the columns past its ends need a check.
        TColor* const cellTop = Bitmap.ScanLine(y) + x;
        const int64_t stride = Bitmap.Width();
        const TColor ink = Font.Color;
        int64_t pen = 0;
        for (const std::uint8_t number : glyphNumbers) {
            for (const TGlyphSet::TInk& dot : set->Ink[number]) {
                const int64_t column = pen + dot.Column;
                if (column >= 0 && column < width)
                    cellTop[dot.Row * stride + column] = ink;
            }
            pen += set->Glyphs[number]->Advance;
        }
        Bitmap.Changed();
        return;
    }
    const int64_t baseline = int64_t{y} + face.Ascent();
    int64_t penX = x;
    for (std::size_t i = 0; i < count; ++i) {
        const TGlyph& g = glyph(i);
        for (int gy = 0; gy < g.Height; ++gy) {
            const int64_t py = baseline - g.Top + gy;
            if (py < clip.Y1 || py >= clip.Y2)
                continue;
            TColor* row = Bitmap.ScanLine(static_cast<int>(py));
            const std::uint8_t* ink = g.Ink.data() + static_cast<std::size_t>(gy) * g.Width;
            for (int gx = 0; gx < g.Width; ++gx) {
                const int64_t px = penX + g.Left + gx;
                if (px >= clip.X1 && px < clip.X2 && ink[gx])
                    row[px] = Font.Color;
            }
        }
        penX += g.Advance;
    }
    Bitmap.Changed();
}

void TCanvas::TextOut(int x, int y, const std::string& text)
{
    if (text.empty()) {
        Background = Brush.Color;
        return;
    }
    TFontFace& face = CurrentFace();
    const std::u32string characters = CodePoints(text);
    WriteGlyphs(x, y, face, characters.size(), [&](std::size_t i) -> const TGlyph& { return face.Glyph(characters[i]); });
}

void TCanvas::TextOut(int x, int y, const TGlyphSet& set, std::span<const std::uint8_t> glyphNumbers)
{
    WriteGlyphs(x, y, *set.Face, glyphNumbers.size(),
                [&](std::size_t i) -> const TGlyph& { return *set.Glyphs[glyphNumbers[i]]; }, &set, glyphNumbers);
}

namespace {

int64_t WordsFor(int64_t bits)
{
    return (bits + BitsPerWord - 1) / BitsPerWord;
}

// The glyphs' inked pixels as rows of bits: bit j of glyph g's row r is the column From + j from
// its pen position, in the cell's row r. Span is the widest reach of any glyph's ink.
struct TInkRows {
    int64_t From = 0;
    int64_t Span = 0;
    // Every glyph's ink lies within its own advance, as a font's digits mostly do.
    bool OwnColumns = false;
    int64_t Words = 0; // per glyph row
    int64_t Height = 0;
    std::vector<uint64_t> Bits;

    TInkRows(const TGlyphSet& set, int64_t cellHeight) : Height(cellHeight)
    {
        int64_t to = 0;
        for (const auto& ink : set.Ink)
            for (const TGlyphSet::TInk& dot : ink) {
                From = std::min<int64_t>(From, dot.Column);
                to = std::max<int64_t>(to, dot.Column);
            }
        Span = to - From + 1;
        Words = WordsFor(Span);
        OwnColumns = From == 0 && std::all_of(set.Glyphs.begin(), set.Glyphs.end(),
                                              [this](const TGlyph* glyph) { return glyph->Advance >= Span; });
        Bits.assign(static_cast<std::size_t>(static_cast<int64_t>(set.Ink.size()) * Height * Words), 0);
        for (std::size_t g = 0; g < set.Ink.size(); ++g)
            for (const TGlyphSet::TInk& dot : set.Ink[g]) {
                const int64_t bit = dot.Column - From;
                Bits[static_cast<std::size_t>(Offset(g, dot.Row) + bit / BitsPerWord)] |= uint64_t{1} << (bit % BitsPerWord);
            }
    }
    int64_t Offset(std::size_t glyph, int64_t row) const { return (static_cast<int64_t>(glyph) * Height + row) * Words; }
    bool Inked(std::size_t glyph, int64_t row, int64_t column) const
    {
        const int64_t bit = column - From;
        return (Bits[static_cast<std::size_t>(Offset(glyph, row) + bit / BitsPerWord)] >> (bit % BitsPerWord)) & 1;
    }
};

// Whether the text's glyphs ink its cell's column (0 .. width - 1) in the row. Glyph g reaches
// the columns pens[g] + From .. pens[g] + From + Span - 1, and the pens never go back, so only the
// glyphs before started[column - From], the number of those that reach no further left, can.
bool TextInked(const TInkRows& ink, const int64_t* pens, const std::uint8_t* numbers, const std::uint32_t* started,
               int64_t row, int64_t column)
{
    if (ink.OwnColumns) {
        // Only the glyph whose advance holds the column can ink it.
        const std::size_t g = started[column] - 1;
        return ink.Inked(numbers[g], row, column - pens[g]);
    }
    for (int64_t g = int64_t{started[column - ink.From]} - 1; g >= 0 && pens[g] + ink.From + ink.Span > column; --g)
        if (ink.Inked(numbers[g], row, column - pens[g]))
            return true;
    return false;
}

// started[c] becomes the number of glyphs whose pen lies at or before the column c, for c from 0
// to count - 1.
void CountStarted(const int64_t* pens, std::size_t length, int64_t count, std::uint32_t* started)
{
    std::size_t g = 0;
    for (int64_t c = 0; c < count; ++c) {
        while (g < length && pens[g] <= c)
            ++g;
        started[c] = static_cast<std::uint32_t>(g);
    }
}

// The columns [left, right) that fall in a word of a row of bits.
uint64_t ColumnsInWord(int64_t left, int64_t right, int64_t word)
{
    const int64_t from = std::max(left, word * BitsPerWord) - word * BitsPerWord;
    const int64_t to = std::min(right, (word + 1) * BitsPerWord) - word * BitsPerWord;
    return (to - from == BitsPerWord ? ~uint64_t{0} : (uint64_t{1} << (to - from)) - 1) << from;
}

} // namespace

// Each pixel of a text cell ends as the last text over it left it: the cell's paper, or ink where
// that text's glyphs mark it within the cell. So each tile takes its texts from the last to the
// first and writes only the pixels no later text has covered, marking them covered as it goes: a
// pile of texts one pixel apart costs its area once, not once per text.
void TCanvas::TextOutAll(std::span<const TCorner> corners, const TGlyphSet& set, std::size_t length,
                         const TGlyphNumbersOf& numbersOf)
{
    Background = Brush.Color;
    if (corners.empty() || length == 0)
        return;
    const int64_t cellHeight = set.Face->CellHeight();
    const TInkRows inkRows(set, cellHeight);
    int64_t widest = 0;
    for (const TGlyph* glyph : set.Glyphs)
        widest = std::max<int64_t>(widest, glyph->Advance);
    // A text is no wider than this: it is put in the tiles this reaches.
    const int64_t widestText = static_cast<int64_t>(length) * widest;
    const TTiles tiles(Bitmap, corners, widestText, cellHeight);
    if (!tiles.Made()) {
        std::vector<std::uint8_t> numbers(length);
        for (std::size_t i = 0; i < corners.size(); ++i) {
            numbersOf(i, numbers.data());
            TextOut(corners[i].X, corners[i].Y, set, numbers);
        }
        return;
    }
    constexpr int64_t CoverWords = TTiles::Columns / BitsPerWord;
    // Scratch for each worker slot, taken before the parts run: glyph numbers, pen positions, the
    // glyphs started at each column and the covered pixels of a tile.
    const auto slots = static_cast<std::size_t>(TWorkers::Count());
    std::vector<std::uint8_t> numbersBySlot(slots * length);
    std::vector<int64_t> pensBySlot(slots * length);
    const auto startsPerText = static_cast<std::size_t>(widestText - inkRows.From);
    std::vector<std::uint32_t> startsBySlot(slots * startsPerText);
    std::vector<uint64_t> coverBySlot(slots * static_cast<std::size_t>(TTiles::Rows * CoverWords));
    // With glyphs of one width every text has the same pens: they are laid out once, for all.
    const bool oneWidth = std::all_of(set.Glyphs.begin(), set.Glyphs.end(),
                                      [&set](const TGlyph* glyph) { return glyph->Advance == set.Glyphs[0]->Advance; });
    std::vector<int64_t> sharedPens(oneWidth ? length : 0);
    std::vector<std::uint32_t> sharedStarts(oneWidth ? startsPerText : 0);
    if (oneWidth) {
        for (std::size_t g = 0; g < length; ++g)
            sharedPens[g] = static_cast<int64_t>(g) * widest;
        CountStarted(sharedPens.data(), length, static_cast<int64_t>(startsPerText), sharedStarts.data());
    }
    const TColor paper = Brush.Color;
    const TColor ink = Font.Color;
    std::atomic<bool> touched = false;
    const auto writeTile = [&](int64_t tile) {
        const auto slot = static_cast<std::size_t>(TWorkers::Slot());
        std::uint8_t* numbers = numbersBySlot.data() + slot * length;
        int64_t* pens = oneWidth ? sharedPens.data() : pensBySlot.data() + slot * length;
        std::uint32_t* started = oneWidth ? sharedStarts.data() : startsBySlot.data() + slot * startsPerText;
        uint64_t* cover = coverBySlot.data() + slot * static_cast<std::size_t>(TTiles::Rows * CoverWords);
        const int64_t tileTop = tiles.Top(tile);
        const int64_t tileLeft = tiles.Left(tile);
        std::fill_n(cover, TTiles::Rows * CoverWords, 0);
        bool any = false;
        const std::span<const std::size_t> texts = tiles.BoxesOf(tile);
        for (auto text = texts.rbegin(); text != texts.rend(); ++text) {
            const int64_t x = corners[*text].X;
            const int64_t y = corners[*text].Y;
            numbersOf(*text, numbers);
            int64_t width = widestText;
            if (!oneWidth) {
                width = 0;
                for (std::size_t g = 0; g < length; ++g) {
                    pens[g] = width;
                    width += set.Glyphs[numbers[g]]->Advance;
                }
            }
            // Columns and rows relative to the tile's top left corner.
            const int64_t left = std::max(x, tileLeft) - tileLeft;
            const int64_t right = std::min(x + width, tiles.Right(tile)) - tileLeft;
            const int64_t top = std::max(y, tileTop) - tileTop;
            const int64_t end = std::min(y + cellHeight, tiles.End(tile)) - tileTop;
            if (left >= right)
                continue;
            any = true;
            if (!oneWidth)
                CountStarted(pens, length, width - inkRows.From, started);
            for (int64_t row = top; row < end; ++row) {
                uint64_t* covered = cover + row * CoverWords;
                TColor* line = Bitmap.ScanLine(static_cast<int>(tileTop + row)) + tileLeft;
                for (int64_t word = left / BitsPerWord; word * BitsPerWord < right; ++word) {
                    const uint64_t columns = ColumnsInWord(left, right, word);
                    for (uint64_t fresh = columns & ~covered[word]; fresh != 0; fresh &= fresh - 1) {
                        const int64_t column = word * BitsPerWord + __builtin_ctzll(fresh);
                        // Glyphs are clipped to their cell, as TextOut clips them.
                        const bool inked = TextInked(inkRows, pens, numbers, started, tileTop + row - y, tileLeft + column - x);
                        line[column] = inked ? ink : paper;
                    }
                    covered[word] |= columns;
                }
            }
        }
        if (any)
            touched.store(true, std::memory_order_relaxed);
    };
    DrawTiles(tiles, writeTile);
    if (touched)
        Bitmap.Changed();
}

TGlyphSet TCanvas::GlyphSet(std::u32string_view characters)
{
    TGlyphSet set{&CurrentFace(), {}, {}};
    const int ascent = set.Face->Ascent();
    for (const char32_t c : characters) {
        const TGlyph& glyph = set.Face->Glyph(c);
        set.Glyphs.push_back(&glyph);
        std::vector<TGlyphSet::TInk>& ink = set.Ink.emplace_back();
        for (int gy = 0; gy < glyph.Height; ++gy) {
            const int row = ascent - glyph.Top + gy;
            if (row < 0 || row >= set.Face->CellHeight())
                continue;
            for (int gx = 0; gx < glyph.Width; ++gx)
                if (glyph.Ink[static_cast<std::size_t>(gy) * glyph.Width + gx])
                    ink.push_back({glyph.Left + gx, row});
        }
    }
    return set;
}

int TCanvas::TextWidth(const std::string& text)
{
    if (text.empty())
        return 0;
    TFontFace& face = CurrentFace();
    int64_t width = 0;
    for (char32_t c : CodePoints(text))
        width += face.Glyph(c).Advance;
    return static_cast<int>(width);
}

int TCanvas::TextHeight(const std::string&)
{
    return CurrentFace().CellHeight();
}
