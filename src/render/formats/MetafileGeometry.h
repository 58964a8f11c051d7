#pragma once
// Geometry the metafile player needs: affine transforms as the metafile's world transform gives
// them, and curves (Beziers, ellipses, arcs) flattened into points. Kept apart from the record
// handling so that both stay small.

#include "platform/Clipping.h"

#include <vector>

namespace qlx {

// x' = m11 x + m21 y + dx, y' = m12 x + m22 y + dy (the layout of the original transform record).
struct SAffine {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;

    SPointF Apply(SPointF p) const { return {m11 * p.x + m21 * p.y + dx, m12 * p.x + m22 * p.y + dy}; }
    SPointF ApplyVector(SPointF v) const { return {m11 * v.x + m21 * v.y, m12 * v.x + m22 * v.y}; }
    // This transform first, then `next`.
    SAffine Then(const SAffine& next) const;
    bool AxisAligned() const { return m12 == 0 && m21 == 0; }
    bool IsFinite() const;
    // The length one logical unit gets, on average over both directions.
    double MeanScale() const;
};

// The nearest int within [low, high]; `low` for a value that is not a number. Sizes scaled by a
// transform from the data can be anything a double holds.
int RoundClamped(double v, int low, int high);

// Appends the cubic Bezier from p0 (not appended) through c1, c2 to p3 as line points.
void FlattenBezier(SPointF p0, SPointF c1, SPointF c2, SPointF p3, std::vector<SPointF>& out);
// Joined cubic Beziers as line points from the first point on: each curve takes the three points
// after the end of the one before. Points left over that make no whole curve are not drawn.
std::vector<SPointF> FlattenBezierChain(const std::vector<SPointF>& points);

// The ellipse inscribed in the box as a closed ring of points (first point not repeated).
std::vector<SPointF> EllipsePoints(double left, double top, double right, double bottom);

// The arc of the ellipse in the box from the ray through `start` to the ray through `end`,
// counter-clockwise on screen unless `clockwise`; both end points on the ellipse are included.
// Equal rays give the whole ellipse.
std::vector<SPointF> ArcPoints(double left, double top, double right, double bottom, SPointF start, SPointF end,
                               bool clockwise);

// The arc of a circle from startDegrees sweeping sweepDegrees (positive counter-clockwise).
std::vector<SPointF> AngleArcPoints(SPointF centre, double radius, double startDegrees, double sweepDegrees);

} // namespace qlx
