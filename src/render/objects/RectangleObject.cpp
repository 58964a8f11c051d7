// Rectangle objects: filled, with a plain frame or a raised or sunken 3-D border.

#include "render/objects/ObjectDrawers.h"
#include "render/page/ClassicControls.h"

namespace qlx {

void DrawRectangleObject(SDrawContext& ctx, CPageObject& o)
{
    CDrawDevice& dc = ctx.dc;
    const SRect r = DrawRect(o);
    dc.SaveState();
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

} // namespace qlx
