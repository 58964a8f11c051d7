/*
 * Draws a picture inside an object's frame and keeps its position, scroll bars, fade and hit test
 * in step with that frame. Drawing first does any pending refit, then fills the background, paints
 * the bars and places the picture. The frame's size, the displayed picture's size and
 * pictureOrigin are the shared state from which placement, bars and hit test are worked out. A
 * bar's listener turns the bar position into an origin and hands it to SetPictureOrigin, which
 * clamps it and sets the bars again. FadeStep does nothing until StartFade has been called.
 */
#include "render/objects/BitmapObject.h"

#include "platform/ScrollBarWindow.h"
#include "render/objects/ObjectDrawers.h"
#include "render/page/ClassicControls.h"
#include "render/pixels/PictureOps.h"

#include <algorithm>

namespace qlx {

const CPicture& DisplayedPicture(const CPageObject& o)
{
    // The result can still be an absent picture, when picture 0 is absent as well; code that reads
    // its pixels has to test that first.
    if (o.styleValue == 1 && PicturePresent(o.pictures[1]))
        return o.pictures[1];
    return o.pictures[0];
}

namespace {

SBitmapView ViewOf(const CPicture& p)
{
    return SBitmapView::Rgb(p.rgb.data(), p.width, p.height);
}

void DrawWithOpacity(CDrawDevice& dc, const CPageObject& o, const CPicture& picture, SPoint at)
{
    const SRect whole = SRect::FromSize(at.x, at.y, picture.width, picture.height);
    // Only the part inside the clip box is read back and blended, so a large picture costs no more
    // than what shows of it.
    const SRect visible = SRect::Intersect(whole, dc.ClipBox());
    if (visible.IsEmpty())
        return;
    const QImage captured = dc.Capture(visible);
    const int w = visible.Width(), h = visible.Height();
    std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y) {
        const auto* s = reinterpret_cast<const uint32_t*>(captured.constScanLine(y));
        uint8_t* d = rgb.data() + size_t(y) * size_t(w) * 3;
        for (int x = 0; x < w; ++x, d += 3) {
            // The captured pixels are read as 32-bit words with red in bits 16 to 23 and are
            // packed into three bytes: 0xFF102030 becomes 0x10, 0x20, 0x30.
            d[0] = uint8_t(s[x] >> 16);
            d[1] = uint8_t(s[x] >> 8);
            d[2] = uint8_t(s[x]);
        }
    }
    const CPicture* mask = PicturePresent(o.pictures[2]) ? &o.pictures[2] : nullptr;
    // The blend works in place on the captured page pixels. The visible part is passed relative to
    // the picture's corner: with the picture at x = 100 and the clip starting at x = 110, it
    // begins at picture column 10.
    BlendOpacity(rgb.data(), picture, visible.RelativeTo(at.x, at.y), mask, o.opacity, o.flag1, o.colour1);
    dc.Blit(visible.left, visible.top, SBitmapView::Rgb(rgb.data(), w, h));
}

} // namespace

void DrawPicturePlacement(CDrawDevice& dc, const CPageObject& o, const SRect& frame)
{
    // Testing picture 0 is enough: DisplayedPicture returns picture 1 only if that is present, and
    // otherwise this one.
    if (!PicturePresent(o.pictures[0]) || !dc.RectVisible(frame))
        return;
    dc.SaveState();
    // The clip must be set before DrawWithOpacity runs, which takes its visible part from the clip
    // box.
    dc.IntersectClipRect(frame);
    const CPicture& picture = DisplayedPicture(o);
    const SPoint at{AddSaturated(frame.left, o.pictureOrigin.x), AddSaturated(frame.top, o.pictureOrigin.y)};
    // Opacity mode comes first, but does not drop the key colour: the blend receives flag1 and
    // colour1 as well.
    if (o.opacityMode)
        DrawWithOpacity(dc, o, picture, at);
    else if (o.flag1)
        dc.BlitKeyed(at.x, at.y, ViewOf(picture), o.colour1);
    else
        dc.Blit(at.x, at.y, ViewOf(picture));
    dc.RestoreState();
}

// ---- painted scroll bars -------------------------------------------------------------------------

