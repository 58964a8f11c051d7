#pragma once
// The state of one metafile playback (internal to the metafile player): the object table, the
// device-context state the records change, the path being built, and the handlers of the records.

#include "model/Picture.h"
#include "platform/Font.h"
#include "platform/LittleEndian.h"
#include "render/formats/MetafileGeometry.h"
#include "render/formats/MetafilePlayer.h"

#include <cstring>
#include <memory>
#include <vector>

namespace qlx {

// One record, bounds-checked: every read beyond its size yields 0 and marks the record short.
class CMetafileRecord {
public:
    CMetafileRecord(const uint8_t* data, uint32_t size) : m_data(data), m_size(size) {}
    uint32_t Type() const { return U32(0); }
    uint32_t Size() const { return m_size; }
    bool Has(size_t offset, size_t count) const { return offset <= m_size && count <= m_size - offset; }
    uint32_t U32(size_t o) const
    {
        if (!Has(o, 4))
            return 0;
        uint32_t v;
        std::memcpy(&v, m_data + o, 4);
        return v;
    }
    int32_t I32(size_t o) const { return int32_t(U32(o)); }
    int16_t I16(size_t o) const
    {
        if (!Has(o, 2))
            return 0;
        return int16_t(LoadLE16(m_data + o));
    }
    float F32(size_t o) const
    {
        const uint32_t bits = U32(o);
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    // A point of two 32-bit coordinates.
    SPointF PointAt(size_t o) const { return {double(I32(o)), double(I32(o + 4))}; }
    const uint8_t* At(size_t o) const { return m_data + o; }
    // A part of the record given by an offset and a size stored in it; empty when it does not fit.
    std::span<const uint8_t> Part(uint32_t offset, uint32_t size) const
    {
        return Has(offset, size) ? std::span<const uint8_t>(m_data + offset, size) : std::span<const uint8_t>();
    }

private:
    const uint8_t* m_data;
    uint32_t m_size;
};

struct SMfPen {
    int style = 0;        // solid, dash, dot, dash-dot, dash-dot-dot, null
    double width = 0;     // logical units; 0 is one pixel
    TColor colour = 0;
};

struct SMfBrush {
    bool null = false;
    TColor colour = 0xFFFFFF;
};

struct SMfObject {
    enum class EKind : uint8_t { None, Pen, Brush, Font, Other } kind = EKind::None;
    SMfPen pen;
    SMfBrush brush;
    SLogFont font;
};

struct SMfState {
    SAffine world;
    int mapMode = 1;
    SPointF windowOrg, viewportOrg;
    SPointF windowExt{1, 1}, viewportExt{1, 1};
    SMfPen pen;
    SMfBrush brush;
    SLogFont font;
    TColor textColour = 0;
    TColor bkColour = 0xFFFFFF;
    bool opaque = true;
    bool winding = false;
    uint32_t textAlign = 0;
    bool arcClockwise = false;
    SPointF position;      // logical
    std::shared_ptr<const CRegion> clip;   // device pixels; none: the device's own clip
};

class CMetafilePlayback {
public:
    CMetafilePlayback(CDrawDevice& dc, const SMetafileHeader& header, const SRect& destination,
                      const CCodePage* codePage);
    // Plays every record after the header; stops at the end record or at damaged data.
    void Run(std::span<const uint8_t> data);

    using THandler = void (CMetafilePlayback::*)(const CMetafileRecord&);

    // State records.
    void OnSetWindowExt(const CMetafileRecord& r);
    void OnSetWindowOrg(const CMetafileRecord& r);
    void OnSetViewportExt(const CMetafileRecord& r);
    void OnSetViewportOrg(const CMetafileRecord& r);
    void OnScaleViewportExt(const CMetafileRecord& r);
    void OnScaleWindowExt(const CMetafileRecord& r);
    void OnSetMapMode(const CMetafileRecord& r);
    void OnSetBkMode(const CMetafileRecord& r);
    void OnSetPolyFillMode(const CMetafileRecord& r);
    void OnSetTextAlign(const CMetafileRecord& r);
    void OnSetTextColour(const CMetafileRecord& r);
    void OnSetBkColour(const CMetafileRecord& r);
    void OnSetArcDirection(const CMetafileRecord& r);
    void OnMoveTo(const CMetafileRecord& r);
    void OnSaveDC(const CMetafileRecord& r);
    void OnRestoreDC(const CMetafileRecord& r);
    void OnSetWorldTransform(const CMetafileRecord& r);
    void OnModifyWorldTransform(const CMetafileRecord& r);
    void OnSelectObject(const CMetafileRecord& r);
    void OnCreatePen(const CMetafileRecord& r);
    void OnExtCreatePen(const CMetafileRecord& r);
    void OnCreateBrush(const CMetafileRecord& r);
    void OnCreatePatternBrush(const CMetafileRecord& r);
    void OnCreateFont(const CMetafileRecord& r);
    void OnCreateOther(const CMetafileRecord& r);
    void OnDeleteObject(const CMetafileRecord& r);

