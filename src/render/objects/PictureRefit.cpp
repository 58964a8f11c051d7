// Re-fitting a Bitmap's picture to its frame: the display picture, its mask and the display
// outline are made again from the source picture, the untransformed mask and the source outline.

#include "render/objects/BitmapObject.h"
#include "render/pixels/PictureOps.h"

#include <cmath>

namespace qlx {

namespace {

bool IsQuarterTurn(double angle)
{
    const double q = angle / 90.0;
    return std::abs(q - std::round(q)) < 1e-9;
}

// The largest display picture a re-fit makes. A frame (or a zoom) beyond it is larger than any
// page could show: its picture would be gigabytes of pixels that never reach the screen, so such
// an object shows no picture rather than the player running out of memory.
constexpr int64_t kMaxDisplaySide = 16384;
constexpr int64_t kMaxDisplayPixels = int64_t(4096) * 4096;

int ClampedSide(double side)
{
    return int(std::clamp(side, 1.0, double(kMaxDisplaySide + 1)));
}

// The largest size with the picture's proportions that fits into `box`.
SSize FitAspect(SSize picture, SSize box)
{
    if (picture.cx <= 0 || picture.cy <= 0)
        return box;
    const double scale = std::min(double(box.cx) / picture.cx, double(box.cy) / picture.cy);
    return {ClampedSide(picture.cx * scale), ClampedSide(picture.cy * scale)};
}

SSize DisplaySizeOf(const CPageObject& o, double angle)
{
    const CPicture& source = o.pictures[0];
    const SRect frame = o.rect.Normalized();
    const SSize frameSize{frame.Width(), frame.Height()};
    if (!o.fitToFrame) {
        // A picture that is not fitted keeps its own size (zoomed): it is panned in the frame.
        const int zoom = o.zoomEnabled && o.zoomPercent > 0 ? o.zoomPercent : 100;
        return {ClampedSide(double(source.width) * zoom / 100), ClampedSide(double(source.height) * zoom / 100)};
    }
    SSize size = o.displaySize;
    if (IsQuarterTurn(angle)) {
        const bool sideways = int(std::lround(angle / 90.0)) % 2 == 1;
        size = sideways ? SSize{frameSize.cy, frameSize.cx} : frameSize;
        if (o.keepAspect)
            size = FitAspect({source.width, source.height}, size);
    } else if (size.cx <= 0 || size.cy <= 0) {
        size = frameSize;
    }
    return size;
}

// A source-outline point in picture coordinates to the display outline (object coordinates).
CPoint TransformOutlinePoint(CPoint p, const CPageObject& o, SSize display, SSize turned, double angle)
{
    const double sx = double(display.cx) / o.outlineWidth;
    const double sy = double(display.cy) / o.outlineHeight;
    const double x = p.x * sx - display.cx / 2.0;
    const double y = p.y * sy - display.cy / 2.0;
    const double rad = angle * M_PI / 180.0;
    const double c = std::cos(rad), s = std::sin(rad);
    return {int(std::lround(x * c - y * s + turned.cx / 2.0)), int(std::lround(x * s + y * c + turned.cy / 2.0))};
}

} // namespace

void RefitPicture(CPageObject& o, IChildWindowFactory* factory, std::function<void(const SRect&)> invalidate)
{
    if (!PicturePresent(o.pictures[0]))
        return;
    const double angle = NormaliseAngle(o.rotationAngle);
    SSize display = DisplaySizeOf(o, angle);
    display.cx = std::max(1, display.cx);
    display.cy = std::max(1, display.cy);
    if (display.cx > kMaxDisplaySide || display.cy > kMaxDisplaySide ||
        int64_t(display.cx) * display.cy > kMaxDisplayPixels) {
        o.pictures[1].Clear();
        o.pictures[2].Clear();
        o.vertices.clear();
        return;
    }

    o.pictures[1] = Rotate(Resample(o.pictures[0], display.cx, display.cy), angle);
    // Old records keep their mask only as picture 3; it becomes the untransformed source here.
    if (!PicturePresent(o.pictures[3]) && PicturePresent(o.pictures[2]))
        o.pictures[3] = o.pictures[2];
    if (PicturePresent(o.pictures[3])) {
        o.pictures[2] = Rotate(Resample(o.pictures[3], display.cx, display.cy), angle);
    } else if (!IsQuarterTurn(angle)) {
        // Only a turn between the quarter turns uncovers corners that the mask must hide.
        CPicture opaque, coverage;
        opaque.width = display.cx;
        opaque.height = display.cy;
        opaque.rgb.assign(size_t(display.cx) * size_t(display.cy) * 3, 255);
        Rotate(opaque, angle, &coverage);
        o.pictures[2] = std::move(coverage);
        o.opacityMode = true;
    }
    if (!o.outline.empty() && o.outlineWidth > 0 && o.outlineHeight > 0) {
        const SSize turned{o.pictures[1].width, o.pictures[1].height};
        o.vertices.clear();
        for (const CPoint& p : o.outline)
            o.vertices.push_back(TransformOutlinePoint(p, o, display, turned, angle));
    }
    if (PicturePresent(o.pictures[1]))
        o.styleValue = 1;
    SetPictureOrigin(o, o.pictureOrigin.x, o.pictureOrigin.y);
    if (factory)
        CreateScrollBars(o, factory, std::move(invalidate));
}

} // namespace qlx
