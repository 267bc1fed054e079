/*
 * Keeps the capture selection's rules in plain integers, with no toolkit types. Normalised turns a
 * rectangle dragged up or left into one with positive size. Handles places eight 5-pixel squares
 * on the corners and edge midpoints, and HandleAt and AfterHandleDrag turn a press and a drag on
 * one of them into a new rectangle. Clamped and ToolbarAt keep the selection and its toolbar on
 * the screen.
 */
#include "tools/CaptureGeometry.h"

#include <algorithm>
#include <cstdlib>

namespace CaptureGeometry {

TRect Normalised(TRect r) {
    if (r.width < 0) {
        r.left += r.width;
        r.width = -r.width;
    }
    if (r.height < 0) {
        r.top += r.height;
        r.height = -r.height;
    }
    return r;
}

std::array<TPoint, 8> Handles(const TRect& r) {
    // Integer division rounds toward zero, as the handles always have.
    const int midX = r.left + r.width / 2 - 2;
    // The offset of 2 centres a 5-pixel handle on its point. For r = {10, 20, 100, 50}: left 8,
    // top 18, midX 58, midY 43, right 108, bottom 68.
    const int midY = r.top + r.height / 2 - 2;
    const int left = r.left - 2;
    const int top = r.top - 2;
    const int right = r.left + r.width - 2;
    const int bottom = r.top + r.height - 2;
    return {{{left, top},
             {midX, top},
             {right, top},
             {right, midY},
             {right, bottom},
             {midX, bottom},
             {left, bottom},
             {left, midY}}};
}

int HandleAt(const TRect& selection, TPoint p) {
    const auto handles = Handles(selection);
    // Tags are tried from 1 to 8 and the first hit wins, so when squares overlap on a tiny
    // selection the lower tag takes the point.
    for (int i = 0; i < 8; ++i) {
        const TPoint h = handles[static_cast<size_t>(i)];
        // The range is half-open, so a square covers h.x to h.x + 4.
        if (p.x >= h.x && p.x < h.x + kHandleSize && p.y >= h.y && p.y < h.y + kHandleSize)
            return i + 1;
    }
    return 0;
}

TRect AfterHandleDrag(const TRect& r, int tag, TPoint h) {
    const auto handles = Handles(r);
    // The handles on the opposite edges stay put during a drag and serve as anchors for the new
    // size.
    const int rightLeft = handles[3].x;  // ShapeRight.Left
    const int bottomTop = handles[5].y;  // ShapeBottom.Top
    const int leftLeft = handles[7].x;   // ShapeLeft.Left
    const int topTop = handles[1].y;     // ShapeTop.Top
    TRect out = r;
    switch (tag) {
        case 1:
            // With r = {10, 20, 100, 50}, rightLeft is 108 and bottomTop is 68. Dragging handle 1
            // to (28, 38) gives {30, 40, 80, 30}, and the right and bottom edges stay at 110 and
            // 70.
            out = {h.x + 2, h.y + 2, rightLeft - h.x, bottomTop - h.y};
            break;
        case 2:
            out.top = h.y + 2;
            out.height = bottomTop - h.y;
            break;
        case 3:
            out.top = h.y + 2;
            // A handle dragged past the opposite one gives a negative width or height, which
            // Normalised turns around.
            out.width = h.x - leftLeft;
            out.height = bottomTop - h.y;
            break;
        case 4:
            out.width = h.x - leftLeft;
            break;
        case 5:
            out.width = h.x - leftLeft;
            out.height = h.y - topTop;
            break;
        case 6:
            out.height = h.y - topTop;
            break;
        case 7:
            out.left = h.x + 2;
            out.width = rightLeft - h.x;
            out.height = h.y - topTop;
            break;
        case 8:
            out.left = h.x + 2;
            out.width = rightLeft - h.x;
            break;
        // Tag 0, meaning no handle, leaves the selection as it was.
        default:
            break;
    }
    return out;
}

TRect Clamped(TRect r, int screenWidth, int screenHeight) {
    // The inner min pulls the far edge back onto the screen. The outer max pins a selection wider
    // than the screen at 0. For width 300 and left 900 on a screen 1024 wide, left becomes 724.
    r.left = std::max(0, std::min(r.left, screenWidth - r.width));
    r.top = std::max(0, std::min(r.top, screenHeight - r.height));
    return r;
}

bool Contains(const TRect& r, TPoint p) {
    return p.x >= r.left && p.x < r.left + r.width && p.y >= r.top && p.y < r.top + r.height;
}

TPoint ToolbarAt(const TRect& r, int toolbarWidth, int toolbarHeight, int screenWidth,
                 int screenHeight) {
    // The toolbar goes 5 pixels below the selection, or 5 pixels above it when its bottom would
    // pass the screen's height.
    const int top = r.top + r.height + toolbarHeight > screenHeight ? r.top - toolbarHeight - 5
                                                                    : r.top + r.height + 5;
    // The left edge follows the selection but is pulled in so that the toolbar's right edge stays
    // on the screen.
    return {std::min(r.left, screenWidth - toolbarWidth), top};
}

}  // namespace CaptureGeometry
