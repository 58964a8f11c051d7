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
    if (o.countValue == 1)
        dc.Line({r.left, r.bottom - 1}, {r.right - 1, r.top});
    else
        dc.Line({r.left, r.top}, {r.right - 1, r.bottom - 1});
    dc.RestoreState();
}

} // namespace qlx
