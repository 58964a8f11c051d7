// The drawing records of the metafile player: shapes, paths, clipping, regions, bitmaps and text.

#include "platform/LittleEndian.h"
#include "render/formats/MetafilePlayback.h"
#include "render/formats/PictureFiles.h"
#include "render/pixels/PictureOps.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace qlx {

namespace {

// A path that grows beyond this many points stops taking more: the data could only make it that
// big through curves, and drawing it would take longer than any real picture.
constexpr size_t kMaxPathPoints = 1 << 22;
// Stands for "no clip" when a clip has to take part in region arithmetic: CombineClip starts from
// it, so that subtracting a region from an unset clip still has something finite to subtract from.
const SRect kEverything{-(1 << 24), -(1 << 24), 1 << 24, 1 << 24};
// Regions made of the picture's polygons reach this far beyond the device's clip box before they
// are cut: enough for any pen, and hostile coordinates millions of pixels away cost nothing.
constexpr int kGuardMargin = 256;

// Adds a polygon to a region of polygons filled as one: under the winding rule they unite, under
// the alternate rule their overlaps cancel.
void AddFilledPolygon(CRegion& region, const std::vector<SPoint>& polygon, bool winding)
{
    const CRegion part = CRegion::FromPolygon(polygon, winding ? EFillMode::Winding : EFillMode::Alternate);
    // With an outer square of 10 by 10 and an inner one of 4 by 4, uniting leaves an area of 100,
    // while the exclusive-or leaves 84 with a hole in the middle.
    region = winding ? region.United(part) : region.Xored(part);
}

// Style 5 is normally caught by ApplyPen before it gets here. Numbers outside 1 to 5 draw solid
// instead of failing.
EPenStyle DevicePenStyle(int style)
{
    switch (style) {
    case 1: return EPenStyle::Dash;
    case 2: return EPenStyle::Dot;
    case 3: return EPenStyle::DashDot;
    case 4: return EPenStyle::DashDotDot;
    case 5: return EPenStyle::Null;
    default: return EPenStyle::Solid;
    }
}

} // namespace

// ---- helpers -------------------------------------------------------------------------------------

std::vector<SPoint> CMetafilePlayback::ToDevice(const std::vector<SPointF>& logical) const
{
    const SAffine t = Transform();
    std::vector<SPoint> out;
    out.reserve(logical.size());
    for (const SPointF& p : logical)
        out.push_back(RoundPoint(t.Apply(p)));
    return out;
}

// Appends to `out` rather than replacing it, so that the "to" records can seed it with the current
// position. When the points don't fit in the record it returns false with `out` unchanged.
bool CMetafilePlayback::ReadPoints(const CMetafileRecord& r, size_t offset, uint32_t count, bool small,
                                   std::vector<SPointF>& out) const
{
    const size_t each = small ? 4 : 8;
    // The division comes first: it bounds `count` by the record's size before the product is
    // formed and before anything is reserved.
    if (count > r.Size() / each || !r.Has(offset, size_t(count) * each))
        return false;
    out.reserve(out.size() + count);
    for (uint32_t i = 0; i < count; ++i) {
        const size_t o = offset + size_t(i) * each;
        out.push_back(small ? SPointF{double(r.I16(o)), double(r.I16(o + 2))} : r.PointAt(o));
    }
    return true;
}

// Only two opposite corners are transformed, so the result matches the rectangle exactly only when
// the transform is axis-aligned; the shape records test that first. Normalising is needed because
// a negative scale swaps the edges.
SRect CMetafilePlayback::DeviceRect(double l, double t, double r, double b) const
{
    const SPoint a = ToDevice(SPointF{l, t}), c = ToDevice(SPointF{r, b});
    return SRect{a.x, a.y, c.x, c.y}.Normalized();
}

CRegion CMetafilePlayback::RegionOfLogicalRect(double l, double t, double r, double b) const
{
    if (Transform().AxisAligned())
        return CRegion(DeviceRect(l, t, r, b));
    // A turned or skewed rectangle is no longer a device rectangle, so all four corners go through
    // the transform and the region is built from the resulting polygon.
    return CRegion::FromPolygon(Guarded(ToDevice(std::vector<SPointF>{{l, t}, {r, t}, {r, b}, {l, b}})));
}

// The region data is a 32-byte header, with the rectangle count at offset 8, followed by
// rectangles of 16 bytes each. On failure `out` keeps what it held, because it is cleared only
// after the checks.
bool CMetafilePlayback::ReadRegion(const CMetafileRecord& r, size_t offset, uint32_t size, CRegion& out) const
{
    if (size < 32 || !r.Has(offset, size))
        return false;
    const uint32_t count = r.U32(offset + 8);
    // Dividing avoids overflow in count * 16, and the size test above keeps size - 32 from
    // wrapping. A size of 64 allows (64 - 32) / 16 = 2 rectangles.
    if (count > (size - 32) / 16)
        return false;
    out = CRegion();
    for (uint32_t i = 0; i < count; ++i) {
        const size_t o = offset + 32 + size_t(i) * 16;
        // Region corners go through m_playback alone, not through Transform() as the points of the
        // shape records do.
        const SPoint a = RoundPoint(m_playback.Apply(r.PointAt(o)));
        const SPoint b = RoundPoint(m_playback.Apply(r.PointAt(o + 8)));
        out.Unite(SRect{a.x, a.y, b.x, b.y}.Normalized());
    }
    return true;
}

