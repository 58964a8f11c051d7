// Line objects: one diagonal of the rectangle, rising when the count value is 1.

#include "render/objects/ObjectDrawers.h"
#include "render/page/ClassicControls.h"

namespace qlx {

void DrawLineObject(SDrawContext& ctx, CPageObject& o)
{
    CDrawDevice& dc = ctx.dc;
    const SRect r = DrawRect(o);
    dc.SaveState();
    dc.SetPen(o.colour1);
    const int right = SubSaturated(r.right, 1), bottom = SubSaturated(r.bottom, 1);
    if (o.countValue == 1)
        dc.Line({r.left, bottom}, {right, r.top});
    else
        dc.Line({r.left, r.top}, {right, bottom});
    dc.RestoreState();
}

} // namespace qlx
