#pragma once

#include <array>

// The rules of the screen-capture selection in plain numbers: its eight handles, which one a
// point hits, what dragging one does, moving and clamping, and where the toolbar goes.
namespace CaptureGeometry {

struct TPoint {
    int x = 0;
    int y = 0;
    bool operator==(const TPoint& o) const { return x == o.x && y == o.y; }
};

struct TRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const TRect& o) const {
        return left == o.left && top == o.top && width == o.width && height == o.height;
    }
};

constexpr int kHandleSize = 5;

// A rectangle dragged out in any direction, with positive width and height.
TRect Normalised(TRect rect);
// The top-left corners of the handles, by tag 1 (left-top) to 8 (left), clockwise.
std::array<TPoint, 8> Handles(const TRect& selection);
// The tag of the handle whose 5 × 5 square holds the point, or 0.
int HandleAt(const TRect& selection, TPoint point);
// The selection after handle tag was dragged so that its top-left corner is at handle.
TRect AfterHandleDrag(const TRect& selection, int tag, TPoint handle);
// Kept on a screen of this size.
TRect Clamped(TRect selection, int screenWidth, int screenHeight);
// Whether an image point lies in the selection (left and top edges in, right and bottom out).
bool Contains(const TRect& selection, TPoint point);
// The toolbar's top-left corner: below the selection, else above it when there is no room.
TPoint ToolbarAt(const TRect& selection, int toolbarWidth, int toolbarHeight, int screenWidth,
                 int screenHeight);

}  // namespace CaptureGeometry