void CMetafilePlayback::ApplyPen()
{
    const SMfPen& pen = m_state.pen;
    if (pen.style == 5) {
        m_dc.SetNullPen();
        return;
    }
    // One width has to serve both directions, so it is scaled by the square root of the
    // determinant: scales of 2 and 8 give 4, and a pen of width 3 becomes 12 pixels. The lower
    // bound of 1 keeps a zero-width pen visible, and also takes a NaN.
    const int width = RoundClamped(pen.width * Transform().MeanScale(), 1, 1000);
    // Wide pens are always solid, as they were on the original devices.
    m_dc.SetPen(pen.colour, width, width > 1 ? EPenStyle::Solid : DevicePenStyle(pen.style));
}

void CMetafilePlayback::ApplyBrush()
{
    if (m_state.brush.null)
        m_dc.SetNullBrush();
    else
        m_dc.SetBrush(m_state.brush.colour);
}

// Intersecting can only shrink a clip, so a new one is applied by going back to the saved
// unclipped state and saving that again at once. This relies on exactly one such state being on
// the device's stack whenever it is called; any other save must be restored before then.
void CMetafilePlayback::ApplyClip()
{
    m_dc.RestoreState();
    m_dc.SaveState();
    if (m_state.clip)
        m_dc.IntersectClipRegion(*m_state.clip);
}

void CMetafilePlayback::CombineClip(const CRegion& region, int mode)
{
    // An unset clip means unrestricted drawing, not an empty region, hence the large rectangle in
    // its place.
    const CRegion current = m_state.clip ? *m_state.clip : CRegion(kEverything);
    CRegion next;
    switch (mode) {
    case 1: next = current.Intersected(region); break;
    case 2: next = current.United(region); break;
    case 3: next = current.Xored(region); break;
    case 4: next = current.Subtracted(region); break;
    case 5: next = region; break;
    default: return;
    }
    // The clip is replaced by a new region and never altered in place, so a copy of the state that
    // shares the old pointer keeps the clip it had.
    m_state.clip = std::make_shared<const CRegion>(std::move(next));
    ApplyClip();
}

// Worked out anew on each call because the clip box changes with the clip. A box from (0, 0) to
// (800, 600) gives a guard from (-256, -256) to (1056, 856).
SRect CMetafilePlayback::Guard() const
{
    return m_dc.ClipBox().Inflated(kGuardMargin, kGuardMargin);
}

std::vector<SPoint> CMetafilePlayback::Guarded(const std::vector<SPoint>& polygon) const
{
    return PolygonWithin(polygon, Guard());
}

void CMetafilePlayback::Stroke(const std::vector<SPoint>& points, bool closed)
{
    // The size test also protects the points.front() below, which needs a point to exist.
    if (m_state.pen.style == 5 || points.size() < 2)
        return;
    ApplyPen();
    std::vector<SPoint> line = points;
    // A polyline has no closing edge of its own, so the first point is repeated at the end.
    if (closed)
        line.push_back(points.front());
    m_dc.Polyline(line);
}

// Collects device points, so a path is fixed by the transform in force when each piece was added,
// not by the one in force when it is filled or stroked.
void CMetafilePlayback::AddToPath(const std::vector<SPoint>& points, bool closed, bool continueFigure)
{
    size_t total = 0;
    for (const SFigure& f : m_path)
        total += f.points.size();
    // The whole batch is dropped when it would pass the limit; the figures already collected stay
    // and can still be drawn.
    if (total + points.size() > kMaxPathPoints)
        return;
    // Only an open last figure can be continued; after a closed one the points start a new figure.
    // Continued points begin with the current position, so the joint appears twice: (0,0) (10,0)
    // followed by a line to (10,10) adds (10,0) (10,10), which changes nothing in the outline.
    if (continueFigure && !m_path.empty() && !m_path.back().closed) {
        m_path.back().points.insert(m_path.back().points.end(), points.begin(), points.end());
        m_path.back().closed = closed;
        return;
    }
    m_path.push_back({points, closed});
}

// Expects the old current position as the first point and does not move m_state.position; each
// caller does that itself.
void CMetafilePlayback::LineFromPosition(const std::vector<SPointF>& logical)
{
    const std::vector<SPoint> points = ToDevice(logical);
    if (m_inPath)
        AddToPath(points, false, true);
    else
        Stroke(points, false);
}

