// Rectangles, ellipses, polygons and the classic 3-D controls.

#include "platform/DrawDevice.h"

#include "platform/Clipping.h"
#include "platform/QtColor.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace qlx {

namespace {

// The classic control colours (light from the top-left).
constexpr TColor kFace = 0xC0C0C0;
constexpr TColor kHighlight = 0xFFFFFF;
constexpr TColor kLight = 0xE0E0E0;
constexpr TColor kShadow = 0x808080;
constexpr TColor kDarkShadow = 0x404040;

// The pen for outlines drawn by QPainter (ellipses, rounded rectangles, wide polygon edges).
QPen OutlinePen(TColor color, int width, EPenStyle style)
{
    Qt::PenStyle qtStyle = Qt::SolidLine;
    switch (style) {
    case EPenStyle::Solid: qtStyle = Qt::SolidLine; break;
    case EPenStyle::Dash: qtStyle = Qt::DashLine; break;
    case EPenStyle::Dot: qtStyle = Qt::DotLine; break;
    case EPenStyle::DashDot: qtStyle = Qt::DashDotLine; break;
    case EPenStyle::DashDotDot: qtStyle = Qt::DashDotDotLine; break;
    case EPenStyle::Null: qtStyle = Qt::NoPen; break;
    }
    // Width 0 is Qt's one-pixel cosmetic pen.
    return QPen(QBrush(ToQColor(color)), width <= 1 ? 0 : width, qtStyle, Qt::RoundCap, Qt::RoundJoin);
}

// The box QPainter draws a shape in: the outline's outer pixels stay inside the rectangle, like the
// original's bounding box.
QRect OutlineBox(const SRect& r)
{
    return QRect(r.left, r.top, std::max(r.Width() - 1, 1), std::max(r.Height() - 1, 1));
}

QPolygon ToQPolygon(const std::vector<SPoint>& points)
{
    QPolygon polygon;
    polygon.reserve(int(points.size()));
    for (const SPoint& pt : points)
        polygon << QPoint(pt.x, pt.y);
    return polygon;
}

} // namespace

QPainter& CDrawDevice::OutlinedShapePainter()
{
    QPainter& p = Painter();
    p.setPen(OutlinePen(m_state.penColor, m_state.penWidth, m_state.penStyle));
    p.setBrush(m_state.nullBrush ? QBrush(Qt::NoBrush) : QBrush(ToQColor(m_state.brushColor)));
    return p;
}

void CDrawDevice::Rectangle(const SRect& rect)
{
    const SRect r = rect.Normalized();
    if (r.IsEmpty())
        return;
    if (m_state.penStyle == EPenStyle::Null) {
        // Without a border the inside still stops one pixel short on the right and bottom.
        if (!m_state.nullBrush)
            FillRect({r.left, r.top, r.right - 1, r.bottom - 1}, m_state.brushColor);
        return;
    }
    const int w = std::min(m_state.penWidth, std::min(r.Width(), r.Height()));
    if (!m_state.nullBrush)
        FillRect(r.Inflated(-w, -w), m_state.brushColor);
    if (w <= 1) {
        const SPoint saved = m_position;
        Polyline({{r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}, {r.left, r.top}});
        m_position = saved;
    } else {
        // Wide pens are kept inside the rectangle.
        const TColor c = m_state.penColor;
        FillRect({r.left, r.top, r.right, r.top + w}, c);
        FillRect({r.left, r.bottom - w, r.right, r.bottom}, c);
        FillRect({r.left, r.top + w, r.left + w, r.bottom - w}, c);
        FillRect({r.right - w, r.top + w, r.right, r.bottom - w}, c);
    }
}

void CDrawDevice::Ellipse(const SRect& rect)
{
    const SRect r = rect.Normalized();
    if (r.IsEmpty())
        return;
    if (SRect::Intersect(r, ShapeReach()) != r) {
        RoundedShapeBySpans(r, double(r.right) - r.left, double(r.bottom) - r.top);
        return;
    }
    OutlinedShapePainter().drawEllipse(OutlineBox(r));
}

