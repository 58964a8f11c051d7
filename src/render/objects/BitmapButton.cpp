// BitmapButton objects in their three modes: alpha (four quadrants mixed over the page), 3-D frame
// around the normal picture, and plain (one picture per mouse state).

#include "render/objects/BitmapButton.h"

#include "model/KindValues.h"
#include "render/objects/ObjectDrawers.h"
#include "render/page/ClassicControls.h"
#include "render/pixels/DIBSection.h"
#include "render/pixels/PictureOps.h"

namespace qlx {

namespace {

// Space between the frame's outer edge and the picture on each side: a 40 x 20 picture gets a 44 x
// 24 frame.
constexpr int kEdgeX = 2;
constexpr int kEdgeY = 2;

void DrawStatePicture(CDrawDevice& dc, const CPicture& p, SPoint at, bool keyed, TColor key)
{
    // A missing picture draws nothing, so the page stays visible there; no other picture takes its
    // place.
    if (!PicturePresent(p))
        return;
    const SBitmapView view = SBitmapView::Rgb(p.rgb.data(), p.width, p.height);
    if (keyed)
        dc.BlitKeyed(at.x, at.y, view, key);
    else
        dc.Blit(at.x, at.y, view);
}

} // namespace

void DrawBitmapButton(SDrawContext& ctx, CPageObject& o)
{
    CDrawDevice& dc = ctx.dc;
    const SRect r = DrawRect(o);
    const int state = o.mouseState;
    const CPicture& normal = o.pictures[0];
    if (ButtonUsesAlphaMode(o)) {
        if (!PicturePresent(normal))
            return;
        // The picture holds four quadrants, and the button covers the size of one: an 80 x 60
        // picture takes 40 x 30 on the page. The whole picture is passed on, since the mixing
        // needs the other quadrants too.
        if (dc.RectVisible(SRect::FromSize(r.left, r.top, normal.width / 2, normal.height / 2)))
            CDIBSection::CompositeStateImage(dc, r.left, r.top, normal.rgb.data(), normal.width, normal.height, state);
        return;
    }
    if (ButtonHas3DFrame(o)) {
        if (!PicturePresent(normal))
            return;
        // The frame is sized by the picture, not by the object's rectangle, which gives only the
        // top left corner.
        const SRect frame = SRect::FromSize(r.left, r.top, normal.width + 2 * kEdgeX, normal.height + 2 * kEdgeY);
        DrawPushButtonFrame(dc, frame, state == 2 ? kLookPushed : kLookRaised);
        // In state 2 the picture moves one pixel right and down, along with the pushed look of the
        // frame.
        const int shift = state == 2 ? 1 : 0;
        DrawStatePicture(dc, normal, {frame.left + kEdgeX + shift, frame.top + kEdgeY + shift}, o.flag1, o.colour1);
        // Drawn after the picture, because at 3 pixels inside the frame the rectangle lies on the
        // picture's outer pixels.
        if (state == 1 || state == 2)
            dc.DrawFocusRect(frame.Inflated(-3, -3));
        return;
    }
    // Each picture has its own key flag and key colour, and those of states 1 and 2 also their own
    // offset. Any other state, 3 included, shows the normal picture.
    switch (state) {
    case 1:
        DrawStatePicture(dc, o.pictures[1], {r.left + o.picture2Offset.x, r.top + o.picture2Offset.y}, o.flag2, o.colour2);
        break;
    case 2:
        DrawStatePicture(dc, o.pictures[2], {r.left + o.picture3Offset.x, r.top + o.picture3Offset.y}, o.flag3, o.colour3);
        break;
    default:
        DrawStatePicture(dc, normal, {r.left, r.top}, o.flag1, o.colour1);
        break;
    }
}

bool BitmapButtonAlphaHit(const CPageObject& o, SPoint p)
{
    const CPicture& pic = o.pictures[0];
    if (!PicturePresent(pic))
        return false;
    const SRect r = o.rect.Normalized();
    // Half the width and height are added to reach the lower right quadrant, which holds the
    // masks. In an 80 x 60 picture, a point 5 right of and 7 below the corner reads column 45, row
    // 37.
    const int column = p.x - r.left + pic.width / 2;
    const int row = p.y - r.top + pic.height / 2;
    if (column < 0 || row < 0 || column >= pic.width || row >= pic.height)
        return false;
    int state = o.mouseState;
    if (state < 0 || state > 3)
        state = 0;
    // The masks are read as one colour value: state 3 finds its fourth byte, which is always 0.
    if (state == 3)
        return false;
    // One mask pixel serves three states: byte 0 is for state 0, byte 1 for state 1 and byte 2 for
    // state 2. A value of 10 misses, 11 hits.
    return pic.rgb[(size_t(row) * size_t(pic.width) + size_t(column)) * 3 + size_t(state)] > 10;
}

} // namespace qlx