// The common end of most shape records: an open path takes the points and nothing is drawn,
// otherwise they are stroked or drawn at once. While a path is being recorded `filled` has no
// effect, since the later path record decides between filling and stroking.
void CMetafilePlayback::PolyShape(const std::vector<SPointF>& logical, bool closed, bool filled)
{
    const std::vector<SPoint> points = ToDevice(logical);
    if (m_inPath) {
        AddToPath(points, closed, false);
        return;
    }
    if (!filled) {
        Stroke(points, closed);
        return;
    }
    if (points.size() < 2)
        return;
    // Pen and brush are set right before the drawing call, so a change of state or a clip reset in
    // between records cannot leave old ones selected.
    ApplyPen();
    ApplyBrush();
    m_dc.Polygon(points, m_state.winding ? EFillMode::Winding : EFillMode::Alternate);
}

void CMetafilePlayback::ClosedCurve(const std::vector<SPointF>& logical, bool filled)
{
    PolyShape(logical, true, filled);
}

CRegion CMetafilePlayback::PathRegion() const
{
    CRegion region;
    // The `closed` flag is not consulted: open figures are filled as if closed. Those with fewer
    // than three points enclose no area and are left out.
    for (const SFigure& f : m_path)
        if (f.points.size() >= 3)
            AddFilledPolygon(region, Guarded(f.points), m_state.winding);
    return region;
}

// ---- lines and polygons --------------------------------------------------------------------------

void CMetafilePlayback::OnPolygon(const CMetafileRecord& r)
{
    std::vector<SPointF> pts;
    // Type 86 is the form with 16-bit coordinates. In all these records the count sits at offset
    // 24 and the points follow from 28.
    if (ReadPoints(r, 28, r.U32(24), r.Type() == 86, pts))
        PolyShape(pts, true, true);
}

void CMetafilePlayback::OnPolyline(const CMetafileRecord& r)
{
    std::vector<SPointF> pts;
    if (ReadPoints(r, 28, r.U32(24), r.Type() == 87, pts))
        PolyShape(pts, false, false);
}

void CMetafilePlayback::OnPolyBezier(const CMetafileRecord& r)
{
    std::vector<SPointF> pts;
    if (!ReadPoints(r, 28, r.U32(24), r.Type() == 85, pts) || pts.empty())
        return;
    // The curves are flattened in logical units, before the transform, so the number of segments
    // follows the logical length of the control polygon.
    PolyShape(FlattenBezierChain(pts), false, false);
}

void CMetafilePlayback::OnPolylineTo(const CMetafileRecord& r)
{
    std::vector<SPointF> pts{m_state.position};
    // The seed counts as one point, so fewer than two means the record brought none and the
    // position stays where it was.
    if (!ReadPoints(r, 28, r.U32(24), r.Type() == 89, pts) || pts.size() < 2)
        return;
    m_state.position = pts.back();
    LineFromPosition(pts);
}

void CMetafilePlayback::OnPolyBezierTo(const CMetafileRecord& r)
{
    std::vector<SPointF> pts{m_state.position};
    // One curve needs four points: the current position and three from the record.
    if (!ReadPoints(r, 28, r.U32(24), r.Type() == 88, pts) || pts.size() < 4)
        return;
    // Flattening uses the old position as the first curve's start. With 5 points in the record pts
    // holds 6, one whole curve is drawn, and (6 - 1) / 3 * 3 = 3 picks its end; the two left over
    // are ignored both in the drawing and in the position.
    const std::vector<SPointF> flat = FlattenBezierChain(pts);
    // The position moves to the end of the last whole curve.
    m_state.position = pts[(pts.size() - 1) / 3 * 3];
    LineFromPosition(flat);
}

namespace {

// The polygon counts of a poly-poly record, checked against the total and the record.
bool ReadCounts(const CMetafileRecord& r, std::vector<uint32_t>& counts)
{
    const uint32_t polys = r.U32(24), total = r.U32(28);
    if (polys > r.Size() / 4 || !r.Has(32, size_t(polys) * 4))
        return false;
    // The sum is 64 bits wide so that it cannot wrap: counts of 4294967295 and 2 give 4294967297
    // and not a harmless-looking 1.
    uint64_t sum = 0;
    for (uint32_t i = 0; i < polys; ++i) {
        counts.push_back(r.U32(32 + size_t(i) * 4));
        sum += counts.back();
    }
    return sum == total;
}

} // namespace

// Cuts the record's single run of points into polygons. The points start right after the count
// table, so their offset depends on how many polygons there are.
bool CMetafilePlayback::ReadPolygons(const CMetafileRecord& r, bool small,
                                     std::vector<std::vector<SPointF>>& polygons) const
{
    std::vector<uint32_t> counts;
    std::vector<SPointF> points;
    if (!ReadCounts(r, counts) || !ReadPoints(r, 32 + counts.size() * 4, r.U32(28), small, points))
        return false;
    // The counts add up to the points.
    polygons.reserve(counts.size());
    // The iterator cannot run past the end, because ReadCounts has matched the sum of the counts
    // with the total that ReadPoints read.
    auto at = points.begin();
    for (uint32_t n : counts) {
        // A count of zero gives an empty polygon; it is kept here and falls out at the size tests
        // when drawn.
        polygons.emplace_back(at, at + std::ptrdiff_t(n));
        at += std::ptrdiff_t(n);
    }
    return true;
}

