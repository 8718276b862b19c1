#include "TAlign.h"

#include <array>
#include <cstddef>

namespace {

// What is left of a parent's area for its aligned children.
struct TFreeRect {
    int Left;
    int Top;
    int Right;
    int Bottom;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
};

// Places one aligned control in the free rectangle and takes its space from it.
TBounds Place(TAlign align, const TBounds& current, TFreeRect& free)
{
    TBounds next = current;
    switch (align) {
    case TAlign::alTop:
    case TAlign::alBottom:
        next.Left = free.Left;
        next.Width = free.Width() < 0 ? current.Width : free.Width();
        if (align == TAlign::alTop) {
            next.Top = free.Top;
            free.Top += current.Height;
        } else {
            next.Top = free.Bottom - current.Height;
            free.Bottom -= current.Height;
        }
        break;
    case TAlign::alLeft:
    case TAlign::alRight:
        next.Top = free.Top;
        next.Height = free.Height() < 0 ? current.Height : free.Height();
        if (align == TAlign::alLeft) {
            next.Left = free.Left;
            free.Left += current.Width;
        } else {
            next.Left = free.Right - current.Width;
            free.Right -= current.Width;
        }
        break;
    case TAlign::alClient:
        // An empty rectangle leaves the control where it was.
        if (free.Width() > 0 && free.Height() > 0)
            next = {free.Left, free.Top, free.Width(), free.Height()};
        break;
    case TAlign::alNone:
        break;
    }
    return next;
}

constexpr std::array AlignOrder = {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient};

void AlignChildren(std::span<const TAlignItem> items, int parent, TFreeRect free, std::vector<TBounds>& bounds)
{
    for (TAlign align : AlignOrder)
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].Parent == parent && items[i].Align == align)
                bounds[i] = Place(align, bounds[i], free);
}

} // namespace

std::vector<TBounds> AlignControls(std::span<const TAlignItem> items, int clientWidth, int clientHeight)
{
    std::vector<TBounds> bounds;
    bounds.reserve(items.size());
    for (const TAlignItem& item : items)
        bounds.push_back(item.Bounds);

    AlignChildren(items, TAlignItem::NoParent, {0, 0, clientWidth, clientHeight}, bounds);
    // Parents come first, so each control's own bounds are final before its children are placed.
    for (std::size_t i = 0; i < items.size(); ++i) {
        const int inset = items[i].Inset;
        const TFreeRect area{inset, inset, bounds[i].Width - inset, bounds[i].Height - inset};
        AlignChildren(items, static_cast<int>(i), area, bounds);
    }
    return bounds;
}
