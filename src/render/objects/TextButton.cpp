// TextButton objects: a flat style that only fills while the pointer is over it, and the classic
// 3-D push button.

#include "render/objects/ObjectDrawers.h"
#include "render/page/ClassicControls.h"

namespace qlx {

namespace {

// The font buttons use unless they have one of their own (style value non-zero).
SLogFont ButtonFont()
{
    SLogFont f;
    f.height = 10;
    f.weight = 400;
    f.pitchAndFamily = 32;
    f.faceName = "MS Sans Serif";
    return f;
}

// The system edge sizes of the classic desktop.
constexpr int kEdgeX = 2;
constexpr int kEdgeY = 2;

} // namespace

void DrawTextButton(SDrawContext& ctx, CPageObject& o)
{
    CDrawDevice& dc = ctx.dc;
    const SRect r = DrawRect(o);
    dc.SaveState();
    dc.SelectFont(ctx.compositor.FontFor(o.styleValue != 0 ? o.font : ButtonFont()));
    dc.SetBkMode(EBkMode::Transparent);
    const int state = o.mouseState;
    if (o.countValue == 1) {
        SRect inner = r.Inflated(-1, -1);
        if (state == 1 || state == 2)
            dc.FillRect(inner, o.colour3);
        dc.SetTextColor(state == 1 || state == 2 ? o.hoverTextColour : o.colour2);
        inner.left += 10;
        dc.DrawText(inner, o.text, kDtSingleLine | kDtVCenter | kDtLeft | kDtNoPrefix);
        dc.RestoreState();
        return;
    }
    SRect face = r.Inflated(-1 - kEdgeX, -1 - kEdgeY);
    DrawPushButtonFrame(dc, r, state == 2 ? kLookPushed : kLookRaised);
    dc.FillRect(face, o.colour1);
    if (state == 1 || state == 2) {
        dc.DrawFocusRect(face.Inflated(-3, -3));
        dc.FrameRect(face.Inflated(-2, -2), 0);
    }
    if (state == 2)
        face = face.Offset(1, 1);
    dc.SetTextColor(o.colour2);
    dc.DrawText(face, o.text, kDtSingleLine | kDtVCenter | kDtCenter | kDtNoPrefix);
    dc.RestoreState();
}

} // namespace qlx