void CMetafilePlayback::OnPolyPolyline(const CMetafileRecord& r)
{
    std::vector<std::vector<SPointF>> lines;
    if (!ReadPolygons(r, r.Type() == 90, lines))
        return;
    for (const std::vector<SPointF>& line : lines)
        PolyShape(line, false, false);
}

void CMetafilePlayback::OnPolyPolygon(const CMetafileRecord& r)
{
    std::vector<std::vector<SPointF>> polygons;
    if (!ReadPolygons(r, r.Type() == 91, polygons))
        return;
    std::vector<std::vector<SPoint>> rings;
    for (const std::vector<SPointF>& polygon : polygons)
        rings.push_back(ToDevice(polygon));
    if (m_inPath) {
        // Each ring becomes its own closed figure; PathRegion later combines them by the same rule
        // as the direct fill below.
        for (const auto& ring : rings)
            AddToPath(ring, true, false);
        return;
    }
    // The rings fill together, so that inner rings make holes under the alternate rule.
    if (!m_state.brush.null) {
        CRegion region;
        for (const auto& ring : rings)
            if (ring.size() >= 3)
                AddFilledPolygon(region, Guarded(ring), m_state.winding);
        m_dc.FillRegion(region, m_state.brush.colour);
    }
    // The outlines come after the fill, which would otherwise cover the inner half of wide
    // strokes. They are drawn even when the brush is null.
    for (const auto& ring : rings)
        Stroke(ring, true);
}

void CMetafilePlayback::OnPolyDraw(const CMetafileRecord& r)
{
    const uint32_t count = r.U32(24);
    const bool small = r.Type() == 92;
    std::vector<SPointF> pts;
    if (!ReadPoints(r, 28, count, small, pts))
        return;
    // One type byte per point follows the point array: with 10 small points the types begin at 28
    // + 40 = 68.
    const size_t typesAt = 28 + size_t(count) * (small ? 4 : 8);
    if (!r.Has(typesAt, count))
        return;
    std::vector<SPointF> figure{m_state.position};
    // Draws what has been gathered but does not empty it; the code that calls it resets `figure`
    // where a new one begins. A lone starting point draws nothing.
    auto flush = [&](bool closed) {
        if (figure.size() >= 2)
            PolyShape(figure, closed, false);
    };
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t type = r.At(typesAt)[i];
        // The lowest bit only says whether to close the figure, so it is masked off here and
        // tested after the switch: type 3 is a line that also closes.
        switch (type & ~1u) {
        case 6:   // move to
            flush(false);
            figure.assign(1, pts[i]);
            break;
        case 2:   // line to
            figure.push_back(pts[i]);
            break;
        case 4:   // Bezier to: this point and the next two
            if (i + 2 < count) {
                // FlattenBezier takes its points by value, so figure.back() stays valid as the
                // start even though the results are appended to the same vector. The start itself
                // is not added again.
                FlattenBezier(figure.back(), pts[i], pts[i + 1], pts[i + 2], figure);
                i += 2;
            }
            break;
        default: break;
        }
        if (type & 1) {   // close figure
            flush(true);
            // After closing, drawing resumes from the figure's first point, which also becomes the
            // current position if nothing follows.
            figure.assign(1, figure.empty() ? pts[i] : figure.front());
        }
    }
    flush(false);
    if (!figure.empty())
        m_state.position = figure.back();
}

void CMetafilePlayback::OnSetPixel(const CMetafileRecord& r)
{
    // Pixels have no outline to contribute, so they are skipped while a path is recorded. The mask
    // keeps the 24 colour bits.
    if (!m_inPath)
        m_dc.SetPixel(ToDevice(r.PointAt(8)), r.U32(16) & 0xFFFFFF);
}

void CMetafilePlayback::OnLineTo(const CMetafileRecord& r)
{
    const SPointF to = r.PointAt(8);
    LineFromPosition({m_state.position, to});
    m_state.position = to;
}

// ---- rectangles, ellipses and arcs ---------------------------------------------------------------

void CMetafilePlayback::OnRectangle(const CMetafileRecord& r)
{
    const double l = r.I32(8), t = r.I32(12), rt = r.I32(16), b = r.I32(20);
    // The device's own rectangle call can neither add to a path nor turn, so in both cases the
    // corners are passed on as a polygon.
    if (m_inPath || !Transform().AxisAligned()) {
        ClosedCurve({{l, t}, {rt, t}, {rt, b}, {l, b}}, true);
        return;
    }
    ApplyPen();
    ApplyBrush();
    m_dc.Rectangle(DeviceRect(l, t, rt, b));
}

