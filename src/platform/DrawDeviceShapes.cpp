// Rectangles, ellipses, polygons and the classic 3-D controls.

#include "platform/DrawDevice.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>

namespace qlx {

namespace {

QColor ToQColor(TColor c)
{
    return QColor(ColorRed(c), ColorGreen(c), ColorBlue(c));
}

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
    if (r.Width() < 1 || r.Height() < 1)
        return;
    OutlinedShapePainter().drawEllipse(OutlineBox(r));
}

void CDrawDevice::Polygon(const std::vector<SPoint>& points, EFillMode mode)
{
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
    if (r.Width() < 1 || r.Height() < 1)
        return;
    OutlinedShapePainter().drawRoundedRect(OutlineBox(r), ellipseWidth / 2.0, ellipseHeight / 2.0, Qt::AbsoluteSize);
}

void CDrawDevice::DrawFocusRect(const SRect& rect)
{
    const SRect r = rect.Normalized();
    if (r.IsEmpty())
        return;
    auto flip = [this](int x, int y) {
        const int ix = x - m_state.origin.x, iy = y - m_state.origin.y;
        if (((x + y) & 1) == 0 && PixelVisible(ix, iy))
            reinterpret_cast<uint32_t*>(m_image.scanLine(iy))[ix] ^= 0x00FFFFFFu;
    };
    for (int x = r.left; x < r.right; ++x) {
        flip(x, r.top);
        if (r.bottom - 1 > r.top)
            flip(x, r.bottom - 1);
    }
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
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
    const TColor glyph = (state & kFcsInactive) ? kShadow : 0x000000;
    const int size = std::min(r.Width(), r.Height());
    const int k = std::max(1, (size + 1) / 4);   // triangle height; base 2k-1
    int cx = r.left + r.Width() / 2;
    int cy = r.top + r.Height() / 2;
    if (pushed && !flat) {
        ++cx;
        ++cy;
    }
    for (int i = 0; i < k; ++i) {
        const int half = i;   // row i of the triangle is 2i+1 pixels long
        switch (kind) {
        case EFrameControl::ScrollUp:
            FillRect({cx - half, cy - k / 2 + i, cx + half + 1, cy - k / 2 + i + 1}, glyph);
            break;
        case EFrameControl::ScrollDown:
            FillRect({cx - half, cy + k / 2 - i, cx + half + 1, cy + k / 2 - i + 1}, glyph);
            break;
        case EFrameControl::ScrollLeft:
            FillRect({cx - k / 2 + i, cy - half, cx - k / 2 + i + 1, cy + half + 1}, glyph);
            break;
        case EFrameControl::ScrollRight:
            FillRect({cx + k / 2 - i, cy - half, cx + k / 2 - i + 1, cy + half + 1}, glyph);
            break;
        default:
            break;
        }
    }
}

} // namespace qlx