    // Drawing records (MetafileDrawing.cpp).
    void OnPolyBezier(const CMetafileRecord& r);
    void OnPolygon(const CMetafileRecord& r);
    void OnPolyline(const CMetafileRecord& r);
    void OnPolyBezierTo(const CMetafileRecord& r);
    void OnPolylineTo(const CMetafileRecord& r);
    void OnPolyPolyline(const CMetafileRecord& r);
    void OnPolyPolygon(const CMetafileRecord& r);
    void OnPolyDraw(const CMetafileRecord& r);
    void OnSetPixel(const CMetafileRecord& r);
    void OnLineTo(const CMetafileRecord& r);
    void OnRectangle(const CMetafileRecord& r);
    void OnRoundRect(const CMetafileRecord& r);
    void OnEllipse(const CMetafileRecord& r);
    void OnArc(const CMetafileRecord& r);
    void OnChord(const CMetafileRecord& r);
    void OnPie(const CMetafileRecord& r);
    void OnArcTo(const CMetafileRecord& r);
    void OnAngleArc(const CMetafileRecord& r);
    void OnBeginPath(const CMetafileRecord& r);
    void OnEndPath(const CMetafileRecord& r);
    void OnCloseFigure(const CMetafileRecord& r);
    void OnFillPath(const CMetafileRecord& r);
    void OnStrokeAndFillPath(const CMetafileRecord& r);
    void OnStrokePath(const CMetafileRecord& r);
    void OnAbortPath(const CMetafileRecord& r);
    void OnSelectClipPath(const CMetafileRecord& r);
    void OnIntersectClipRect(const CMetafileRecord& r);
    void OnExcludeClipRect(const CMetafileRecord& r);
    void OnExtSelectClipRgn(const CMetafileRecord& r);
    void OnOffsetClipRgn(const CMetafileRecord& r);
    void OnFillRgn(const CMetafileRecord& r);
    void OnPaintRgn(const CMetafileRecord& r);
    void OnFrameRgn(const CMetafileRecord& r);
    void OnBitBlt(const CMetafileRecord& r);
    void OnStretchBlt(const CMetafileRecord& r);
    void OnStretchDIBits(const CMetafileRecord& r);
    void OnSetDIBitsToDevice(const CMetafileRecord& r);
    void OnExtTextOutA(const CMetafileRecord& r);
    void OnExtTextOutW(const CMetafileRecord& r);

private:
    struct SFigure {
        std::vector<SPoint> points;
        bool closed = false;
    };

    // Logical point to device pixel, through world, page and playback transforms.
    SAffine Transform() const;
    SPoint ToDevice(SPointF logical) const { return RoundPoint(Transform().Apply(logical)); }
    std::vector<SPoint> ToDevice(const std::vector<SPointF>& logical) const;
    // Reads `count` points (32- or 16-bit) starting at `offset`; false when they do not fit.
    bool ReadPoints(const CMetafileRecord& r, size_t offset, uint32_t count, bool small, std::vector<SPointF>& out) const;
    // The polygons of a poly-poly record (counts, then their points); false when damaged.
    bool ReadPolygons(const CMetafileRecord& r, bool small, std::vector<std::vector<SPointF>>& polygons) const;
    SRect DeviceRect(double l, double t, double r, double b) const;
    CRegion RegionOfLogicalRect(double l, double t, double r, double b) const;
    // A region record (in reference-device pixels) as a device region; false when damaged.
    bool ReadRegion(const CMetafileRecord& r, size_t offset, uint32_t size, CRegion& out) const;

    // Regions are not cut by the device: their polygons are cut to the guard, the clip box with
    // room for any pen.
    SRect Guard() const;
    std::vector<SPoint> Guarded(const std::vector<SPoint>& polygon) const;
    void ApplyPen();
    void ApplyBrush();
    void ApplyClip();
    void CombineClip(const CRegion& region, int mode);
    void Stroke(const std::vector<SPoint>& points, bool closed);
    void PolyShape(const std::vector<SPointF>& logical, bool closed, bool filled);
    void AddToPath(const std::vector<SPoint>& points, bool closed, bool continueFigure);
    // The open line of a record that draws on from the current position (its first point):
    // stroked, or added to the figure of the path being built.
    void LineFromPosition(const std::vector<SPointF>& logical);
    CRegion PathRegion() const;
    void ClosedCurve(const std::vector<SPointF>& logical, bool filled);
    void ArcRecord(const CMetafileRecord& r, int kind);
    void Blit(SRect destination, const CPicture& picture, SRect source);
    void TextOut(const CMetafileRecord& r, bool wide);
    const CFont& FontFor(const SLogFont& record);

    CDrawDevice& m_dc;
    SMetafileHeader m_header;
    SAffine m_playback;              // reference-device pixels to page pixels
    const CCodePage* m_codePage;
    SMfState m_state;
    std::vector<SMfState> m_saved;
    std::vector<SMfObject> m_objects;
    bool m_inPath = false;
    bool m_pathDone = false;
    std::vector<SFigure> m_path;
    CFontCache m_fonts{32};
};

} // namespace qlx
