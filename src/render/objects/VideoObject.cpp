// Video objects: the still picture where no video window shows, and the picture of the playing
// clip where its window shows.

#include "render/objects/BitmapObject.h"
#include "render/objects/ObjectDrawers.h"

namespace qlx {

namespace {

// The window's picture stretched over the window, inside the window's shape; black until the clip
// has a picture. Objects above the window are drawn after it, so they stay in front.
void DrawVideoSurface(CDrawDevice& dc, IVideoSurfaceWindow& surface)
{
    const SRect rect = surface.Rect();
    if (rect.IsEmpty())
        return;
    dc.SaveState();
    if (std::optional<CRegion> region = surface.ShapeRegion()) {
        dc.IntersectClipRegion(region->Translated(rect.left, rect.top));
    }
    dc.IntersectClipRect(rect);
    const QImage* frame = surface.CurrentFrame();
    if (frame && !frame->isNull())
        dc.StretchBlit(rect, SBitmapView::FromImage(*frame));
    else
        dc.FillRect(rect, 0);
    dc.RestoreState();
}

} // namespace

void DrawVideoStill(SDrawContext& ctx, CPageObject& o)
{
    // The still picture shows only while no video window covers it.
    if (o.childWindow && o.childWindow->IsVisible()) {
        if (auto* surface = dynamic_cast<IVideoSurfaceWindow*>(o.childWindow.get()))
            DrawVideoSurface(ctx.dc, *surface);
        return;
    }
    if (o.needsDisplayRebuild || o.needsPictureRefit) {
        o.needsDisplayRebuild = o.needsPictureRefit = false;
        RefitPicture(o);
    }
    DrawPicturePlacement(ctx.dc, o, DrawRect(o));
}

} // namespace qlx
