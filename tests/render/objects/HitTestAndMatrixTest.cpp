/*
 * Checks how a point is matched to an object, to the topmost interactive object of a page and to a
 * matrix cell, and how matrix cells are set and drawn. Objects are filled in by hand and passed
 * straight to the functions, without a script or a host. Tests change their objects as they go, so
 * later checks depend on the earlier steps.
 */
#include "render/objects/HitTest.h"
#include "render/objects/Matrix.h"
#include "render/objects/ObjectDrawers.h"

#include "support/RenderTestUtil.h"

#include <gtest/gtest.h>

namespace qlx {
namespace {

using test::Px;
using test::Solid;

TEST(HitTest, RectangleToleranceAndPreciseForms)
{
    CPageObject triangle;
    triangle.kind = kKindPolygon;
    triangle.rect = {10, 10, 30, 30};
    // Vertices are relative to the rectangle's corner: (19, 0) lies at (29, 10) on the page. The
    // point (28, 28) is (18, 18) here, well beyond the slanted edge from (19, 0) to (0, 19).
    triangle.vertices = {{0, 0}, {19, 0}, {0, 19}};
    triangle.outline = {{0, 0}, {1, 1}};   // any outline switches the precise test on
    struct SCase {
        SPoint point;
        int tolerance;
        bool precise, hit;
    } cases[] = {
        {{12, 12}, 0, true, true},    // inside the triangle
        {{28, 28}, 0, true, false},   // inside the rectangle, outside the triangle
        {{28, 28}, 0, false, true},   // the rectangle alone decides
        {{29, 10}, 0, true, true},    // on the outline, which counts
        {{31, 20}, 0, false, false},
        {{31, 20}, 2, false, true},   // grown by the tolerance
        {{31, 12}, 2, true, false},   // but the polygon's picture is the object's size
    };
    for (const SCase& c : cases)
        EXPECT_EQ(HitTestObject(triangle, c.point, c.tolerance, c.precise), c.hit) << c.point.x << "," << c.point.y;

    CPageObject reversed;
    reversed.kind = kKindRectangle;
    reversed.rect = {30, 30, 10, 10};   // reversed edges are normalised first
    EXPECT_TRUE(HitTestObject(reversed, {20, 20}, 0, true));
    triangle.outline.clear();          // without an outline a Polygon is its rectangle
    EXPECT_TRUE(HitTestObject(triangle, {28, 28}, 0, true));
}

// Objects added later lie on top, and those that take no presses are passed over. At (5, 5) the
// text, the hidden hot spot and the group are skipped before the paragraph is found.
TEST(HitTest, ThePageFindsItsTopmostInteractiveObject)
{
    CPage page;
    CPageObject& below = test::Add(page, kKindRectangle, {0, 0, 40, 40});
    below.clickable = true;
    CPageObject& paragraph = test::Add(page, kKindParagraph, {0, 0, 20, 20});   // paragraphs always take presses
    CPageObject& group = test::Add(page, kKindGroup, {0, 0, 40, 40});
    group.clickable = true;                                                      // groups never do
    CPageObject& hidden = test::Add(page, kKindHotSpot, {0, 0, 40, 40});
    hidden.clickable = true;
    hidden.hidden = true;
    CPageObject& text = test::Add(page, kKindText, {0, 0, 40, 40});             // not clickable
    CPageObject& pan = test::Add(page, kKindBitmap, {30, 30, 40, 40});
    pan.fitToFrame = false;                                                      // a picture that can be dragged
    (void)text;
    EXPECT_EQ(HitTestPage(page, {5, 5}), &paragraph);
    EXPECT_EQ(HitTestPage(page, {25, 25}), &below);
    EXPECT_EQ(HitTestPage(page, {35, 35}), &pan);
    // A bitmap that is not clickable takes presses only while it is both unfitted and draggable;
    // without dragging the press falls through to the rectangle.
    pan.panByDragging = false;
    EXPECT_EQ(HitTestPage(page, {35, 35}), &below);
    EXPECT_EQ(HitTestPage(page, {50, 50}), nullptr);
}

TEST(Matrix, IndexTextCellsFromPointsAndDrawing)
{
    const struct {
        const char* argument;
        const char* column;
        const char* row;
    } splits[] = {{"Grid[1, 2]", "1", "2"}, {"Grid[ a , b ]", "a", "b"}, {"Grid[x[1], 2]", "1]", "2"},
                  {"Grid[3]", "3", ""}, {"Grid", "", ""}, {"G[f(1,2), 4]", "f(1,2)", "4"}};
    for (const auto& s : splits) {
        // Blanks around an index are trimmed, and the comma inside f(1,2) does not split it. A
        // missing index comes back as empty text.
        const SMatrixIndexText t = SplitMatrixIndex(s.argument);
        EXPECT_EQ(t.column, s.column) << s.argument;
        EXPECT_EQ(t.row, s.row) << s.argument;
    }

    CPageObject grid;
    grid.kind = kKindMatrix;
    grid.rect = {10, 10, 40, 30};
    grid.styleValue = 3;
    grid.countValue = 2;
    grid.value3 = 1;   // every cell starts as picture 1
    // Picture 1 gives the cell size, so 3 columns and 2 rows of 10 x 10 fill the rectangle
    // exactly. Cell value n draws pictures[n - 1].
    grid.pictures[0] = Solid(10, 10, 0x0000FF);
    grid.pictures[1] = Solid(10, 10, 0x00FF00);
    grid.flag2 = true;
    grid.colour2 = 0x00FF00;   // picture 2 is all key colour: nothing shows
    grid.pictures[2] = Solid(10, 10, 0xFF0000);
    const struct {
        SPoint p;
        int column, row;
    } cells[] = {{{10, 10}, 1, 1}, {{39, 29}, 3, 2}, {{40, 15}, -1, 1}, {{15, 30}, 1, -1}};
    for (const auto& c : cells) {
        // Column and row are worked out separately: x = 39 is 29 past the left edge, giving column
        // 3, while x = 40 gives -1 and leaves the row valid.
        const SMatrixCell cell = MatrixCellFromPoint(grid, c.p);
        EXPECT_EQ(cell.column, c.column) << c.p.x << "," << c.p.y;
        EXPECT_EQ(cell.row, c.row) << c.p.x << "," << c.p.y;
    }
    EXPECT_TRUE(MatrixSet(grid, 2, 1, 2));
    EXPECT_TRUE(MatrixSet(grid, 3, 2, 3));
    // A value with no picture behind it is still accepted and stored.
    EXPECT_TRUE(MatrixSet(grid, 1, 2, 9));
    // Row 0 would mean the whole column, but column 4 is outside the three there are.
    EXPECT_FALSE(MatrixSet(grid, 4, 0, 1));
    const QImage image = test::DrawOne(grid, 50, 40);
    EXPECT_EQ(Px(image, 15, 15), 0x0000FFu);
    EXPECT_EQ(Px(image, 25, 15), 0x123456u);   // keyed picture 2
    EXPECT_EQ(Px(image, 35, 25), 0xFF0000u);
    EXPECT_EQ(Px(image, 15, 25), 0x123456u);   // value 9 draws nothing
    CPageObject empty = grid;
    // Without picture 1 there is no cell size to divide by, and the answer is 0, 0 instead of the
    // -1 used for points outside.
    empty.pictures[0] = CPicture{};
    const SMatrixCell none = MatrixCellFromPoint(empty, {15, 15});
    EXPECT_EQ(none.column, 0);
    EXPECT_EQ(none.row, 0);
}

} // namespace
} // namespace qlx