void CMetafilePlayback::OnRoundRect(const CMetafileRecord& r)
{
    const double l = r.I32(8), t = r.I32(12), rt = r.I32(16), b = r.I32(20);
    const SAffine tr = Transform();
    if (m_inPath || !tr.AxisAligned()) {
        ClosedCurve({{l, t}, {rt, t}, {rt, b}, {l, b}}, true);
        return;
    }
    ApplyPen();
    ApplyBrush();
    // The corner size is a length, so only the scale factors apply, without their sign: 10 by 20
    // under scales of 2 and -0.5 becomes 20 by 10 pixels.
    const SPoint corner = RoundPoint({std::abs(r.I32(24) * tr.m11), std::abs(r.I32(28) * tr.m22)});
    m_dc.RoundRect(DeviceRect(l, t, rt, b), corner.x, corner.y);
}

void CMetafilePlayback::OnEllipse(const CMetafileRecord& r)
{
    const double l = r.I32(8), t = r.I32(12), rt = r.I32(16), b = r.I32(20);
    if (m_inPath || !Transform().AxisAligned()) {
        ClosedCurve(EllipsePoints(l, t, rt, b), true);
        return;
    }
    ApplyPen();
    ApplyBrush();
    m_dc.Ellipse(DeviceRect(l, t, rt, b));
}

// The four arc records share one layout: the bounding box at 8, then the points that give the
// start and end directions at 24 and 32. `kind` decides only how the sampled arc is finished.
void CMetafilePlayback::ArcRecord(const CMetafileRecord& r, int kind)
{
    const double l = r.I32(8), t = r.I32(12), rt = r.I32(16), b = r.I32(20);
    std::vector<SPointF> arc = ArcPoints(l, t, rt, b, r.PointAt(24), r.PointAt(32), m_state.arcClockwise);
    // The arc is empty when the box has no width or no height, or when the angles are not finite.
    // Leaving here also keeps arc.back() valid and the position unchanged.
    if (arc.empty())
        return;
    switch (kind) {
    case 0: PolyShape(arc, false, false); break;
    case 1: ClosedCurve(arc, true); break;
    case 2:
        // The centre goes after the arc's last point, so the closing edge from it back to the
        // start forms the second radius.
        arc.push_back({(l + rt) / 2, (t + b) / 2});
        ClosedCurve(arc, true);
        break;
    default: {   // arc-to: a line from the current position to the arc's start
        // The old position has to be inserted before it is overwritten by the arc's end.
        arc.insert(arc.begin(), m_state.position);
        m_state.position = arc.back();
        LineFromPosition(arc);
        break;
    }
    }
}

void CMetafilePlayback::OnArc(const CMetafileRecord& r) { ArcRecord(r, 0); }
void CMetafilePlayback::OnChord(const CMetafileRecord& r) { ArcRecord(r, 1); }
void CMetafilePlayback::OnPie(const CMetafileRecord& r) { ArcRecord(r, 2); }
void CMetafilePlayback::OnArcTo(const CMetafileRecord& r) { ArcRecord(r, 3); }

void CMetafilePlayback::OnAngleArc(const CMetafileRecord& r)
{
    // The angles are in degrees, and a sweep beyond ten full turns is cut to 3600. As with arc-to,
    // a line joins the current position to the arc's start.
    std::vector<SPointF> arc = AngleArcPoints(r.PointAt(8), double(r.U32(16)), r.F32(20), r.F32(24));
    if (arc.empty())
        return;
    arc.insert(arc.begin(), m_state.position);
    m_state.position = arc.back();
    LineFromPosition(arc);
}

// ---- paths and clipping --------------------------------------------------------------------------

void CMetafilePlayback::OnBeginPath(const CMetafileRecord&)
{
    // A path passes through two stages: m_inPath while shapes are being collected, m_pathDone once
    // it is ended and ready for use. Beginning again throws away whatever was collected or left
    // unused.
    m_inPath = true;
    m_pathDone = false;
    m_path.clear();
}

void CMetafilePlayback::OnEndPath(const CMetafileRecord&)
{
    // An end without a begin does not make a path ready, nor does it undo one that already is.
    if (m_inPath)
        m_pathDone = true;
    m_inPath = false;
}

void CMetafilePlayback::OnCloseFigure(const CMetafileRecord&)
{
    // The flag also makes the next line start a new figure, since AddToPath continues only open
    // ones.
    if (m_inPath && !m_path.empty())
        m_path.back().closed = true;
}

void CMetafilePlayback::OnFillPath(const CMetafileRecord&)
{
    // A finished path can be used once: drawing it, or even calling this with a null brush,
    // empties it.
    if (m_pathDone && !m_state.brush.null)
        m_dc.FillRegion(PathRegion(), m_state.brush.colour);
    m_path.clear();
    m_pathDone = false;
}

void CMetafilePlayback::OnStrokePath(const CMetafileRecord&)
{
    if (m_pathDone)
        for (const SFigure& f : m_path)
            Stroke(f.points, f.closed);
    m_path.clear();
    m_pathDone = false;
}