namespace {

// The strip of square cells painted bars are made of: left, right, up and down arrow, then track.
QImage ScrollBarStrip(int s)
{
    QImage strip(5 * s, s, QImage::Format_RGB32);
    CDrawDevice dc(strip);
    // PaintBar picks cells by this order: 0 and 1 for a horizontal bar, 2 and 3 for a vertical
    // one, 4 for the track.
    const EArrow arrows[4] = {EArrow::Left, EArrow::Right, EArrow::Up, EArrow::Down};
    for (int k = 0; k < 4; ++k)
        DrawScrollArrow(dc, SRect::FromSize(k * s, 0, s, s), arrows[k], kLookRaised);
    dc.FillRect(SRect::FromSize(4 * s, 0, s, s), 0xE0E0E0);
    return strip;
}

SBitmapView Cell(const QImage& strip, int index, int s)
{
    SBitmapView v = SBitmapView::FromImage(strip);
    // Four bytes per pixel: with s = 16, cell 4 starts 256 bytes into the row. Only the start and
    // the width change, so rows still step by the whole strip. The view points into the strip's
    // pixels, and the strip must outlive it.
    v.bits += size_t(index) * size_t(s) * 4;
    v.width = s;
    return v;
}

// The stretch [from, to) along a bar or bar window, counted from its start; the rectangle may lie
// anywhere in the 32-bit range, so the ends saturate.
SRect PartAlong(const SRect& bar, bool horizontal, int64_t from, int64_t to)
{
    // The sum is made in 64 bits before it is cut back: a start of 2147483640 plus 16 gives
    // 2147483647 instead of wrapping to a negative end.
    const int64_t start = horizontal ? bar.left : bar.top;
    const int a = SaturateToInt(start + from), b = SaturateToInt(start + to);
    return horizontal ? SRect{a, bar.top, b, bar.bottom} : SRect{bar.left, a, bar.right, b};
}

void PaintBar(CDrawDevice& dc, const QImage& strip, int s, const SRect& bar, bool horizontal)
{
    const int64_t length = horizontal ? int64_t(bar.right) - bar.left : int64_t(bar.bottom) - bar.top;
    const int first = horizontal ? 0 : 2;
    auto part = [&](int64_t from, int64_t to) { return PartAlong(bar, horizontal, from, to); };
    // Too short for two whole arrows, the bar has no track and its arrows are squeezed into the
    // halves. For a length of 21 they cover 0 to 10 and 10 to 21, the odd pixel going to the
    // second.
    if (length < 2 * s) {
        const int64_t half = length / 2;
        dc.StretchBlit(part(0, half), Cell(strip, first, s));
        dc.StretchBlit(part(half, length), Cell(strip, first + 1, s));
        return;
    }
    dc.SaveState();
    // The clip keeps the last track cell, which may be cut short, off the far arrow.
    dc.IntersectClipRect(part(s, length - s));
    // Only the track cells within the clip box are copied: a bar may be billions of pixels long.
    const SRect box = dc.ClipBox();
    const int64_t start = horizontal ? bar.left : bar.top;
    const int64_t seen = (horizontal ? box.left : box.top) - start;
    const int64_t seenEnd = (horizontal ? box.right : box.bottom) - start;
    // The first cell is found on the grid that starts at s, at or before the first visible pixel.
    // With s = 16 and seen = 1000, 984 / 16 * 16 is 976, so the loop begins at 992. The maximum
    // keeps it from starting under the first arrow.
    for (int64_t at = std::max<int64_t>(s, s + (seen - s) / s * s); at < std::min(length - s, seenEnd); at += s) {
        const SRect cell = part(at, at + s);
        dc.Blit(cell.left, cell.top, Cell(strip, 4, s));
    }
    // The track clip has to go before the arrows are drawn, as they lie outside it.
    dc.RestoreState();
    const SRect a = part(0, s), b = part(length - s, length);
    dc.Blit(a.left, a.top, Cell(strip, first, s));
    dc.Blit(b.left, b.top, Cell(strip, first + 1, s));
}

// A bar window without a picture of its own, as the classic desktop showed it: arrow buttons at
// both ends, the track, and a raised thumb sized by the page; clipped by the window's region.
void PaintBarWindow(CDrawDevice& dc, const IScrollBarWindow& bar)
{
    if (!bar.PaintsIntoPage() || !bar.IsVisible())
        return;
    const SRect r = bar.Rect();
    const bool horizontal = bar.Kind() == EChildWindowKind::HorizontalScrollBar;
    const SScrollBarParts parts = ScrollBarPartsOf(r, horizontal, bar.ScrollInfo());
    if (parts.length <= 0)
        return;
    auto part = [&](int from, int to) { return PartAlong(r, horizontal, from, to); };
    dc.SaveState();
    dc.IntersectClipRect(r);
    // The region counts from the bar window's own corner, so it is moved to the bar's place on the
    // page before clipping.
    if (const std::optional<CRegion> region = bar.WindowRegion())
        dc.IntersectClipRegion(region->Translated(r.left, r.top));
    const int arrow = parts.arrow, length = parts.length;
    DrawScrollArrow(dc, part(0, arrow), horizontal ? EArrow::Left : EArrow::Up, kLookRaised);
    DrawScrollArrow(dc, part(length - arrow, length), horizontal ? EArrow::Right : EArrow::Down, kLookRaised);
    if (parts.track > 0) {
        dc.FillRect(part(arrow, length - arrow), 0xE0E0E0);
        // thumbAt counts from the end of the first arrow: with an arrow of 16, a thumbAt of 20 and
        // a thumb of 30, the thumb covers 36 to 66.
        if (parts.thumb > 0)
            DrawPushButtonFrame(dc, part(arrow + parts.thumbAt, arrow + parts.thumbAt + parts.thumb), kLookRaised);
    }
    dc.RestoreState();
}

} // namespace

