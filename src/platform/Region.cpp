#include "platform/Region.h"

#include <QPolygon>

namespace qlx {

CRegion::CRegion(const SRect& rect)
{
    SRect r = rect.Normalized();
    if (!r.IsEmpty())
        m_region = QRegion(r.left, r.top, r.Width(), r.Height());
}

CRegion CRegion::FromRects(const std::vector<SRect>& rects)
{
    // setRects wants disjoint bands; uniting keeps overlapping input correct.
    QRegion region;
    for (const SRect& r : rects)
        if (!r.IsEmpty())
            region += QRect(r.left, r.top, r.Width(), r.Height());
    return CRegion(region);
}

CRegion CRegion::FromPolygon(const std::vector<SPoint>& points, EFillMode mode)
{
    if (points.size() < 3)
        return CRegion();
    QPolygon polygon;
    polygon.reserve(int(points.size()));
    for (const SPoint& p : points)
        polygon << QPoint(p.x, p.y);
    return CRegion(QRegion(polygon, mode == EFillMode::Alternate ? Qt::OddEvenFill : Qt::WindingFill));
}

CRegion CRegion::FromEllipse(const SRect& rect)
{
    SRect r = rect.Normalized();
    if (r.IsEmpty())
        return CRegion();
    return CRegion(QRegion(r.left, r.top, r.Width(), r.Height(), QRegion::Ellipse));
}

bool CRegion::Intersects(const SRect& rect) const
{
    SRect r = rect.Normalized();
    return !r.IsEmpty() && m_region.intersects(QRect(r.left, r.top, r.Width(), r.Height()));
}

SRect CRegion::BoundingRect() const
{
    if (m_region.isEmpty())
        return {};
    QRect b = m_region.boundingRect();
    return SRect::FromSize(b.x(), b.y(), b.width(), b.height());
}

std::vector<SRect> CRegion::Rects() const
{
    std::vector<SRect> out;
    out.reserve(size_t(m_region.rectCount()));
    for (const QRect& r : m_region)
        out.push_back(SRect::FromSize(r.x(), r.y(), r.width(), r.height()));
    return out;
}

void CRegion::Unite(const SRect& rect)
{
    SRect r = rect.Normalized();
    if (!r.IsEmpty())
        m_region += QRect(r.left, r.top, r.Width(), r.Height());
}

} // namespace qlx
