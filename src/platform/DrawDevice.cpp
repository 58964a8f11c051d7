// The device's state, clipping, fills and thin lines. Fills, lines and pixel work write straight
// into the image (row loops over the clip rectangles); QPainter is begun only for what needs a
// rasteriser (ellipses, polygon insides, text), so that making a device per paint costs nothing.

#include "platform/DrawDevice.h"

#include "platform/Clipping.h"
#include "platform/QtColor.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace qlx {

namespace {

// On/off run lengths of the styled one-pixel pens, as the original drew them.
struct SDashPattern {
    // How many entries of runs are used. It is even, so runs at even indexes are drawn, those at
    // odd indexes are gaps, and the pattern repeats in step.
    int count;
    int runs[6];
};
// Null means a style without a pattern, which WalkThinLine draws without gaps.
const SDashPattern* PatternFor(EPenStyle style)
{
    static constexpr SDashPattern kDash{2, {18, 6}};
    static constexpr SDashPattern kDot{2, {3, 3}};
    static constexpr SDashPattern kDashDot{4, {9, 6, 3, 6}};
    static constexpr SDashPattern kDashDotDot{6, {9, 3, 3, 3, 3, 3}};
    switch (style) {
    case EPenStyle::Dash: return &kDash;
    case EPenStyle::Dot: return &kDot;
    case EPenStyle::DashDot: return &kDashDot;
    case EPenStyle::DashDotDot: return &kDashDotDot;
    default: return nullptr;
    }
}

// Whether position `n` along a styled line is drawn (true) or a gap.
bool PatternOn(const SDashPattern& p, uint32_t n)
{
    int total = 0;
    for (int i = 0; i < p.count; ++i)
        total += p.runs[i];
    // The pattern repeats after the sum of its runs. For Dash that is 24: position 20 lies 2 into
    // the second run, a gap, and position 24 is drawn again.
    int pos = int(n % uint32_t(total));
    for (int i = 0; i < p.count; ++i) {
        if (pos < p.runs[i])
            return (i % 2) == 0;
        pos -= p.runs[i];
    }
    return true;
}

} // namespace

SBitmapView SBitmapView::FromImage(const QImage& image)
{
    // The view points into the image's own pixels, so it holds only while the image lives and its
    // buffer is not replaced.
    if (image.isNull() || image.depth() != 32)
        return {};
    return {image.constBits(), image.width(), image.height(), int(image.bytesPerLine()), EPixelFormat::Bgrx32, false};
}

CDrawDevice::CDrawDevice(QImage& target) : m_image(target)
{
    // Fills and pixel access treat each row as uint32_t values, so any other format is converted
    // before the first of them.
    if (!m_image.isNull() && m_image.format() != QImage::Format_RGB32 && m_image.format() != QImage::Format_ARGB32)
        m_image = m_image.convertToFormat(QImage::Format_RGB32);
    UpdateClipRects();
}

CDrawDevice::~CDrawDevice()
{
    if (m_painter)
        m_painter->end();
}

QPainter& CDrawDevice::Painter()
{
    if (!m_painter) {
        m_painter = std::make_unique<QPainter>(&m_image);
        m_painter->setRenderHint(QPainter::Antialiasing, false);
        m_painter->setRenderHint(QPainter::TextAntialiasing, false);
        m_painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
        // Clip and origin may have been set before the painter existed, when ApplyClipToPainter
        // had nothing to act on; they are caught up with here.
        ApplyClipToPainter();
    }
    return *m_painter;
}

void CDrawDevice::ApplyClipToPainter()
{
    if (!m_painter)
        return;
    // The order matters: the clip is in image pixels, so it is set while no translation is in
    // force. Only then does the painter switch to page coordinates.
    m_painter->resetTransform();
    if (m_state.clip)
        m_painter->setClipRegion(*m_state.clip);
    else
        m_painter->setClipping(false);
    m_painter->translate(-m_state.origin.x, -m_state.origin.y);
}

// Rebuilds the rectangles and bounds that drawing tests against, so it must follow every change of
// m_state.clip. Cutting to the image here is what keeps the direct row writes inside its memory.
void CDrawDevice::UpdateClipRects()
{
    const QRegion whole(m_image.rect());
    const QRegion effective = m_state.clip ? m_state.clip->intersected(whole) : whole;
    m_clipRects.assign(effective.begin(), effective.end());
    m_clipBounds = effective.boundingRect();
    ApplyClipToPainter();
}