void DrawBitmapObject(SDrawContext& ctx, CPageObject& o)
{
    // The refit comes before anything else is read, because it can replace the display picture and
    // the scroll bars that the lines below rely on.
    if (o.needsDisplayRebuild || o.needsPictureRefit) {
        o.needsDisplayRebuild = o.needsPictureRefit = false;
        RefitPicture(o, ctx.compositor.ChildWindowFactory());
    }
    CDrawDevice& dc = ctx.dc;
    const SRect frame = DrawRect(o);
    const auto& hBar = o.scrollBars[0];
    const auto& vBar = o.scrollBars[1];
    const SPaintedBars painted = PaintedBarsOf(o);
    if (o.frameBackground) {
        SRect fill = frame;
        // The background also reaches under the bars. A 200 x 100 frame with both painted bars is
        // filled as 216 x 116, which covers the corner square between the bars that neither of
        // them paints.
        fill.bottom = AddSaturated(fill.bottom, hBar ? hBar->Rect().Height() : painted.horizontal ? kPaintedBarSize : 0);
        fill.right = AddSaturated(fill.right, vBar ? vBar->Rect().Width() : painted.vertical ? kPaintedBarSize : 0);
        dc.FillRect(fill, o.frameBackgroundColour);
    }
    if (painted.horizontal || painted.vertical) {
        const int s = kPaintedBarSize;
        const QImage strip = ScrollBarStrip(s);
        if (painted.horizontal)
            PaintBar(dc, strip, s, {frame.left, frame.bottom, frame.right, AddSaturated(frame.bottom, s)}, true);
        if (painted.vertical)
            PaintBar(dc, strip, s, {frame.right, frame.top, AddSaturated(frame.right, s), frame.bottom}, false);
    }
    DrawPicturePlacement(dc, o, frame);
    for (const auto& bar : o.scrollBars)
        if (bar)
            PaintBarWindow(dc, *bar);
}

SPaintedBars PaintedBarsOf(const CPageObject& o)
{
    // One bar window is enough to rule out painted bars on both axes, so the two sorts are never
    // mixed.
    if (o.kind != kKindBitmap || !o.scrollBarsAllowed || o.linked || o.fitToFrame || o.scrollBars[0] ||
        o.scrollBars[1] || !PicturePresent(o.pictures[0]))
        return {};
    const CPicture& picture = DisplayedPicture(o);
    const SRect frame = o.rect.Normalized();
    // Any difference counts, so a picture smaller than the frame gets a bar too. A 300 x 100
    // picture in a 200 x 100 frame gets the horizontal bar only.
    return {picture.width != frame.Width(), picture.height != frame.Height()};
}

// ---- origin and scroll-bar windows ---------------------------------------------------------------