void CMetafilePlayback::OnStrokeAndFillPath(const CMetafileRecord&)
{
    if (m_pathDone) {
        if (!m_state.brush.null)
            m_dc.FillRegion(PathRegion(), m_state.brush.colour);
        // Unlike OnStrokePath, this closes every figure, so that the stroke follows the whole edge
        // of the filled area.
        for (const SFigure& f : m_path)
            Stroke(f.points, true);
    }
    m_path.clear();
    m_pathDone = false;
}

void CMetafilePlayback::OnAbortPath(const CMetafileRecord&)
{
    m_inPath = m_pathDone = false;
    m_path.clear();
}

void CMetafilePlayback::OnSelectClipPath(const CMetafileRecord& r)
{
    // The region is built with the fill rule in force now, not the one in force while the path was
    // recorded.
    if (m_pathDone)
        CombineClip(PathRegion(), r.I32(8));
    m_path.clear();
    m_pathDone = false;
}

void CMetafilePlayback::OnIntersectClipRect(const CMetafileRecord& r)
{
    CombineClip(RegionOfLogicalRect(r.I32(8), r.I32(12), r.I32(16), r.I32(20)), 1);
}

void CMetafilePlayback::OnExcludeClipRect(const CMetafileRecord& r)
{
    CombineClip(RegionOfLogicalRect(r.I32(8), r.I32(12), r.I32(16), r.I32(20)), 4);
}

void CMetafilePlayback::OnExtSelectClipRgn(const CMetafileRecord& r)
{
    const uint32_t size = r.U32(8);
    const int mode = r.I32(12);
    // Replacing the clip with no region means removing it, which is different from an empty region
    // that would hide everything.
    if (mode == 5 && size == 0) {
        m_state.clip.reset();
        ApplyClip();
        return;
    }
    CRegion region;
    // Unreadable region data leaves the clip as it was.
    if (ReadRegion(r, 16, size, region))
        CombineClip(region, mode);
}

void CMetafilePlayback::OnOffsetClipRgn(const CMetafileRecord& r)
{
    if (!m_state.clip)
        return;
    // The offset is a distance and not a place, so it goes through ApplyVector rather than Apply.
    const SPoint d = RoundPoint(Transform().ApplyVector(r.PointAt(8)));
    m_state.clip = std::make_shared<const CRegion>(m_state.clip->Translated(d.x, d.y));
    ApplyClip();
}

// ---- regions -------------------------------------------------------------------------------------

namespace {

// Handles with the top bit set name built-in brushes, running from white to black: 0x80000004 is
// black. Any index from 5 up gives a null brush. Other handles index the object table, and one
// that is out of range or not a brush yields the fallback.
SMfBrush BrushOf(const std::vector<SMfObject>& objects, uint32_t handle, const SMfBrush& fallback)
{
    if (handle & 0x80000000u) {
        static constexpr TColor kStock[5] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
        const uint32_t i = handle & 0x7FFFFFFFu;
        if (i < 5)
            return {false, kStock[i]};
        return {true, 0};
    }
    if (handle < objects.size() && objects[handle].kind == SMfObject::EKind::Brush)
        return objects[handle].brush;
    return fallback;
}

} // namespace

void CMetafilePlayback::OnFillRgn(const CMetafileRecord& r)
{
    CRegion region;
    const SMfBrush brush = BrushOf(m_objects, r.U32(28), m_state.brush);
    // The brush is tested first, so no region is read when there is nothing to fill it with.
    if (!brush.null && ReadRegion(r, 32, r.U32(24), region))
        m_dc.FillRegion(region, brush.colour);
}

void CMetafilePlayback::OnPaintRgn(const CMetafileRecord& r)
{
    CRegion region;
    if (!m_state.brush.null && ReadRegion(r, 28, r.U32(24), region))
        m_dc.FillRegion(region, m_state.brush.colour);
}

void CMetafilePlayback::OnFrameRgn(const CMetafileRecord& r)
{
    CRegion region;
    const SMfBrush brush = BrushOf(m_objects, r.U32(28), m_state.brush);
    if (brush.null || !ReadRegion(r, 40, r.U32(24), region))
        return;
    // At least 1, because a shift of zero would wear nothing away and leave no frame.
    const int w = std::clamp(r.I32(32), 1, 1000), h = std::clamp(r.I32(36), 1, 1000);
    // The frame is what the region loses when it is worn away by the stroke size on every side.
    const CRegion inner = region.Intersected(region.Translated(w, 0))
                              .Intersected(region.Translated(-w, 0))
                              .Intersected(region.Translated(0, h))
                              .Intersected(region.Translated(0, -h));
    // For a region from 0 to 100 across and w = 3, the two shifted copies leave 3 to 97 in common,
    // so the frame is 3 pixels wide at each side.
    m_dc.FillRegion(region.Subtracted(inner), brush.colour);
}

// ---- bitmaps -------------------------------------------------------------------------------------

