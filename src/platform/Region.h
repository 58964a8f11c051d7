#pragma once
// A set of pixels made of rectangles, like the original platform's regions: built from rectangles
// or polygons and combined by union, intersection, difference and exclusive or. Used for clipping
// drawing, for child-window clip shapes and for shaped windows. Page pixel coordinates.

#include "platform/Geometry.h"

#include <QRegion>

#include <vector>

namespace qlx {

enum class EFillMode : uint8_t {
    Alternate,   // even-odd: a point is inside when a ray from it crosses the outline an odd number of times
    Winding,     // non-zero winding
};

// Regions hold page pixels within +-kRegionRange. Every device shows a small part of the page
// near its origin, so a rectangle cut to that range covers the same pixels on any device, and the
// width and height of what Qt is given always fit an int.
inline constexpr int kRegionRange = 1 << 29;
// The rectangle as a Qt rectangle, cut to +-kRegionRange (empty for an empty rectangle).
QRect ToQRect(const SRect& rect);

class CRegion {
public:
    CRegion() = default;
    explicit CRegion(const SRect& rect);
    explicit CRegion(const QRegion& region) : m_region(region) {}

    static CRegion FromRects(const std::vector<SRect>& rects);
    // The pixels inside the closed polygon; with the points as the original polygon regions took
    // them (the outline's right and bottom pixels are outside).
    static CRegion FromPolygon(const std::vector<SPoint>& points, EFillMode mode = EFillMode::Alternate);
    // The ellipse inscribed in the rectangle.
    static CRegion FromEllipse(const SRect& rect);

    bool IsEmpty() const { return m_region.isEmpty(); }
    bool Contains(SPoint p) const { return m_region.contains(QPoint(p.x, p.y)); }
    // Whether any pixel of the rectangle lies in the region.
    bool Intersects(const SRect& rect) const;
    SRect BoundingRect() const;
    // The rectangles the region is made of (disjoint, in bands from top to bottom).
    std::vector<SRect> Rects() const;

    CRegion United(const CRegion& other) const { return CRegion(m_region.united(other.m_region)); }
    CRegion Intersected(const CRegion& other) const { return CRegion(m_region.intersected(other.m_region)); }
    CRegion Subtracted(const CRegion& other) const { return CRegion(m_region.subtracted(other.m_region)); }
    CRegion Xored(const CRegion& other) const { return CRegion(m_region.xored(other.m_region)); }
    // Moved by (dx, dy), and cut to the range again.
    CRegion Translated(int64_t dx, int64_t dy) const;
    // Moved so that (x, y) becomes the origin.
    CRegion RelativeTo(int x, int y) const { return Translated(-int64_t(x), -int64_t(y)); }

    void Unite(const SRect& rect);
    void Unite(const CRegion& other) { m_region += other.m_region; }
    void Clear() { m_region = QRegion(); }

    const QRegion& qt() const { return m_region; }
    friend bool operator==(const CRegion& a, const CRegion& b) { return a.m_region == b.m_region; }

private:
    QRegion m_region;
};

} // namespace qlx