namespace {

SScrollInfo BarInfo(int frame, int picture, int origin)
{
    // The values are minimum, maximum, page and position. For a frame of 100, a picture of 300 and
    // an origin of -50 they are -200, 99, 100 and -150. The position runs against the origin:
    // origin 0 is position -200, and origin -200 is position 0, the furthest a page of 100 can go
    // below a maximum of 99.
    if (picture > frame)
        return {frame - picture, frame - 1, frame, (frame - picture) - origin};
    // Here the picture itself is the thumb: 40 wide in a frame of 100, it moves from 0 to 60 and
    // the position equals the origin.
    return {0, frame - 1, picture, origin};
}

int OriginFromBar(int frame, int picture, int position)
{
    // Inverse of BarInfo's position, and must change together with it: position -150 with frame
    // 100 and picture 300 gives -200 + 150 = -50.
    return picture > frame ? (frame - picture) - position : position;
}

int ClampOrigin(int value, int frame, int picture)
{
    // The bounds swap with the sizes because std::clamp needs the lower one first: a picture of 40
    // in a frame of 100 may lie at 0 to 60, one of 300 at -200 to 0. Equal sizes leave only 0.
    return picture <= frame ? std::clamp(value, 0, frame - picture) : std::clamp(value, frame - picture, 0);
}

} // namespace

void SetPictureOrigin(CPageObject& o, int x, int y)
{
    if (o.fitToFrame ? o.keepAspect : o.panningLock)
        return;
    const CPicture& p = DisplayedPicture(o);
    const SRect r = o.rect.Normalized();
    // Clamped before use, so that the bars and pictureOrigin get the same value. Without bar
    // windows the origin is still moved.
    x = ClampOrigin(x, r.Width(), p.width);
    y = ClampOrigin(y, r.Height(), p.height);
    if (o.scrollBars[0])
        o.scrollBars[0]->SetScrollInfo(BarInfo(r.Width(), p.width, x));
    if (o.scrollBars[1])
        o.scrollBars[1]->SetScrollInfo(BarInfo(r.Height(), p.height, y));
    o.pictureOrigin = {x, y};
}

void DestroyScrollBars(CPageObject& o)
{
    for (auto& bar : o.scrollBars) {
        if (bar) {
            // The listener holds a plain pointer to the object, and the bar is shared, so it may
            // outlive its slot here. Clearing the listener first makes sure a remaining bar can no
            // longer reach the object.
            bar->SetScrollListener({});
            bar->SetVisible(false);
        }
        bar.reset();
    }
}

SRect RectWithScrollBars(const CPageObject& o)
{
    const SRect frame = o.rect.Normalized();
    SRect r = frame;
    for (const auto& bar : o.scrollBars)
        if (bar)
            r = SRect::Union(r, bar->Rect());
    const SPaintedBars painted = PaintedBarsOf(o);
    if (painted.horizontal)
        r = SRect::Union(r, {frame.left, frame.bottom, frame.right, AddSaturated(frame.bottom, kPaintedBarSize)});
    if (painted.vertical)
        r = SRect::Union(r, {frame.right, frame.top, AddSaturated(frame.right, kPaintedBarSize), frame.bottom});
    return r;
}