void CDrawDevice::RoundedShapeBySpans(const SRect& r, double cornerWidth, double cornerHeight)
{
    // The shape in continuous page coordinates, pixel (x, y) centred at (x + 0.5, y + 0.5); the
    // outline is what the shape loses when it is inset by the pen's width.
    const double left = r.left, right = r.right, top = r.top, bottom = r.bottom;
    const double rx = std::min(cornerWidth, right - left) / 2, ry = std::min(cornerHeight, bottom - top) / 2;
    const double cx = (left + right) / 2;
    const bool outline = m_state.penStyle != EPenStyle::Null;
    // Half the width of the shape inset by `inset`, on the row through y; negative: no pixel.
    auto halfWidth = [&](double y, double inset) {
        const double t = top + inset, b = bottom - inset;
        if (y < t || y > b)
            return -1.0;
        const double half = (right - left) / 2 - inset;
        const double crx = std::max(rx - inset, 0.0), cry = std::max(ry - inset, 0.0);
        const double dy = y < t + cry ? t + cry - y : y > b - cry ? y - (b - cry) : 0.0;
        if (dy <= 0 || cry <= 0)
            return half;
        const double f = dy / cry;
        return half - crx + crx * std::sqrt(std::max(0.0, 1 - f * f));
    };
    const SRect box = SRect::Intersect(ClipBox(), r);
    // The columns whose centres lie within `half` of the middle, cut to the box (from > to when
    // none of them is in it).
    auto columns = [&](double half, int& from, int& to) {
        from = int(std::clamp(std::ceil(cx - half - 0.5), double(box.left), double(box.right)));
        to = int(std::clamp(std::floor(cx + half - 0.5), double(box.left) - 1, double(box.right) - 1));
    };
    for (int y = box.top; y < box.bottom; ++y) {
        const double outer = halfWidth(y + 0.5, 0);
        if (outer < 0)
            continue;
        int o0, o1, i0 = 0, i1 = -1;
        columns(outer, o0, o1);
        const double inner = outline ? halfWidth(y + 0.5, m_state.penWidth) : outer;
        if (inner >= 0)
            columns(inner, i0, i1);
        if (i0 > i1) {
            i0 = o1 + 1;
            i1 = o1;
        }
        if (!m_state.nullBrush)
            FillRect({i0, y, i1 + 1, y + 1}, m_state.brushColor);
        if (outline) {
            FillRect({o0, y, i0, y + 1}, m_state.penColor);
            FillRect({i1 + 1, y, o1 + 1, y + 1}, m_state.penColor);
        }
    }
}

void CDrawDevice::Polygon(const std::vector<SPoint>& pointsIn, EFillMode mode)
{
    if (pointsIn.size() < 2)
        return;
    // The edges a cut adds run along the reach, beyond what the clip lets through.
    const std::vector<SPoint> points = PolygonWithin(pointsIn, ShapeReach());
    if (points.size() < 2)
        return;
    if (!m_state.nullBrush && points.size() >= 3) {
        QPainter& p = Painter();
        p.setPen(Qt::NoPen);
        p.setBrush(ToQColor(m_state.brushColor));
        p.drawPolygon(ToQPolygon(points), mode == EFillMode::Alternate ? Qt::OddEvenFill : Qt::WindingFill);
    }
    if (m_state.penStyle == EPenStyle::Null)
        return;
    std::vector<SPoint> outline = points;
    outline.push_back(points.front());
    if (m_state.penWidth <= 1) {
        Polyline(outline);
        return;
    }
    QPainter& p = Painter();
    p.setPen(OutlinePen(m_state.penColor, m_state.penWidth, m_state.penStyle));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(ToQPolygon(points));
}

void CDrawDevice::RoundRect(const SRect& rect, int ellipseWidth, int ellipseHeight)
{
    const SRect r = rect.Normalized();
    if (r.IsEmpty())
        return;
    if (SRect::Intersect(r, ShapeReach()) != r) {
        RoundedShapeBySpans(r, std::abs(double(ellipseWidth)), std::abs(double(ellipseHeight)));
        return;
    }
    OutlinedShapePainter().drawRoundedRect(OutlineBox(r), ellipseWidth / 2.0, ellipseHeight / 2.0, Qt::AbsoluteSize);
}

