#pragma once
// The frame a window manager puts round a top-level window, asked for before the window is
// shown, so that the window can be placed by its outer size without a visible jump.

#include <chrono>
#include <optional>

class QWidget;

// Pixels the frame adds on each side of the window's client area.
struct TFrameExtents {
    int Left = 0;
    int Right = 0;
    int Top = 0;
    int Bottom = 0;
};

// The frame the window manager will give the window (which must have its native window
// already, and not be shown yet). Empty where the window system is not X11, no window manager
// offers to tell (_NET_REQUEST_FRAME_EXTENTS), or none answered within the patience given.
std::optional<TFrameExtents> RequestFrameExtents(QWidget& window, std::chrono::milliseconds patience);
