/*
 * Draws single shapes into a small image and compares chosen pixels with the colours expected for
 * each border style. Shape builds the object, DrawOne renders it and Px reads a pixel back, so
 * each test is a table of styles and probe points. The probes sit on edges, just inside and just
 * outside, because the shapes differ in whether they touch their right and bottom coordinates. The
 * last test drives the compositor itself, to compare circles drawn from stored pictures with
 * circles drawn directly.
 */
#include "render/objects/ObjectDrawers.h"

#include "support/DrawingCompositor.h"
#include "support/RenderTestUtil.h"

#include <gtest/gtest.h>

namespace qlx {
namespace {

using test::DrawOne;
using test::Px;

// Colours have red in the lowest byte. The background has three different bytes and equals no
// colour used for a shape, so an untouched pixel cannot pass for a drawn one.
constexpr TColor kBack = 0x123456, kRed = 0x0000FF, kWhite = 0xFFFFFF;
constexpr TColor kLight = 0xE0E0E0, kGrey = 0x808080, kDark = 0x404040;

// c1 is the fill and c2 the border colour. A style of 0 gives a plain line in c2, and 3 gives no
// border of its own.
CPageObject Shape(int kind, SRect r, int style, TColor c1 = kRed, TColor c2 = 0)
{
    CPageObject o;
    o.kind = kind;
    o.rect = r;
    o.styleValue = style;
    o.colour1 = c1;
    o.colour2 = c2;
    return o;
}

// With right = 15 and bottom = 12 the border lies on x = 15 and y = 12, the fill ends at (14, 11),
// and the background resumes at 16 and 13. A repaint that stopped at the object's rectangle would
// miss these border pixels.
TEST(Rectangle, LineBorderLiesOnePixelBeyondTheFillOnTheRightAndBelow)
{
    CPageObject o = Shape(kKindRectangle, {5, 5, 15, 12}, 0);
    const QImage image = DrawOne(o);
    EXPECT_EQ(Px(image, 5, 5), 0u);
    EXPECT_EQ(Px(image, 10, 8), kRed);
    EXPECT_EQ(Px(image, 14, 11), kRed);
    EXPECT_EQ(Px(image, 15, 8), 0u);
    EXPECT_EQ(Px(image, 10, 12), 0u);
    EXPECT_EQ(Px(image, 15, 12), 0u);
    EXPECT_EQ(Px(image, 16, 8), kBack);
    EXPECT_EQ(Px(image, 10, 13), kBack);
}

TEST(Rectangle, RaisedAndSunkenBordersUseTheirFourGreys)
{
    // Outer rectangle (5,5)-(15,15), inner (6,6)-(14,14); one pixel from each of the four parts.
    struct SCase {
        int style;
        TColor innerTopLeft, innerBottomRight, outerTopLeft, outerBottomRight;
    } cases[] = {{1, kLight, kGrey, kWhite, kDark}, {2, kDark, kLight, kGrey, kWhite}};
    for (const SCase& c : cases) {
        CPageObject o = Shape(kKindRectangle, {5, 5, 15, 15}, c.style);
        const QImage image = DrawOne(o);
        EXPECT_EQ(Px(image, 6, 10), c.innerTopLeft) << c.style;
        EXPECT_EQ(Px(image, 10, 6), c.innerTopLeft) << c.style;
        EXPECT_EQ(Px(image, 14, 10), c.innerBottomRight) << c.style;
        EXPECT_EQ(Px(image, 10, 14), c.innerBottomRight) << c.style;
        EXPECT_EQ(Px(image, 5, 10), c.outerTopLeft) << c.style;
        EXPECT_EQ(Px(image, 10, 5), c.outerTopLeft) << c.style;
        EXPECT_EQ(Px(image, 15, 10), c.outerBottomRight) << c.style;
        EXPECT_EQ(Px(image, 10, 15), c.outerBottomRight) << c.style;
        EXPECT_EQ(Px(image, 10, 10), kRed) << c.style;
        EXPECT_EQ(Px(image, 5, 15), kBack) << c.style;   // the last line stops before its end point
    }
    // Without a border the fill takes the edge pixels itself, from 5 up to 14, and x = 15 stays
    // background.
    CPageObject none = Shape(kKindRectangle, {5, 5, 15, 15}, 3);
    const QImage image = DrawOne(none);
    EXPECT_EQ(Px(image, 5, 5), kRed);
    EXPECT_EQ(Px(image, 15, 10), kBack);
}

// The rectangle (2,2)-(12,7) has (11, 6) as its last pixel. The line runs towards it but omits
// that end point, so (10, 6) is the last one set. Direction 1 takes the other diagonal, from (2,
// 6) towards (11, 2).
TEST(Line, RunsCornerToCornerWithoutItsEndPixel)
{
    struct SCase {
        int direction;
        SPoint first, last, beyond;
    } cases[] = {{0, {2, 2}, {10, 6}, {11, 6}}, {1, {2, 6}, {10, 2}, {11, 2}}};
    for (const SCase& c : cases) {
        CPageObject o = Shape(kKindLine, {2, 2, 12, 7}, 0);
        o.countValue = c.direction;
        const QImage image = DrawOne(o);
        EXPECT_EQ(Px(image, c.first.x, c.first.y), kRed) << c.direction;
        EXPECT_EQ(Px(image, c.last.x, c.last.y), kRed) << c.direction;
        EXPECT_EQ(Px(image, c.beyond.x, c.beyond.y), kBack) << c.direction;
    }
}

// Styles 1 and 2 both give a white pen, and 3 uses the fill colour so that no outline shows. The
// unlisted style 7 behaves like 0 and takes colour2.
TEST(Polygon, PenColourFollowsTheBorderStyle)
{
    struct SCase {
        int style;
        TColor pen;
    } cases[] = {{0, 0x00FF00}, {1, kWhite}, {2, kWhite}, {3, kRed}, {7, 0x00FF00}};
    for (const SCase& c : cases) {
        CPageObject o = Shape(kKindPolygon, {5, 5, 30, 30}, c.style, kRed, 0x00FF00);
        // Vertices count from the rectangle's corner: (20, 0) lands on (25, 5). The probe (22, 22)
        // is (17, 17) from that corner, beyond the slanted edge where x + y = 20.
        o.vertices = {{0, 0}, {20, 0}, {0, 20}};
        const QImage image = DrawOne(o);
        EXPECT_EQ(Px(image, 10, 5), c.pen) << c.style;   // on the top edge
        EXPECT_EQ(Px(image, 8, 8), kRed) << c.style;     // inside
        EXPECT_EQ(Px(image, 22, 22), kBack) << c.style;  // outside the triangle, inside the rectangle
    }
    // A polygon without vertices draws nothing, not even its rectangle.
    CPageObject empty = Shape(kKindPolygon, {5, 5, 30, 30}, 0);
    EXPECT_EQ(Px(DrawOne(empty), 10, 10), kBack);
}

TEST(Polygon, VerticesFollowTheDrawingOffset)
{
    CPageObject o = Shape(kKindPolygon, {5, 5, 30, 30}, 3);
    o.vertices = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // Moves the square from 5..15 to 15..25, so (20, 20) becomes filled and (8, 8), inside the
    // unmoved square, must stay background.
    o.drawOffset = {10, 10};
    const QImage image = DrawOne(o);
    EXPECT_EQ(Px(image, 20, 20), kRed);
    EXPECT_EQ(Px(image, 8, 8), kBack);
}

// Unlike the rectangle's border, the outline here stays within the coordinates: its lowest pixel
// is at y = 34 for bottom = 35.
TEST(Circle, ThreeDFormsLightTheTopAndShadeTheBottom)
{
    struct SCase {
        int style;
        TColor top, bottom;
    } cases[] = {{0, 0x00FF00, 0x00FF00}, {1, kWhite, kDark}, {2, kGrey, kWhite}, {3, kRed, kRed}};
    for (const SCase& c : cases) {
        CPageObject o = Shape(kKindCircle, {5, 5, 35, 35}, c.style, kRed, 0x00FF00);
        const QImage image = DrawOne(o);
        EXPECT_EQ(Px(image, 20, 5), c.top) << c.style;
        EXPECT_EQ(Px(image, 20, 34), c.bottom) << c.style;
        EXPECT_EQ(Px(image, 20, 20), kRed) << c.style;
        EXPECT_EQ(Px(image, 6, 6), kBack) << c.style;   // corner outside the ellipse
    }
}

// The 3-D circles of a screen are drawn from pictures of the pixels they set; a printer draws them
// directly. Through any clip (a dirty rectangle), the picture gives inside the clip exactly the
// pixels of a whole direct drawing, and nothing outside it, again when the picture is reused.
TEST(Circle, ThreeDFormsFromTheirPicturesMatchTheDirectDrawing)
{
    const SRect whole{0, 0, 200, 120};
    struct SCase {
        SRect rect, clip;
        int style;
    } cases[] = {
        {{5, 5, 35, 35}, whole, 1},           {{17, 9, 168, 112}, whole, 2},     {{101, 3, 142, 77}, {110, 20, 150, 60}, 1},
        {{-20, 60, 50, 140}, whole, 2},       {{60, 40, 61, 90}, whole, 1},      {{70, 50, 72, 51}, whole, 2},
        {{13, 76, 143, 87}, whole, 1},        // flat: the outline reaches 7 pixels past the rectangle
        {{43, 42, 104, 47}, {41, 7, 155, 82}, 1},
    };
    // Shared by all cases, so pictures stored for one circle are still present when later ones of
    // another size or style are drawn.
    CDrawingCompositor cached;
    for (const SCase& c : cases) {
        auto draw = [&](CCompositor& compositor, bool printer, const SRect& clip) {
            QImage image = test::Canvas(200, 120, kBack);
            CDrawDevice dc(image);
            dc.SetClipRect(clip);
            SDrawContext context{dc, compositor, nullptr, printer};
            CPageObject o = Shape(kKindCircle, c.rect, c.style, kRed, 0x00FF00);
            compositor.DrawObject(context, o);
            return image;
        };
        // A new compositor with the printer flag set gives the reference, drawn without a clip and
        // without pictures.
        CDrawingCompositor direct;
        const QImage expected = draw(direct, true, whole);
        // Round 0 may have to make the picture, while round 1 finds it already made. Both must
        // give the same pixels.
        for (int round = 0; round < 2; ++round) {
            const QImage image = draw(cached, false, c.clip);
            for (int y = 0; y < 120; ++y)
                for (int x = 0; x < 200; ++x) {
                    // The clip includes its left and top edges but not its right and bottom ones.
                    const bool inside = x >= c.clip.left && x < c.clip.right && y >= c.clip.top && y < c.clip.bottom;
                    ASSERT_EQ(Px(image, x, y), inside ? Px(expected, x, y) : kBack)
                        << c.rect.left << "," << c.rect.top << " at " << x << "," << y << " round " << round;
                }
        }
    }
}

} // namespace
} // namespace qlx
