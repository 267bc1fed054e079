/*
 * Checks the capture selection's geometry and the undo stack as pure functions, with no window
 * needed. Rectangles are left, top, width and height. Handles are tagged 1 to 8 clockwise from the
 * top-left corner. A drag may leave a negative size until Normalised turns it back. Clamping and
 * the toolbar spot take the screen size as arguments.
 */
#include <gtest/gtest.h>

#include <string>

#include "tools/CaptureGeometry.h"
#include "tools/TUndoStack.h"

using namespace CaptureGeometry;

// A handle's top-left corner is its outline point less 2, with midpoints by integer division: top
// middle 10 + 101/2 - 2 = 58, right 10 + 101 - 2 = 109, bottom 20 + 51 - 2 = 69.
TEST(CaptureGeometry, HandlesSitOnTheOutlineWithDivRounding) {
    const TRect r{10, 20, 101, 51};
    const auto h = Handles(r);
    const TPoint expected[8] = {{8, 18},   {58, 18}, {109, 18}, {109, 43},
                                {109, 69}, {58, 69}, {8, 69},   {8, 43}};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(h[i], expected[i]) << "tag " << i + 1;
    EXPECT_EQ(HandleAt(r, {8, 18}), 1);
    EXPECT_EQ(HandleAt(r, {12, 22}), 1);
    // A handle covers its corner and four pixels right and down, so x 12 still hits handle 1 and x
    // 13 misses.
    EXPECT_EQ(HandleAt(r, {13, 22}), 0);
    EXPECT_EQ(HandleAt(r, {111, 71}), 5);
    EXPECT_EQ(HandleAt(r, {60, 45}), 0);
}

TEST(CaptureGeometry, EachHandleDragMovesItsEdges) {
    const TRect r{100, 100, 200, 100};
    const struct {
        int tag;
        TPoint to;  // the handle's new top-left corner
        TRect expected;
    } cases[] = {
        {1, {88, 78}, {90, 80, 210, 120}},
        {2, {198, 108}, {100, 110, 200, 90}},
        {3, {318, 78}, {100, 80, 220, 120}},
        {4, {248, 148}, {100, 100, 150, 100}},
        {5, {348, 218}, {100, 100, 250, 120}},
        {6, {198, 148}, {100, 100, 200, 50}},
        {7, {48, 248}, {50, 100, 250, 150}},
        {8, {148, 148}, {150, 100, 150, 100}},
        // Past the opposite edge: negative until normalised.
        {4, {48, 148}, {100, 100, -50, 100}},
        {2, {198, 248}, {100, 250, 200, -50}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AfterHandleDrag(r, c.tag, c.to), c.expected) << "tag " << c.tag;
    }
    // A handle that does not move changes nothing.
    for (int tag = 1; tag <= 8; ++tag)
        EXPECT_EQ(AfterHandleDrag(r, tag, Handles(r)[tag - 1]), r) << "tag " << tag;
    // Tag 4 moved 250 pixels left gives width -50 from left 100; normalising puts the left at 50
    // with width 50.
    EXPECT_EQ(Normalised(AfterHandleDrag(r, 4, {48, 148})), (TRect{50, 100, 50, 100}));
    EXPECT_EQ(Normalised({300, 200, -200, -100}), (TRect{100, 100, 200, 100}));
}

TEST(CaptureGeometry, ClampingContainmentAndTheToolbar) {
    EXPECT_EQ(Clamped({-5, 790, 100, 50}, 1280, 800), (TRect{0, 750, 100, 50}));
    // Clamping moves the rectangle back on screen without resizing it: x becomes 1280 - 100 =
    // 1180.
    EXPECT_EQ(Clamped({1250, -3, 100, 50}, 1280, 800), (TRect{1180, 0, 100, 50}));
    const TRect r{10, 10, 20, 20};
    EXPECT_TRUE(Contains(r, {10, 10}));
    EXPECT_TRUE(Contains(r, {29, 29}));
    EXPECT_FALSE(Contains(r, {30, 15}));
    EXPECT_FALSE(Contains(r, {15, 30}));
    // Below the selection when there is room, above it otherwise; never off the right edge.
    EXPECT_EQ(ToolbarAt({100, 100, 200, 100}, 300, 31, 1280, 800), (TPoint{100, 205}));
    // Below would end at 770 + 5 + 31 = 806, past 800, so the toolbar goes above: 700 - 31 - 5 =
    // 664.
    EXPECT_EQ(ToolbarAt({100, 700, 200, 70}, 300, 31, 1280, 800), (TPoint{100, 664}));
    // 1200 + 300 overruns 1280, so x becomes 1280 - 300 = 980, while y stays below at 150 + 5.
    EXPECT_EQ(ToolbarAt({1200, 100, 50, 50}, 300, 31, 1280, 800), (TPoint{980, 155}));
}

TEST(TUndoStack, TheBottomStaysAndTheDepthIsBounded) {
    TUndoStack<std::string> stack("frozen", 4);
    EXPECT_FALSE(stack.Undo());
    EXPECT_EQ(stack.Top(), "frozen");
    // With a depth of 4 the bottom entry stays and the oldest pushes above it, "a" and "b", are
    // dropped, so three undos reach "frozen".
    for (const char* entry : {"a", "b", "c", "d", "e"}) stack.Push(entry);
    EXPECT_EQ(stack.Size(), 4u);
    EXPECT_EQ(stack.Bottom(), "frozen");
    EXPECT_EQ(stack.Top(), "e");
    EXPECT_TRUE(stack.Undo());
    EXPECT_EQ(stack.Top(), "d");
    EXPECT_TRUE(stack.Undo());
    EXPECT_TRUE(stack.Undo());
    EXPECT_EQ(stack.Top(), "frozen");
    EXPECT_FALSE(stack.Undo());
    EXPECT_EQ(stack.Top(), "frozen");
}