namespace {

// Whether the information block describes rows stored bottom-up (positive height).
bool StoredBottomUp(std::span<const uint8_t> info)
{
    if (info.size() < 12)
        return true;
    // The 12-byte header keeps its height as 16 bits at offset 6; the longer ones have 32 bits at
    // offset 8, which the length test above also covers.
    if (LoadLE32(&info[0]) == 12)
        return int16_t(LoadLE16(&info[6])) > 0;
    return int32_t(LoadLE32(&info[8])) > 0;
}

CPicture Mirrored(const CPicture& p, bool horizontal, bool vertical)
{
    CPicture out = p;
    for (int y = 0; y < p.height; ++y) {
        // In a picture of height 4, row 0 is taken from row 3 and row 1 from row 2.
        const int sy = vertical ? p.height - 1 - y : y;
        for (int x = 0; x < p.width; ++x) {
            const int sx = horizontal ? p.width - 1 - x : x;
            std::memcpy(&out.rgb[(size_t(y) * p.width + x) * 3], &p.rgb[(size_t(sy) * p.width + sx) * 3], 3);
        }
    }
    return out;
}

constexpr uint32_t kPatCopy = 0x00F00021;
constexpr uint32_t kBlackness = 0x00000042;
constexpr uint32_t kWhiteness = 0x00FF0062;

} // namespace

// The order of the destination's edges carries meaning: right before left, or bottom before top,
// asks for mirroring. The source is normalised at once, so its own order does not mirror.
void CMetafilePlayback::Blit(SRect d, const CPicture& picture, SRect s)
{
    s = SRect::Intersect(s.Normalized(), SRect{0, 0, picture.width, picture.height});
    if (s.IsEmpty() || d.left == d.right || d.top == d.bottom)
        return;
    const bool flipX = d.right < d.left, flipY = d.bottom < d.top;
    if (flipX || flipY) {
        const CPicture flipped = Mirrored(picture, flipX, flipY);
        // The source rectangle has to move with the mirrored pixels: in a picture 100 wide,
        // columns 10 to 30 end up at 70 to 90.
        const SRect fs{flipX ? picture.width - s.right : s.left, flipY ? picture.height - s.bottom : s.top,
                       flipX ? picture.width - s.left : s.right, flipY ? picture.height - s.top : s.bottom};
        m_dc.StretchBlit(d.Normalized(), SBitmapView::Rgb(flipped.rgb.data(), flipped.width, flipped.height), fs);
        return;
    }
    m_dc.StretchBlit(d, SBitmapView::Rgb(picture.rgb.data(), picture.width, picture.height), s);
}

namespace {

// The destination of a blit in device pixels, kept unnormalised so that mirroring shows.
SRect DestinationOf(const SAffine& t, double x, double y, double w, double h)
{
    // Both corners are rounded, rather than one corner and the size, so that bitmaps laid edge to
    // edge share the same device edge: at a scale of 0.5, one that ends at 3 and one that starts
    // at 3 both round 1.5.
    const SPoint a = RoundPoint(t.Apply({x, y})), b = RoundPoint(t.Apply({x + w, y + h}));
    return {a.x, a.y, b.x, b.y};
}

// The bitmap records give their information block and their bits as an offset and a size each,
// the four values in a row from `at`.
std::span<const uint8_t> BitmapInfoAt(const CMetafileRecord& r, size_t at)
{
    return r.Part(r.U32(at), r.U32(at + 4));
}

std::optional<CPicture> BitmapAt(const CMetafileRecord& r, size_t at)
{
    CPicture picture;
    // A bitmap that cannot be decoded gives no value, and the records that call this then draw
    // nothing.
    if (!DecodeDib(BitmapInfoAt(r, at), r.Part(r.U32(at + 8), r.U32(at + 12)), picture))
        return std::nullopt;
    return picture;
}

// The source rectangle of the records that carry a device-independent bitmap (x, y, width and
// height from offset 32, the bitmap from 48). Its rows count from the bottom of a bottom-up bitmap.
SRect DibSourceOf(const CMetafileRecord& r, const CPicture& picture)
{
    const int x = r.I32(32), y = r.I32(36), w = r.I32(40), h = r.I32(44);
    // For a bottom-up bitmap 100 high, y = 10 and h = 20 select rows 70 to 90 from the top. The
    // sum is done in 64 bits and saturated because the record's values can be anything.
    const int top = StoredBottomUp(BitmapInfoAt(r, 48)) ? SaturateToInt(int64_t(picture.height) - y - h) : y;
    return SRect::FromSize(x, top, w, h);
}

} // namespace