void CDrawDevice::DrawFocusRect(const SRect& rect)
{
    const SRect r = rect.Normalized();
    if (r.IsEmpty())
        return;
    auto flip = [this](int64_t x, int64_t y) {
        const int64_t ix = x - m_state.origin.x, iy = y - m_state.origin.y;
        if (((x + y) & 1) == 0 && ix >= 0 && iy >= 0 && ix < m_image.width() && iy < m_image.height() &&
            PixelVisible(int(ix), int(iy)))
            reinterpret_cast<uint32_t*>(m_image.scanLine(int(iy)))[ix] ^= 0x00FFFFFFu;
    };
    // Only the stretch of each side within the clip box is walked.
    const SRect box = SRect::Intersect(r, ClipBox());
    for (int x = box.left; x < box.right; ++x) {
        flip(x, r.top);
        if (r.bottom - 1 > r.top)
            flip(x, r.bottom - 1);
    }
    for (int y = std::max(box.top, r.top + 1); y < std::min(box.bottom, r.bottom - 1); ++y) {
        flip(r.left, y);
        if (r.right - 1 > r.left)
            flip(r.right - 1, y);
    }
}

void CDrawDevice::DrawFrameControl(const SRect& rect, EFrameControl kind, uint32_t state)
{
    const SRect r = rect.Normalized();
    if (r.IsEmpty())
        return;
    const bool pushed = (state & kFcsPushed) != 0;
    const bool flat = (state & kFcsFlat) != 0;
    const bool mono = (state & kFcsMono) != 0;
    auto edge = [this](const SRect& e, TColor topLeft, TColor bottomRight) {
        FillRect({e.left, e.top, e.right - 1, e.top + 1}, topLeft);
        FillRect({e.left, e.top + 1, e.left + 1, e.bottom - 1}, topLeft);
        FillRect({e.left, e.bottom - 1, e.right, e.bottom}, bottomRight);
        FillRect({e.right - 1, e.top, e.right, e.bottom - 1}, bottomRight);
    };
    SRect face = r;
    if (mono) {
        FrameRect(r, 0x000000);
        face = r.Inflated(-1, -1);
    } else if (flat) {
        FrameRect(r, kShadow);
        face = r.Inflated(-1, -1);
    } else if (pushed) {
        FrameRect(r, kDarkShadow);
        FrameRect(r.Inflated(-1, -1), kShadow);
        face = r.Inflated(-2, -2);
    } else {
        edge(r, kHighlight, kDarkShadow);
        edge(r.Inflated(-1, -1), kLight, kShadow);
        face = r.Inflated(-2, -2);
    }
    FillRect(face, kFace);
    if (kind == EFrameControl::ButtonPush)
        return;

    // The arrow glyph: a filled triangle centred in the face, moved by one pixel when pushed.
    // Row i of the triangle is 2i+1 pixels long, k rows in all; only the rows within the clip
    // box are filled, so a control of any size costs what it shows.
    const TColor glyph = (state & kFcsInactive) ? kShadow : 0x000000;
    const int64_t width = int64_t(r.right) - r.left, height = int64_t(r.bottom) - r.top;
    const int64_t k = std::max<int64_t>(1, (std::min(width, height) + 1) / 4);
    const int64_t shift = pushed && !flat ? 1 : 0;
    const int64_t cx = r.left + width / 2 + shift, cy = r.top + height / 2 + shift;
    const bool vertical = kind == EFrameControl::ScrollUp || kind == EFrameControl::ScrollDown;
    const bool forward = kind == EFrameControl::ScrollUp || kind == EFrameControl::ScrollLeft;
    // The row of the tip and the middle of the rows, along and across the arrow.
    const int64_t tip = (vertical ? cy : cx) + (forward ? -(k / 2) : k / 2);
    const int64_t middle = vertical ? cx : cy;
    const SRect box = ClipBox();
    const int64_t lowest = vertical ? box.top : box.left, highest = (vertical ? box.bottom : box.right) - 1;
    const int64_t first = std::max<int64_t>(0, forward ? lowest - tip : tip - highest);
    const int64_t last = std::min<int64_t>(k - 1, forward ? highest - tip : tip - lowest);
    for (int64_t i = first; i <= last; ++i) {
        const int along = SaturateToInt(forward ? tip + i : tip - i);
        const int from = SaturateToInt(middle - i), to = SaturateToInt(middle + i + 1);
        if (vertical)
            FillRect({from, along, to, along + 1}, glyph);
        else
            FillRect({along, from, along + 1, to}, glyph);
    }
}

} // namespace qlx
