#pragma once
// Alignment of controls inside their parents, as one pure function of the controls and the
// window's client size. Aligned controls take their space from what is left of the parent's
// rectangle in the order alTop, alBottom, alLeft, alRight, alClient; alNone controls stay put.

#include <span>
#include <vector>

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// A control's bounds in its parent's client coordinates.
struct TBounds {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;

    friend bool operator==(const TBounds&, const TBounds&) = default;
};

struct TAlignItem {
    // Index of the parent in the list, or NoParent for the window. Parents precede their children.
    static constexpr int NoParent = -1;
    int Parent = NoParent;
    TAlign Align = TAlign::alNone;
    // Pixels taken from every side of this control's area before its own children are aligned.
    int Inset = 0;
    TBounds Bounds;
};

// The bounds of every item after aligning to a client area of clientWidth x clientHeight.
// An alClient control whose rectangle is empty keeps its previous bounds; a negative width of an
// alTop/alBottom control (a negative height of an alLeft/alRight control) becomes its current one.
std::vector<TBounds> AlignControls(std::span<const TAlignItem> items, int clientWidth, int clientHeight);