void CDrawDevice::SetOrigin(SPoint pageOrigin)
{
    // The clip is kept in image pixels and so stays in place on the image when the origin moves.
    m_state.origin = pageOrigin;
    ApplyClipToPainter();
}

void CDrawDevice::SetPen(TColor color, int width, EPenStyle style)
{
    m_state.penColor = color & 0xFFFFFF;
    m_state.penWidth = std::max(width, 1);
    m_state.penStyle = style;
    // A new pen starts its dash pattern afresh; the lines drawn after it carry the pattern on from
    // one to the next.
    m_styleCounter = 0;
}

void CDrawDevice::SetBrush(TColor color)
{
    m_state.brushColor = color & 0xFFFFFF;
    m_state.nullBrush = false;
}

void CDrawDevice::SetNullBrush()
{
    m_state.nullBrush = true;
}

void CDrawDevice::SelectFont(const CFont& font)
{
    m_state.font = std::make_shared<const CFont>(font);
}

const CFont& CDrawDevice::Font() const
{
    if (!m_state.font) {
        // The default font is made on first use only; most devices never draw text.
        auto& self = const_cast<CDrawDevice&>(*this);
        self.m_state.font = std::make_shared<const CFont>();
    }
    return *m_state.font;
}

void CDrawDevice::SaveState()
{
    // The current position and the dash counter are not part of m_state, so a restore leaves them
    // as they are.
    m_saved.push_back(m_state);
}

void CDrawDevice::RestoreState()
{
    if (m_saved.empty())
        return;
    m_state = std::move(m_saved.back());
    m_saved.pop_back();
    // The clip rectangles and the painter's settings are derived from the state and would
    // otherwise still be those from before the restore.
    UpdateClipRects();
}