void CMetafilePlayback::OnBitBlt(const CMetafileRecord& r)
{
    const SRect d = DestinationOf(Transform(), r.I32(24), r.I32(28), r.I32(32), r.I32(36));
    const uint32_t rop = r.U32(40);
    // A zero size for the information block means the record carries no bitmap; what remains are
    // the operations that need only a brush or a fixed colour. The others draw nothing.
    if (r.U32(88) == 0) {
        const SRect fill = d.Normalized();
        if (rop == kPatCopy && !m_state.brush.null)
            m_dc.FillRect(fill, m_state.brush.colour);
        else if (rop == kBlackness)
            m_dc.FillRect(fill, 0);
        else if (rop == kWhiteness)
            m_dc.FillRect(fill, 0xFFFFFF);
        return;
    }
    if (const std::optional<CPicture> picture = BitmapAt(r, 84))
        Blit(d, *picture, SRect::FromSize(r.I32(44), r.I32(48), r.I32(32), r.I32(36)));
}

void CMetafilePlayback::OnStretchBlt(const CMetafileRecord& r)
{
    const SRect d = DestinationOf(Transform(), r.I32(24), r.I32(28), r.I32(32), r.I32(36));
    // Without a bitmap the two records agree in all the fields that OnBitBlt reads. With one, this
    // record gives the source its own size at 100 and 104, which is what allows the stretching.
    if (r.U32(88) == 0) {
        OnBitBlt(r);
        return;
    }
    if (const std::optional<CPicture> picture = BitmapAt(r, 84))
        Blit(d, *picture, SRect::FromSize(r.I32(44), r.I32(48), r.I32(100), r.I32(104)));
}

void CMetafilePlayback::OnStretchDIBits(const CMetafileRecord& r)
{
    if (const std::optional<CPicture> picture = BitmapAt(r, 48))
        Blit(DestinationOf(Transform(), r.I32(24), r.I32(28), r.I32(72), r.I32(76)), *picture, DibSourceOf(r, *picture));
}

// The bits land 1:1: the destination has the source's size.
void CMetafilePlayback::OnSetDIBitsToDevice(const CMetafileRecord& r)
{
    if (const std::optional<CPicture> picture = BitmapAt(r, 48))
        Blit(DestinationOf(Transform(), r.I32(24), r.I32(28), r.I32(40), r.I32(44)), *picture, DibSourceOf(r, *picture));
}

// ---- text ----------------------------------------------------------------------------------------

const CFont& CMetafilePlayback::FontFor(const SLogFont& record)
{
    return m_fonts.FontFor(record);
}

void CMetafilePlayback::TextOut(const CMetafileRecord& r, bool wide)
{
    const uint32_t count = r.U32(44), offset = r.U32(48), options = r.U32(52);
    const size_t bytes = size_t(count) * (wide ? 2 : 1);
    if (count > r.Size() || !r.Has(offset, bytes))
        return;
    const SAffine t = Transform();
    SLogFont font = m_state.font;
    // The lengths of the transform's two rows give the scale along each axis whatever the
    // rotation: a row of (3, 4) scales by 5. The sign of the font's height and width survives.
    const double sy = std::hypot(t.m21, t.m22), sx = std::hypot(t.m11, t.m12);
    font.height = RoundClamped(font.height * sy, -2000, 2000);
    font.width = RoundClamped(font.width * sx, -2000, 2000);
    const SRect box = DeviceRect(r.I32(56), r.I32(60), r.I32(64), r.I32(68));
    if (options & 2)   // opaque box
        m_dc.FillRect(box, m_state.bkColour);
    // Keeps the box clip and the text settings from reaching later records. It sits on top of the
    // state that ApplyClip depends on, so the restore at the end must always be reached.
    m_dc.SaveState();
    if (options & 4)   // clipped to the box
        m_dc.IntersectClipRect(box);
    m_dc.SelectFont(FontFor(font));
    m_dc.SetCodePage(m_codePage);
    m_dc.SetTextColor(m_state.textColour);
    m_dc.SetBkColor(m_state.bkColour);
    m_dc.SetBkMode(m_state.opaque ? EBkMode::Opaque : EBkMode::Transparent);
    m_dc.SetTextAlign(m_state.textAlign & 0x1E);
    // Bit 0 of the alignment says that the text starts at the current position instead of the
    // record's own point; it is handled here and therefore masked off in the call above.
    const SPoint at = ToDevice((m_state.textAlign & 1) ? m_state.position : r.PointAt(36));
    if (wide) {
        std::u16string text(count, u'\0');
        // The units are put together from bytes because the text may start at any offset, and the
        // stored order is little-endian whatever the machine.
        for (uint32_t i = 0; i < count; ++i)
            text[i] = char16_t(LoadLE16(r.At(offset) + i * 2));
        m_dc.TextOut(at.x, at.y, QString::fromStdU16String(text));
    } else {
        m_dc.TextOut(at.x, at.y, std::string_view(reinterpret_cast<const char*>(r.At(offset)), count));
    }
    m_dc.RestoreState();
}

void CMetafilePlayback::OnExtTextOutA(const CMetafileRecord& r) { TextOut(r, false); }
void CMetafilePlayback::OnExtTextOutW(const CMetafileRecord& r) { TextOut(r, true); }

} // namespace qlx
