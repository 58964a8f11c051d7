/*
 * Finds the object under a point that should get the mouse. HitTestPage runs through a page's
 * objects from last to first, drops those IsInteractive refuses and asks HitTestObject about the
 * rest. That test starts with the cheap rectangle check and goes on to masks, outlines or pictures
 * only when a precise answer is wanted.
 */
#include "render/objects/HitTest.h"

#include "model/KindValues.h"
#include "platform/DrawDevice.h"
#include "render/objects/BitmapButton.h"
#include "render/objects/BitmapObject.h"

namespace qlx {

namespace {

// Whether the point lies on the polygon drawn filled and outlined, as a pixel of a picture of the
// object's size would show it: a one-pixel device placed at the point draws just that pixel.
bool InsideOutlinePolygon(const CPageObject& o, SPoint p)
{
    const SRect r = o.rect.Normalized();
    if (!r.Contains(p))
        return false;
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(Qt::black);
    CDrawDevice dc(pixel);
    // Puts page point p on the device's single pixel, so the drawing and GetPixel below can both
    // use page coordinates.
    dc.SetOrigin(p);
    dc.SetPen(0xFFFFFF);
    dc.SetBrush(0xFFFFFF);
    std::vector<SPoint> points;
    // Vertices are relative to the rectangle's corner: x 5 in an object at left 100 is drawn at
    // 105.
    points.reserve(o.vertices.size());
    for (const CPoint& v : o.vertices)
        points.push_back({AddSaturated(v.x, o.rect.left), AddSaturated(v.y, o.rect.top)});
    dc.Polygon(points);
    return dc.GetPixel(p).value_or(0) == 0xFFFFFF;
}

} // namespace

bool HitTestObject(const CPageObject& o, SPoint p, int tolerance, bool precise)
{
    if (!o.rect.Normalized().Inflated(tolerance, tolerance).Contains(p))
        return false;
    if (!precise)
        return true;
    if (o.kind == kKindBitmapButton && ButtonUsesAlphaMode(o))
        return BitmapButtonAlphaHit(o, p);
    const bool shaped = o.kind == kKindBitmap || o.kind == kKindPolygon || o.kind == kKindPictureShape;
    // The outline takes precedence over the picture test. A Polygon without one falls through to
    // the end and is hit anywhere in its rectangle.
    if (shaped && !o.outline.empty())
        return InsideOutlinePolygon(o, p);
    if (o.kind == kKindBitmap || o.kind == kKindHotSpot || o.kind == kKindPictureShape)
        return PictureHitTest(o, p);
    return true;
}

bool IsInteractive(const CPageObject& o)
{
    if (o.kind == kKindGroup || o.hidden)
        return false;
    if (o.kind == kKindParagraph || o.clickable)
        return true;
    return o.kind == kKindBitmap && o.scrollBarsAllowed && !o.fitToFrame && !o.panningLock && o.panByDragging;
}

CPageObject* HitTestPage(const CPage& page, SPoint p)
{
    // Later objects are tested first, so they win where objects overlap. Decrementing inside the
    // condition lets the unsigned index stop at 0 without wrapping, also on an empty page.
    for (size_t i = page.objects.size(); i-- > 0;) {
        CPageObject& o = *page.objects[i];
        if (IsInteractive(o) && HitTestObject(o, p, 0, true))
            return &o;
    }
    return nullptr;
}

} // namespace qlx
