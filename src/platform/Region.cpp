/*
 * Converts between page rectangles, whose right and bottom edges lie outside, and Qt's, whose
 * corners are both inside, and leaves the set operations to QRegion. Rectangles on their way in
 * pass through ToQRect, which cuts them to the range; Translated cuts again, since a move can push
 * pixels out. Input that covers nothing gives an empty region.
 */
#include "platform/Region.h"

#include <QPolygon>

#include <algorithm>

namespace qlx {

QRect ToQRect(const SRect& rect)
{
    if (rect.IsEmpty())
        return QRect();
    auto cut = [](int v) { return std::clamp(v, -kRegionRange, kRegionRange); };
    const int left = cut(rect.left), top = cut(rect.top), right = cut(rect.right), bottom = cut(rect.bottom);
    // A rectangle wholly beyond the range has both edges cut to the same value and so ends here.
    if (right <= left || bottom <= top)
        return QRect();
    // This QRect constructor takes the last pixel inside, hence the - 1: left 0 and right 10
    // become pixels 0 to 9, width 10.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

CRegion::CRegion(const SRect& rect)
{
    const QRect r = ToQRect(rect.Normalized());
    if (!r.isEmpty())
        m_region = QRegion(r);
}

CRegion CRegion::FromRects(const std::vector<SRect>& rects)
{
    // setRects wants disjoint bands; uniting keeps overlapping input correct.
    QRegion region;
    for (const SRect& r : rects)
        if (!r.IsEmpty())
            region += ToQRect(r);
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
    const QRect r = ToQRect(rect.Normalized());
    if (r.isEmpty())
        return CRegion();
    return CRegion(QRegion(r, QRegion::Ellipse));
}

CRegion CRegion::Translated(int64_t dx, int64_t dy) const
{
    // A move by more than twice the range leaves nothing within it.
    const int limit = 2 * kRegionRange;
    // The limit is 2^30, so the casts to int below lose nothing, and a coordinate within the range
    // stays below 2^31 after the move.
    if (m_region.isEmpty() || std::abs(dx) > limit || std::abs(dy) > limit)
        return CRegion();
    const QRegion moved = m_region.translated(int(dx), int(dy));
    const QRect range(QPoint(-kRegionRange, -kRegionRange), QPoint(kRegionRange - 1, kRegionRange - 1));
    // The intersection is needed only when the bounding box sticks out; otherwise the moved region
    // is returned as it is.
    return CRegion(range.contains(moved.boundingRect()) ? moved : moved.intersected(range));
}

bool CRegion::Intersects(const SRect& rect) const
{
    const QRect r = ToQRect(rect.Normalized());
    return !r.isEmpty() && m_region.intersects(r);
}

SRect CRegion::BoundingRect() const
{
    if (m_region.isEmpty())
        return {};
    QRect b = m_region.boundingRect();
    // Built from width and height because QRect::right() and bottom() name the last pixel inside,
    // one less than the edges of an SRect.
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
    const QRect r = ToQRect(rect.Normalized());
    if (!r.isEmpty())
        m_region += r;
}

} // namespace qlx
