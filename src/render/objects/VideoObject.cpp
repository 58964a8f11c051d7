// The still picture of Video objects, shown where no video window plays.

#include "render/objects/BitmapObject.h"
#include "render/objects/ObjectDrawers.h"

namespace qlx {

void DrawVideoStill(SDrawContext& ctx, CPageObject& o)
{
    // The still picture shows only while no video window covers it.
    if (o.childWindow && o.childWindow->IsVisible())
        return;
    if (o.needsDisplayRebuild || o.needsPictureRefit) {
        o.needsDisplayRebuild = o.needsPictureRefit = false;
        RefitPicture(o);
    }
    DrawPicturePlacement(ctx.dc, o, DrawRect(o));
}

} // namespace qlx
