#pragma once
// Shapes cut to the part of the page a device can show, before they are drawn. Coordinates from
// projects, scripts and pictures reach the whole 32-bit range; drawn as they stand they overflow
// the rasteriser's arithmetic and take time in proportion to their size. Cut to a box a little
// larger than the device, they draw the same pixels on it at the cost of what is seen.

#include "platform/Geometry.h"

#include <vector>

namespace qlx {

struct SPointF {
    double x = 0;
    double y = 0;
};

// The nearest whole pixel; coordinates beyond +-2^24 (or not numbers) are pulled in so that
// nothing made from them overflows.
SPoint RoundPoint(SPointF p);

// Whether every point lies within the box (its right and bottom edges included).
bool Inside(const std::vector<SPoint>& points, const SRect& box);
// Cuts the segment a-b to the box (Liang-Barsky); false when nothing of it lies inside.
bool ClipSegment(SPointF& a, SPointF& b, const SRect& box);
// Cuts a polygon to the box (Sutherland-Hodgman). Inside the box it fills the same pixels as the
// whole polygon under either fill rule; the edges it adds run along the box.
std::vector<SPoint> ClipPolygon(const std::vector<SPoint>& polygon, const SRect& box);
// The polygon itself when it lies within the box, else ClipPolygon.
std::vector<SPoint> PolygonWithin(const std::vector<SPoint>& polygon, const SRect& box);

} // namespace qlx
