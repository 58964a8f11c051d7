// Polygon objects: the vertices relative to the rectangle, filled with alternate filling.
// HotSpot objects draw nothing and have no drawer.

#include "render/objects/ObjectDrawers.h"
#include "render/page/ClassicControls.h"

namespace qlx {

void DrawPolygonObject(SDrawContext& ctx, CPageObject& o)
{
    if (o.vertices.empty())
        return;
    CDrawDevice& dc = ctx.dc;
    const SRect r = DrawRect(o);
    std::vector<SPoint> points;
    points.reserve(o.vertices.size());
    for (const CPoint& v : o.vertices)
        points.push_back({AddSaturated(v.x, r.left), AddSaturated(v.y, r.top)});
    dc.SaveState();
    dc.SetBrush(o.colour1);
    dc.SetPen(o.styleValue == 3 ? o.colour1 : (o.styleValue == 1 || o.styleValue == 2) ? bevel::kWhite : o.colour2);
    dc.Polygon(points);
    dc.RestoreState();
}

} // namespace qlx
