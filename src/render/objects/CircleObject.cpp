// Circle objects: filled ellipses, plain or with a raised or sunken 3-D rim.

#include "platform/Clipping.h"
#include "render/objects/ObjectDrawers.h"
#include "render/page/ClassicControls.h"

namespace qlx {

namespace {

// One pass of the 3-D circle: five outline ellipses with the outer pen, then the filled inner one.
void DrawCircleBevelPass(CDrawDevice& dc, const SRect& r, TColor outer, TColor inner, TColor fill)
{
    dc.SetPen(outer);
    dc.SetNullBrush();
    dc.Ellipse(r);
    dc.Ellipse({AddSaturated(r.left, 1), r.top, r.right, r.bottom});
    dc.Ellipse({r.left, AddSaturated(r.top, 1), r.right, r.bottom});
    dc.Ellipse({r.left, r.top, SubSaturated(r.right, 1), r.bottom});
    dc.Ellipse({r.left, r.top, r.right, SubSaturated(r.bottom, 1)});
    dc.SetPen(inner);
    dc.SetBrush(fill);
    dc.Ellipse(r.Inflated(-1, -1));
}

} // namespace

void DrawCircleObject(SDrawContext& ctx, CPageObject& o)
{
    CDrawDevice& dc = ctx.dc;
    const SRect r = DrawRect(o);
    dc.SaveState();
    if (o.styleValue == 1 || o.styleValue == 2) {
        const bool raised = o.styleValue == 1;
        auto draw = [&](CDrawDevice& target) {
            DrawCircleBevelPass(target, r, raised ? bevel::kWhite : bevel::kGrey, raised ? bevel::kLightGrey : bevel::kDarkGrey, o.colour1);
            // The shadow half: the same drawing again, seen only below the rising diagonal (cut to
            // the device first: the rectangle may span the whole coordinate range).
            const std::vector<SPoint> below{{r.left, r.bottom}, {r.right, r.bottom}, {r.right, r.top}};
            target.IntersectClipRegion(CRegion::FromPolygon(PolygonWithin(below, target.ClipBox().Inflated(1, 1))));
            DrawCircleBevelPass(target, r, raised ? bevel::kDarkGrey : bevel::kWhite, raised ? bevel::kGrey : bevel::kLightGrey, o.colour1);
        };
        if (ctx.printer)
            draw(dc);
        else
            ctx.compositor.DrawCachedShape(dc, {r, o.styleValue, o.colour1, {}}, draw);
    } else {
        dc.SetPen(o.styleValue == 0 ? o.colour2 : o.colour1);
        dc.SetBrush(o.colour1);
        dc.Ellipse(r);
    }
    dc.RestoreState();
}

} // namespace qlx
