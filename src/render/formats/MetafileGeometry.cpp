#include "render/formats/MetafileGeometry.h"

#include <algorithm>
#include <cmath>

namespace qlx {

SAffine SAffine::Then(const SAffine& n) const
{
    SAffine r;
    r.m11 = m11 * n.m11 + m12 * n.m21;
    r.m12 = m11 * n.m12 + m12 * n.m22;
    r.m21 = m21 * n.m11 + m22 * n.m21;
    r.m22 = m21 * n.m12 + m22 * n.m22;
    r.dx = dx * n.m11 + dy * n.m21 + n.dx;
    r.dy = dx * n.m12 + dy * n.m22 + n.dy;
    return r;
}

bool SAffine::IsFinite() const
{
    return std::isfinite(m11) && std::isfinite(m12) && std::isfinite(m21) && std::isfinite(m22) &&
           std::isfinite(dx) && std::isfinite(dy);
}

double SAffine::MeanScale() const
{
    return std::sqrt(std::abs(m11 * m22 - m12 * m21));
}

int RoundClamped(double v, int low, int high)
{
    if (std::isnan(v))
        return low;
    return int(std::lround(std::clamp(v, double(low), double(high))));
}

void FlattenBezier(SPointF p0, SPointF c1, SPointF c2, SPointF p3, std::vector<SPointF>& out)
{
    auto dist = [](SPointF a, SPointF b) { return std::hypot(b.x - a.x, b.y - a.y); };
    const double length = dist(p0, c1) + dist(c1, c2) + dist(c2, p3);
    // About one segment per 4 pixels of control polygon, at least 2 and at most 64.
    const int steps = std::isfinite(length) ? int(std::clamp(length / 4.0, 2.0, 64.0)) : 2;
    for (int i = 1; i <= steps; ++i) {
        const double t = double(i) / steps, u = 1 - t;
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        out.push_back({a * p0.x + b * c1.x + c * c2.x + d * p3.x, a * p0.y + b * c1.y + c * c2.y + d * p3.y});
    }
}

std::vector<SPointF> FlattenBezierChain(const std::vector<SPointF>& points)
{
    if (points.empty())
        return {};
    std::vector<SPointF> flat{points[0]};
    for (size_t i = 1; i + 2 < points.size(); i += 3)
        FlattenBezier(points[i - 1], points[i], points[i + 1], points[i + 2], flat);
    return flat;
}

namespace {

constexpr double kTwoPi = 6.283185307179586;

int SegmentsFor(double rx, double ry, double sweep)
{
    const double perimeter = std::abs(sweep) * std::max(std::abs(rx), std::abs(ry));
    // Clamped as a double: a perimeter beyond the int range has no int to become.
    return std::isfinite(perimeter) ? int(std::clamp(perimeter / 3.0, 8.0, 256.0)) : 8;
}

// The points of an elliptic arc around (cx, cy) from angle a0 (counter-clockwise on screen, y
// down) over `sweep`, both ends included, in as many segments as its length asks for.
std::vector<SPointF> SampleArc(double cx, double cy, double rx, double ry, double a0, double sweep)
{
    const int n = SegmentsFor(rx, ry, sweep);
    std::vector<SPointF> pts;
    pts.reserve(size_t(n) + 1);
    for (int i = 0; i <= n; ++i) {
        const double a = a0 + sweep * i / n;
        pts.push_back({cx + rx * std::cos(a), cy - ry * std::sin(a)});
    }
    return pts;
}

} // namespace

std::vector<SPointF> EllipsePoints(double l, double t, double r, double b)
{
    const double cx = (l + r) / 2, cy = (t + b) / 2, rx = (r - l) / 2, ry = (b - t) / 2;
    std::vector<SPointF> pts = SampleArc(cx, cy, rx, ry, 0, kTwoPi);
    pts.pop_back();   // the ring's end is its first point
    return pts;
}

std::vector<SPointF> ArcPoints(double l, double t, double r, double b, SPointF start, SPointF end, bool clockwise)
{
    const double cx = (l + r) / 2, cy = (t + b) / 2, rx = (r - l) / 2, ry = (b - t) / 2;
    if (rx == 0 || ry == 0)
        return {};
    // Angles on the circle the ellipse is squeezed from, counter-clockwise on screen (y down).
    const double a0 = std::atan2(-(start.y - cy) / ry, (start.x - cx) / rx);
    const double a1 = std::atan2(-(end.y - cy) / ry, (end.x - cx) / rx);
    double sweep = a1 - a0;
    if (clockwise) {
        while (sweep >= 0)
            sweep -= kTwoPi;
    } else {
        while (sweep <= 0)
            sweep += kTwoPi;
    }
    if (!std::isfinite(sweep))
        return {};
    return SampleArc(cx, cy, rx, ry, a0, sweep);
}

std::vector<SPointF> AngleArcPoints(SPointF c, double radius, double startDegrees, double sweepDegrees)
{
    const double a0 = startDegrees * kTwoPi / 360.0;
    const double sweep = std::clamp(sweepDegrees, -3600.0, 3600.0) * kTwoPi / 360.0;
    if (!std::isfinite(a0) || !std::isfinite(sweep) || !std::isfinite(radius))
        return {};
    return SampleArc(c.x, c.y, radius, radius, a0, sweep);
}

} // namespace qlx