void CreateScrollBars(CPageObject& o, IChildWindowFactory* factory, std::function<void(const SRect&)> invalidate)
{
    // The old bars go even when the conditions below then refuse new ones, so a call also removes
    // bars that no longer apply.
    DestroyScrollBars(o);
    if (!factory || !PicturePresent(o.pictures[0]) || !o.scrollBarsAllowed || o.linked || o.fitToFrame ||
        o.panningLock)
        return;
    const CPicture& p = DisplayedPicture(o);
    const SRect r = o.rect.Normalized();
    const int s = factory->ScrollBarSize();
    // The listeners keep this pointer, so the object must stay at its address until
    // DestroyScrollBars has cleared them.
    CPageObject* object = &o;
    for (int k = 0; k < 2; ++k) {
        const bool horizontal = k == 0;
        const int frame = horizontal ? r.Width() : r.Height();
        const int picture = horizontal ? p.width : p.height;
        if (frame == picture)
            continue;
        // Bars lie outside the object's rectangle: for 0, 0, 200, 100 and a bar size of 17, the
        // horizontal one takes 0, 100, 200, 117.
        const SRect place = horizontal ? SRect{r.left, r.bottom, r.right, AddSaturated(r.bottom, s)}
                                       : SRect{r.right, r.top, AddSaturated(r.right, s), r.bottom};
        std::shared_ptr<IScrollBarWindow> bar = factory->CreateScrollBar(horizontal, place);
        // A bar that could not be made leaves its slot empty, and the other axis is still tried.
        if (!bar)
            continue;
        // Set before the listener is attached, so that the starting position cannot come back as a
        // move of the bar.
        bar->SetScrollInfo(BarInfo(frame, picture, horizontal ? o.pictureOrigin.x : o.pictureOrigin.y));
        bar->SetScrollListener([object, horizontal, invalidate](int position) {
            // Picture and frame are looked up at each move, not captured, as both may have changed
            // since the bar was made. Only this bar's axis of the origin is replaced.
            const CPicture& shown = DisplayedPicture(*object);
            const SRect fr = object->rect.Normalized();
            CPoint origin = object->pictureOrigin;
            if (horizontal)
                origin.x = OriginFromBar(fr.Width(), shown.width, position);
            else
                origin.y = OriginFromBar(fr.Height(), shown.height, position);
            SetPictureOrigin(*object, origin.x, origin.y);
            if (invalidate)
                invalidate(RectWithScrollBars(*object));
        });
        bar->SetVisible(!o.hidden);
        o.scrollBars[size_t(k)] = std::move(bar);
    }
}

// ---- fade ----------------------------------------------------------------------------------------

void StartFade(CPageObject& o)
{
    // A second start during a fade must not save the lowered opacity. If a fade from 1.0 has
    // reached 0.51, the value to restore stays 1.0 and the fade goes on from 0.51.
    if (!o.fadeRunning)
        o.fadeRestoreOpacity = o.opacity;
    o.fadeRunning = true;
    o.fadeOpacity = o.opacity;
}

bool FadeStep(CPageObject& o)
{
    if (!o.fadeRunning)
        return false;
    // From 1.0 the opacity falls to 0.71, 0.51, 0.36, 0.26, 0.19, 0.13 and 0.09 in seven steps;
    // the eighth finds it at or below 0.1 and hides the object.
    if (o.fadeOpacity > 0.1) {
        o.fadeOpacity *= 0.7142857142857143;
        o.opacity = o.fadeOpacity;
        return true;
    }
    o.fadeRunning = false;
    o.hidden = true;
    // The opacity comes back only once the object is hidden, so the next time it is shown it has
    // its full value.
    o.opacity = o.fadeRestoreOpacity;
    return false;
}

void StopFade(CPageObject& o)
{
    // Without a running fade the saved opacity may be left from an earlier one and must not be
    // written back.
    if (!o.fadeRunning)
        return;
    o.fadeRunning = false;
    o.opacity = o.fadeRestoreOpacity;
}

// ---- hit test ------------------------------------------------------------------------------------

bool PictureHitTest(const CPageObject& o, SPoint p)
{
    const SRect r = o.rect.Normalized();
    // With a background the whole frame is painted, so every point in it hits, whatever the
    // picture has there.
    if (o.frameBackground)
        return r.Contains(p);
    const CPicture& picture = DisplayedPicture(o);
    const SPoint at{r.left + o.pictureOrigin.x, r.top + o.pictureOrigin.y};
    const CPicture& mask = o.pictures[2];
    if (o.opacityMode && PicturePresent(mask)) {
        const int x = p.x - at.x, y = p.y - at.y;
        if (x < 0 || y < 0 || x >= mask.width || y >= mask.height)
            return false;
        // Only the first byte of the mask pixel counts: 128 hits, 127 misses. In a mask 10 wide,
        // point (3, 2) reads byte (2 * 10 + 3) * 3 = 69.
        return mask.rgb[(size_t(y) * size_t(mask.width) + size_t(x)) * 3] >= 128;
    }
    if (!PicturePresent(picture))
        return true;
    const int x = p.x - at.x, y = p.y - at.y;
    if (x < 0 || y < 0 || x >= picture.width || y >= picture.height)
        return false;
    if (!o.flag1)
        return true;
    // Pixels in the key colour are not drawn, so a point on one misses.
    return !PixelIsKey(&picture.rgb[(size_t(y) * size_t(picture.width) + size_t(x)) * 3], o.colour1);
}

} // namespace qlx
