/*
 * Cuts line segments and polygons down to a box and rounds the results to whole pixels.
 * PolygonWithin is the way in for polygons: it asks Inside first and runs ClipPolygon only when a
 * point lies outside. All sides of the box count as inside, right and bottom included.
 */
#include "platform/Clipping.h"

#include <cmath>

namespace qlx {

// Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3. NaN and infinity become 0, and
// the clamp to 16777216 either way keeps the conversion to int in range.
SPoint RoundPoint(SPointF p)
{
    static constexpr double kLimit = 1 << 24;
    auto one = [](double v) {
        if (!std::isfinite(v))
            return 0;
        return int(std::lround(std::clamp(v, -kLimit, kLimit)));
    };
    return {one(p.x), one(p.y)};
}

bool Inside(const std::vector<SPoint>& points, const SRect& box)
{
    for (const SPoint& p : points)
        if (p.x < box.left || p.x > box.right || p.y < box.top || p.y > box.bottom)
            return false;
    return true;
}

// Narrows the part t0 to t1 of the segment side by side. With x from 0 to 10, a segment from
// (-5,5) to (15,5) gets t0 0.25 and t1 0.75, hence (0,5) to (10,5). When it returns false, both
// points are unchanged.
bool ClipSegment(SPointF& a, SPointF& b, const SRect& box)
{
    double t0 = 0, t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    auto edge = [&](double p, double q) {
        // The segment runs parallel to this side, so it is either wholly within it or wholly
        // beyond it; dividing by p is impossible here.
        if (p == 0)
            return q >= 0;
        const double t = q / p;
        if (p < 0) {
            if (t > t1)
                return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0)
                return false;
            t1 = std::min(t1, t);
        }
        return true;
    };
    if (!edge(-dx, a.x - box.left) || !edge(dx, box.right - a.x) || !edge(-dy, a.y - box.top) ||
        !edge(dy, box.bottom - a.y))
        return false;
    const SPointF start = a;
    if (t1 < 1)
        b = {start.x + t1 * dx, start.y + t1 * dy};
    if (t0 > 0)
        a = {start.x + t0 * dx, start.y + t0 * dy};
    return true;
}

std::vector<SPoint> ClipPolygon(const std::vector<SPoint>& polygon, const SRect& box)
{
    std::vector<SPointF> ring;
    ring.reserve(polygon.size());
    for (const SPoint& p : polygon)
        ring.push_back({double(p.x), double(p.y)});
    // One pass per side of the box: keep what lies inside, add the crossing points.
    auto pass = [&ring](auto inside, auto cross) {
        std::vector<SPointF> out;
        for (size_t i = 0; i < ring.size(); ++i) {
            const SPointF a = ring[i], b = ring[(i + 1) % ring.size()];
            const bool ia = inside(a), ib = inside(b);
            if (ia)
                out.push_back(a);
            // Crossing points are computed only when the ends lie on different sides, so the
            // divisor in atX and atY is never zero.
            if (ia != ib)
                out.push_back(cross(a, b));
        }
        ring.swap(out);
    };
    auto atX = [](double x) {
        return [x](SPointF a, SPointF b) { return SPointF{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; };
    };
    auto atY = [](double y) {
        return [y](SPointF a, SPointF b) { return SPointF{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; };
    };
    const double l = box.left, r = box.right, t = box.top, b = box.bottom;
    // Each pass works on the ring the last one left, and rounding waits until the end so that its
    // error does not build up.
    pass([l](SPointF p) { return p.x >= l; }, atX(l));
    pass([r](SPointF p) { return p.x <= r; }, atX(r));
    pass([t](SPointF p) { return p.y >= t; }, atY(t));
    pass([b](SPointF p) { return p.y <= b; }, atY(b));
    std::vector<SPoint> out;
    out.reserve(ring.size());
    for (const SPointF& p : ring)
        out.push_back(RoundPoint(p));
    return out;
}

std::vector<SPoint> PolygonWithin(const std::vector<SPoint>& polygon, const SRect& box)
{
    return Inside(polygon, box) ? polygon : ClipPolygon(polygon, box);
}

} // namespace qlx