QRect CDrawDevice::ImageRect(const SRect& pageRect) const
{
    // One pixel beyond the image on each side keeps "touches the image" and "covers it" apart.
    auto cut = [](int64_t page, int origin, int size) {
        // The subtraction is 64-bit, so no coordinate overflows. On an image 100 wide with origin
        // 0, edges -5000 and 5000 become -1 and 101, still covering it; edges -10 and -5 both
        // become -1, an empty rectangle.
        return int(std::clamp<int64_t>(page - origin, -1, int64_t(size) + 1));
    };
    const int left = cut(pageRect.left, m_state.origin.x, m_image.width());
    const int right = cut(pageRect.right, m_state.origin.x, m_image.width());
    const int top = cut(pageRect.top, m_state.origin.y, m_image.height());
    const int bottom = cut(pageRect.bottom, m_state.origin.y, m_image.height());
    if (right <= left || bottom <= top)
        return QRect();
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

SRect CDrawDevice::ShapeReach() const
{
    // The margin grows with the pen, so that the ends made by cutting a line, round caps included,
    // fall outside the visible part. A pen of width 10 gives 14 pixels.
    const int margin = 4 + m_state.penWidth;
    return ClipBox().Inflated(margin, margin);
}

void CDrawDevice::SetClipRect(const SRect& rect)
{
    // An empty rectangle sets an empty clip, which hides all drawing; an unset clip means the
    // whole image.
    m_state.clip = QRegion(ImageRect(rect.Normalized()));
    UpdateClipRects();
}

void CDrawDevice::SetClipRegion(const CRegion& region)
{
    m_state.clip = region.qt().translated(-m_state.origin.x, -m_state.origin.y);
    UpdateClipRects();
}

void CDrawDevice::IntersectClipRect(const SRect& rect)
{
    IntersectClipRegion(CRegion(rect));
}

void CDrawDevice::IntersectClipRegion(const CRegion& region)
{
    const QRegion add = region.qt().translated(-m_state.origin.x, -m_state.origin.y);
    // With no clip set, the whole image is what gets narrowed.
    m_state.clip = m_state.clip ? m_state.clip->intersected(add) : add.intersected(QRegion(m_image.rect()));
    UpdateClipRects();
}

void CDrawDevice::ExcludeClipRect(const SRect& rect)
{
    const QRegion cut(ImageRect(rect.Normalized()));
    const QRegion base = m_state.clip ? *m_state.clip : QRegion(m_image.rect());
    m_state.clip = base.subtracted(cut);
    UpdateClipRects();
}

void CDrawDevice::ResetClip()
{
    m_state.clip.reset();
    UpdateClipRects();
}

SRect CDrawDevice::ClipBox() const
{
    if (m_clipBounds.isEmpty())
        return {};
    return SRect::FromSize(m_clipBounds.x(), m_clipBounds.y(), m_clipBounds.width(), m_clipBounds.height())
        .Offset(m_state.origin.x, m_state.origin.y);
}

bool CDrawDevice::RectVisible(const SRect& rect) const
{
    const QRect r = ImageRect(rect.Normalized());
    if (r.isEmpty() || !m_clipBounds.intersects(r))
        return false;
    // The bounds may span gaps between the clip rectangles, so touching them is not enough.
    for (const QRect& c : m_clipRects)
        if (c.intersects(r))
            return true;
    return false;
}

void CDrawDevice::FillRect(const SRect& rect, TColor color)
{
    if (rect.IsEmpty())
        return;
    // Edges are taken as given: swapped ones make an empty rectangle and nothing is drawn.
    // FrameRect normalises before it calls here.
    const QRect r = ImageRect(rect);
    if (!m_clipBounds.intersects(r))
        return;
    const uint32_t pixel = ColorToPixel32(color);
    for (const QRect& c : m_clipRects) {
        const QRect part = c.intersected(r);
        if (part.isEmpty())
            continue;
        for (int y = part.top(); y <= part.bottom(); ++y) {
            auto* row = reinterpret_cast<uint32_t*>(m_image.scanLine(y));
            std::fill(row + part.left(), row + part.left() + part.width(), pixel);
        }
    }
}

void CDrawDevice::FillRegion(const CRegion& region, TColor color)
{
    for (const SRect& r : region.Rects())
        FillRect(r, color);
}

void CDrawDevice::FrameRect(const SRect& rect, TColor color)
{
    const SRect r = rect.Normalized();
    if (r.IsEmpty())
        return;
    FillRect({r.left, r.top, r.right, r.top + 1}, color);
    FillRect({r.left, r.bottom - 1, r.right, r.bottom}, color);
    // The side strips leave out the top and bottom rows, already filled. In a frame one pixel high
    // they come out empty.
    FillRect({r.left, r.top + 1, r.left + 1, r.bottom - 1}, color);
    FillRect({r.right - 1, r.top + 1, r.right, r.bottom - 1}, color);
}

bool CDrawDevice::PixelVisible(int ix, int iy) const
{
    if (!m_clipBounds.contains(ix, iy))
        return false;
    // A single clip rectangle is the same as the bounds, so the test above has settled it.
    if (m_clipRects.size() == 1)
        return true;
    for (const QRect& c : m_clipRects)
        if (c.contains(ix, iy))
            return true;
    return false;
}

void CDrawDevice::PutPixel(int ix, int iy, uint32_t pixel)
{
    if (PixelVisible(ix, iy))
        reinterpret_cast<uint32_t*>(m_image.scanLine(iy))[ix] = pixel;
}

void CDrawDevice::SetPixel(SPoint point, TColor color)
{
    const QRect at = ImageRect(SRect::FromSize(point.x, point.y, 1, 1));
    if (!at.isEmpty())
        PutPixel(at.x(), at.y(), ColorToPixel32(color));
}

std::optional<TColor> CDrawDevice::GetPixel(SPoint point) const
{
    const QRect at = ImageRect(SRect::FromSize(point.x, point.y, 1, 1));
    // ImageRect can return a pixel just outside, such as x = 100 on an image 100 wide, so a
    // non-empty result is not enough. The clip plays no part in reading.
    if (!m_image.rect().contains(at))
        return std::nullopt;
    return Pixel32ToColor(reinterpret_cast<const uint32_t*>(m_image.constScanLine(at.y()))[at.x()]);
}

void CDrawDevice::ThinLine(SPoint from, SPoint to)
{
    // The dash pattern goes on along the whole line, the parts cut off included.
    const uint32_t steps = uint32_t(std::max(std::abs(int64_t(to.x) - from.x), std::abs(int64_t(to.y) - from.y)));
    // Kept because WalkThinLine moves the counter itself, and by less than the full length when
    // the line is cut or passes beside the image.
    const uint32_t start = m_styleCounter;
    const SRect reach = ShapeReach();
    if (!Inside({from, to}, reach)) {
        SPointF a{double(from.x), double(from.y)}, b{double(to.x), double(to.y)};
        if (!ClipSegment(a, b, reach)) {
            // A line that shows nowhere still uses up its share of the pattern, so the next joined
            // line starts in the right phase.
            m_styleCounter = start + steps;
            return;
        }
        const SPoint cutFrom = RoundPoint(a), cutTo = RoundPoint(b);
        // The walk takes one step per pixel of the longer axis, so the larger distance is the
        // number of steps skipped. With the clip's left edge at 0 and a one-pixel pen, a line from
        // x = -1000 to 1000 is cut at -5 and the counter moves on by 995.
        m_styleCounter += uint32_t(std::max(std::abs(int64_t(cutFrom.x) - from.x), std::abs(int64_t(cutFrom.y) - from.y)));
        // A cut end lies beyond the image: leaving its pixel out changes nothing that shows.
        WalkThinLine(cutFrom, cutTo);
    } else {
        WalkThinLine(from, to);
    }
    m_styleCounter = start + steps;
}

void CDrawDevice::WalkThinLine(SPoint from, SPoint to)
{
    // Bresenham from the start point; the end point itself is left out, so that joined lines
    // do not draw their common points twice (which matters for styled and inverted lines).
    // Distances are 64-bit: the points are near the device, but the device may be anywhere.
    const SDashPattern* pattern = PatternFor(m_state.penStyle);
    const uint32_t on = ColorToPixel32(m_state.penColor);
    const uint32_t off = ColorToPixel32(m_state.bkColor);
    const bool opaqueGaps = m_state.bkMode == EBkMode::Opaque;
    int64_t x = int64_t(from.x) - m_state.origin.x;
    int64_t y = int64_t(from.y) - m_state.origin.y;
    const int64_t x1 = int64_t(to.x) - m_state.origin.x;
    const int64_t y1 = int64_t(to.y) - m_state.origin.y;
    const int64_t dx = x1 > x ? x1 - x : x - x1, sx = x < x1 ? 1 : -1;
    const int64_t dy = -(y1 > y ? y1 - y : y - y1), sy = y < y1 ? 1 : -1;
    // A line that passes wholly beside the image draws nothing.
    if (std::max(x, x1) < 0 || std::min(x, x1) >= m_image.width() || std::max(y, y1) < 0 ||
        std::min(y, y1) >= m_image.height())
        return;
    // dy is held as a negative number, so err balances both axes. From (0,0) to (3,1), dx is 3, dy
    // -1 and err 2; the loop draws (0,0), (1,0) and (2,1) and stops at the end point. Equal ends
    // draw nothing.
    int64_t err = dx + dy;
    const int64_t imageWidth = m_image.width(), imageHeight = m_image.height();
    while (x != x1 || y != y1) {
        const bool inside = x >= 0 && y >= 0 && x < imageWidth && y < imageHeight;
        if (inside) {
            if (!pattern)
                PutPixel(int(x), int(y), on);
            else if (PatternOn(*pattern, m_styleCounter))
                PutPixel(int(x), int(y), on);
            else if (opaqueGaps)
                PutPixel(int(x), int(y), off);
        }
        // Counts steps outside the image too, or the dashes would shift with the place where the
        // line enters it.
        ++m_styleCounter;
        const int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void CDrawDevice::LineTo(SPoint point)
{
    // A null pen draws nothing but still moves the current position below. Dash styles show only
    // at width 1, as WideLine always draws solid.
    if (m_state.penStyle != EPenStyle::Null) {
        if (m_state.penWidth <= 1)
            ThinLine(m_position, point);
        else
            WideLine(m_position, point);
    }
    m_position = point;
}

void CDrawDevice::WideLine(SPoint from, SPoint to)
{
    SPointF a{double(from.x), double(from.y)}, b{double(to.x), double(to.y)};
    // The points stay in page coordinates, because the painter carries the origin as its
    // translation and ShapeReach is in page coordinates as well.
    if (!ClipSegment(a, b, ShapeReach()))
        return;
    QPainter& p = Painter();
    p.setPen(QPen(ToQColor(m_state.penColor), m_state.penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const SPoint cutFrom = RoundPoint(a), cutTo = RoundPoint(b);
    p.drawLine(QPoint(cutFrom.x, cutFrom.y), QPoint(cutTo.x, cutTo.y));
}

void CDrawDevice::Polyline(const std::vector<SPoint>& points)
{
    if (points.empty())
        return;
    // The walk uses LineTo, which moves the current position, so the caller's is put back at the
    // end. The dash pattern runs on across the corners, and a single point draws nothing.
    const SPoint saved = m_position;
    MoveTo(points.front());
    for (size_t i = 1; i < points.size(); ++i)
        LineTo(points[i]);
    m_position = saved;
}

} // namespace qlx
