// Rectangle, Circle, Line and Polygon objects. HotSpot objects draw nothing and have no drawer.

#include "render/ObjectDrawers.h"

namespace qlx {

namespace {

constexpr TColor kWhite = 0xFFFFFF;
constexpr TColor kLightGrey = 0xE0E0E0;
constexpr TColor kGrey = 0x808080;
constexpr TColor kDarkGrey = 0x404040;

// The four parts of a 3-D border in drawing order: inner top-left, inner bottom-right, outer
// top-left, outer bottom-right.
struct SBevel {
    TColor innerTopLeft, innerBottomRight, outerTopLeft, outerBottomRight;
};
// The sunken set is not the raised one with its corners swapped: its darkest grey lies on the
// inner top-left line, while the raised set has it on the outer bottom-right.
constexpr SBevel kRaised{kLightGrey, kGrey, kWhite, kDarkGrey};
constexpr SBevel kSunken{kDarkGrey, kLightGrey, kGrey, kWhite};

// One pass of the 3-D circle: five outline ellipses with the outer pen, then the filled inner one.
void DrawCircleBevelPass(CDrawDevice& dc, const SRect& r, TColor outer, TColor inner, TColor fill)
{
    dc.SetPen(outer);
    // With no brush the five ellipses leave the interior alone; four of them pull in one side by a
    // pixel, which thickens the ring before the filled ellipse covers its middle.
    dc.SetNullBrush();
    dc.Ellipse(r);
    dc.Ellipse({r.left + 1, r.top, r.right, r.bottom});
    dc.Ellipse({r.left, r.top + 1, r.right, r.bottom});
    dc.Ellipse({r.left, r.top, r.right - 1, r.bottom});
    dc.Ellipse({r.left, r.top, r.right, r.bottom - 1});
    dc.SetPen(inner);
    dc.SetBrush(fill);
    dc.Ellipse(r.Inflated(-1, -1));
}

} // namespace

// Draws one unbroken path from a single MoveTo: after a change of pen the next LineTo goes on from
// where the last one ended, so the parts cannot be reordered on their own. For o = (0, 0, 10, 10)
// the inner lines run (1, 9), (1, 1), (9, 1), (9, 9), (0, 9) and the outer ones go on through (0,
// 0), (10, 0), (10, 10), (0, 10).
void DrawBevel(CDrawDevice& dc, const SRect& o, bool raised)
{
    const SBevel& bevel = raised ? kRaised : kSunken;
    const SRect i = o.Inflated(-1, -1);
    dc.SetPen(bevel.innerTopLeft);
    dc.MoveTo({i.left, i.bottom});
    dc.LineTo({i.left, i.top});
    dc.LineTo({i.right, i.top});
    dc.SetPen(bevel.innerBottomRight);
    dc.LineTo({i.right, i.bottom});
    dc.LineTo({o.left, i.bottom});
    dc.SetPen(bevel.outerTopLeft);
    dc.LineTo({o.left, o.top});
    dc.LineTo({o.right, o.top});
    dc.SetPen(bevel.outerBottomRight);
    dc.LineTo({o.right, o.bottom});
    dc.LineTo({o.left, o.bottom});
}

void DrawRectangleObject(SDrawContext& ctx, CPageObject& o)
{
    CDrawDevice& dc = ctx.dc;
    const SRect r = DrawRect(o);
    dc.SaveState();
    // The fill comes first so that the border lies on top of it; a style other than 0 to 2 leaves
    // the plain fill.
    dc.FillRect(r, o.colour1);
    switch (o.styleValue) {
    case 0:
        dc.SetPen(o.colour2);
        dc.Polyline({{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}, {r.left, r.top}});
        break;
    case 1: DrawBevel(dc, r, true); break;
    case 2: DrawBevel(dc, r, false); break;
    default: break;
    }
    dc.RestoreState();
}

void DrawCircleObject(SDrawContext& ctx, CPageObject& o)
{
    CDrawDevice& dc = ctx.dc;
    const SRect r = DrawRect(o);
    dc.SaveState();
    if (o.styleValue == 1 || o.styleValue == 2) {
        const bool raised = o.styleValue == 1;
        // Takes its target as a parameter because it runs either on dc itself or on the device
        // DrawCachedShape hands it. It depends on r, the style and colour1, the same values passed
        // to DrawCachedShape; a new input to the drawing has to be passed there too.
        auto draw = [&](CDrawDevice& target) {
            DrawCircleBevelPass(target, r, raised ? kWhite : kGrey, raised ? kLightGrey : kDarkGrey, o.colour1);
            // The shadow half: the same drawing again, seen only below the rising diagonal.
            target.IntersectClipRegion(
                CRegion::FromPolygon({{r.left, r.bottom}, {r.right, r.bottom}, {r.right, r.top}}));
            DrawCircleBevelPass(target, r, raised ? kDarkGrey : kWhite, raised ? kGrey : kLightGrey, o.colour1);
        };
        if (ctx.printer)
            draw(dc);
        else
            ctx.compositor.DrawCachedShape(dc, {r, o.styleValue, o.colour1, {}}, draw);
    } else {
        // Outside style 0 the pen takes the fill colour, so no separate outline shows.
        dc.SetPen(o.styleValue == 0 ? o.colour2 : o.colour1);
        dc.SetBrush(o.colour1);
        dc.Ellipse(r);
    }
    // Also lifts the triangular clip that draw leaves on dc when printing.
    dc.RestoreState();
}

void DrawLineObject(SDrawContext& ctx, CPageObject& o)
{
    CDrawDevice& dc = ctx.dc;
    const SRect r = DrawRect(o);
    dc.SaveState();
    dc.SetPen(o.colour1);
    // The value 1 picks the rising diagonal. The far ends stop one short of right and bottom: a 10
    // by 10 box at the origin gives (0, 9) to (9, 0).
    if (o.countValue == 1)
        dc.Line({r.left, r.bottom - 1}, {r.right - 1, r.top});
    else
        dc.Line({r.left, r.top}, {r.right - 1, r.bottom - 1});
    dc.RestoreState();
}

void DrawPolygonObject(SDrawContext& ctx, CPageObject& o)
{
    if (o.vertices.empty())
        return;
    CDrawDevice& dc = ctx.dc;
    const SRect r = DrawRect(o);
    std::vector<SPoint> points;
    points.reserve(o.vertices.size());
    // Vertices are stored relative to the object's top-left corner, so moving the object leaves
    // them unchanged.
    for (const CPoint& v : o.vertices)
        points.push_back({v.x + r.left, v.y + r.top});
    dc.SaveState();
    dc.SetBrush(o.colour1);
    dc.SetPen(o.styleValue == 3 ? o.colour1 : (o.styleValue == 1 || o.styleValue == 2) ? kWhite : o.colour2);
    dc.Polygon(points);
    dc.RestoreState();
}

} // namespace qlx
