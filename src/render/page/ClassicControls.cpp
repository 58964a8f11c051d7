#include "render/page/ClassicControls.h"

#include <algorithm>

namespace qlx {

namespace {

// One edge ring: top and left in one colour, bottom and right in another; the bottom-right colour
// owns the two corners it shares with the top-left one, as the original edges did.
void EdgeRing(CDrawDevice& dc, const SRect& r, TColor topLeft, TColor bottomRight)
{
    if (r.IsEmpty())
        return;
    dc.FillRect({r.left, r.top, r.right - 1, r.top + 1}, topLeft);
    dc.FillRect({r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
    dc.FillRect({r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
    dc.FillRect({r.right - 1, r.top, r.right, r.bottom}, bottomRight);
}

void FlatFrame(CDrawDevice& dc, const SRect& r, uint32_t look)
{
    dc.FrameRect(r, (look & kLookMono) ? classic::kDarkShadow : classic::kShadow);
    dc.FillRect(r.Inflated(-1, -1), classic::kFace);
}

} // namespace

void DrawPushButtonFrame(CDrawDevice& dc, const SRect& r, uint32_t look)
{
    using namespace classic;
    if (r.IsEmpty())
        return;
    if (look & kLookFlat) {
        FlatFrame(dc, r, look);
        return;
    }
    if (look & kLookPushed) {
        EdgeRing(dc, r, kDarkShadow, kHighlight);
        EdgeRing(dc, r.Inflated(-1, -1), kShadow, kLight);
    } else {
        EdgeRing(dc, r, kLight, kDarkShadow);
        EdgeRing(dc, r.Inflated(-1, -1), kHighlight, kShadow);
    }
    dc.FillRect(r.Inflated(-2, -2), kFace);
}

void DrawArrowGlyph(CDrawDevice& dc, const SRect& r, EArrow arrow, TColor colour)
{
    const int size = std::min(r.Width(), r.Height());
    if (size < 4)
        return;
    // A triangle of odd base width about half the button, pointing the arrow's way.
    const int base = std::max(3, (size * 7) / 15) | 1;
    const int depth = (base + 1) / 2;
    const bool vertical = arrow == EArrow::Up || arrow == EArrow::Down;
    const int cx = r.left + (r.Width() - (vertical ? base : depth)) / 2;
    const int cy = r.top + (r.Height() - (vertical ? depth : base)) / 2;
    for (int k = 0; k < depth; ++k) {
        const int half = depth - 1 - k;   // row k from the point: width 2 * (depth - 1 - half) + 1
        const int width = base - 2 * half;
        const int from = half;
        switch (arrow) {
        case EArrow::Up: dc.FillRect(SRect::FromSize(cx + from, cy + k, width, 1), colour); break;
        case EArrow::Down: dc.FillRect(SRect::FromSize(cx + from, cy + depth - 1 - k, width, 1), colour); break;
        case EArrow::Left: dc.FillRect(SRect::FromSize(cx + k, cy + from, 1, width), colour); break;
        case EArrow::Right: dc.FillRect(SRect::FromSize(cx + depth - 1 - k, cy + from, 1, width), colour); break;
        }
    }
}

void DrawScrollArrow(CDrawDevice& dc, const SRect& r, EArrow arrow, uint32_t look)
{
    if (r.IsEmpty())
        return;
    const bool pushed = (look & kLookPushed) != 0;
    if (pushed || (look & kLookFlat))
        FlatFrame(dc, r, look & kLookMono);
    else
        DrawPushButtonFrame(dc, r, kLookRaised);
    DrawArrowGlyph(dc, pushed ? r.Offset(1, 1) : r, arrow, classic::kDarkShadow);
}

namespace {

// The four parts of a 3-D border in drawing order: inner top-left, inner bottom-right, outer
// top-left, outer bottom-right.
struct SBevel {
    TColor innerTopLeft, innerBottomRight, outerTopLeft, outerBottomRight;
};
constexpr SBevel kRaised{bevel::kLightGrey, bevel::kGrey, bevel::kWhite, bevel::kDarkGrey};
constexpr SBevel kSunken{bevel::kDarkGrey, bevel::kLightGrey, bevel::kGrey, bevel::kWhite};

} // namespace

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

} // namespace qlx
