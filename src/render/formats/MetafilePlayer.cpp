// The record loop of the metafile player, the transforms and the records that change the
// device-context state; the drawing records are in MetafileDrawing.cpp.

#include "render/formats/MetafilePlayer.h"

#include "platform/LittleEndian.h"
#include "render/formats/MetafilePlayback.h"
#include "render/formats/PictureFiles.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qlx {

namespace {

// Plays a metafile by walking its records in order and calling, through an index by record type,
// the handler that changes the playback state or draws. Play checks the header and brackets the
// run between the device's SaveState and RestoreState. The constructor derives the fixed mapping
// from reference-device pixels to the destination, and Transform puts the current world and page
// mapping in front of it. State records mostly just store values in m_state, so order matters: a
// record affects what comes after it. Create records fill slots of the object table, and selecting
// one copies its values into m_state.
enum : uint32_t { kEmrHeader = 1, kEmrEof = 14 };
constexpr uint32_t kSignature = 0x464D4520;   // " EMF"
// The last field ReadHeader takes is the millimetre height at offset 84, four bytes long, so 88
// bytes cover all its reads.
constexpr size_t kHeaderMinimum = 88;
// Bounds the memory a long run of save records can claim, since each saved state is a full copy.
constexpr size_t kMaxSavedStates = 1024;

// A record shorter than minimumSize is skipped without calling its handler, so a handler may count
// on that many bytes being there. OnCreateFont depends on this, as it reads through a raw pointer.
// Lower a minimum only after checking what the handler reads.
struct SHandlerRow {
    uint32_t type;
    uint32_t minimumSize;
    CMetafilePlayback::THandler handler;
};

using P = CMetafilePlayback;
// One row per record the player draws or keeps state for; everything else is skipped.
constexpr SHandlerRow kHandlers[] = {
    {2, 28, &P::OnPolyBezier},        {3, 28, &P::OnPolygon},          {4, 28, &P::OnPolyline},
    {5, 28, &P::OnPolyBezierTo},      {6, 28, &P::OnPolylineTo},       {7, 32, &P::OnPolyPolyline},
    {8, 32, &P::OnPolyPolygon},       {9, 16, &P::OnSetWindowExt},     {10, 16, &P::OnSetWindowOrg},
    {11, 16, &P::OnSetViewportExt},   {12, 16, &P::OnSetViewportOrg},  {15, 20, &P::OnSetPixel},
    {17, 12, &P::OnSetMapMode},       {18, 12, &P::OnSetBkMode},       {19, 12, &P::OnSetPolyFillMode},
    {22, 12, &P::OnSetTextAlign},     {24, 12, &P::OnSetTextColour},   {25, 12, &P::OnSetBkColour},
    {26, 16, &P::OnOffsetClipRgn},    {27, 16, &P::OnMoveTo},          {29, 24, &P::OnExcludeClipRect},
    {30, 24, &P::OnIntersectClipRect}, {31, 24, &P::OnScaleViewportExt}, {32, 24, &P::OnScaleWindowExt},
    {33, 8, &P::OnSaveDC},            {34, 12, &P::OnRestoreDC},       {35, 32, &P::OnSetWorldTransform},
    {36, 36, &P::OnModifyWorldTransform}, {37, 12, &P::OnSelectObject}, {38, 28, &P::OnCreatePen},
    {39, 24, &P::OnCreateBrush},      {40, 12, &P::OnDeleteObject},    {41, 28, &P::OnAngleArc},
    {42, 24, &P::OnEllipse},          {43, 24, &P::OnRectangle},       {44, 32, &P::OnRoundRect},
    {45, 40, &P::OnArc},              {46, 40, &P::OnChord},           {47, 40, &P::OnPie},
    {49, 12, &P::OnCreateOther},      {54, 16, &P::OnLineTo},          {55, 40, &P::OnArcTo},
    {56, 28, &P::OnPolyDraw},         {57, 12, &P::OnSetArcDirection}, {59, 8, &P::OnBeginPath},
    {60, 8, &P::OnEndPath},           {61, 8, &P::OnCloseFigure},      {62, 24, &P::OnFillPath},
    {63, 24, &P::OnStrokeAndFillPath}, {64, 24, &P::OnStrokePath},     {67, 12, &P::OnSelectClipPath},
    {68, 8, &P::OnAbortPath},         {71, 32, &P::OnFillRgn},         {72, 40, &P::OnFrameRgn},
    {74, 28, &P::OnPaintRgn},         {75, 16, &P::OnExtSelectClipRgn}, {76, 100, &P::OnBitBlt},
    {77, 108, &P::OnStretchBlt},      {80, 76, &P::OnSetDIBitsToDevice}, {81, 80, &P::OnStretchDIBits},
    {82, 104, &P::OnCreateFont},      {83, 76, &P::OnExtTextOutA},     {84, 76, &P::OnExtTextOutW},
    {85, 28, &P::OnPolyBezier},       {86, 28, &P::OnPolygon},         {87, 28, &P::OnPolyline},
    {88, 28, &P::OnPolyBezierTo},     {89, 28, &P::OnPolylineTo},      {90, 32, &P::OnPolyPolyline},
    {91, 32, &P::OnPolyPolygon},      {92, 28, &P::OnPolyDraw},        {93, 32, &P::OnCreatePatternBrush},
    {94, 32, &P::OnCreatePatternBrush}, {95, 44, &P::OnExtCreatePen},
};

// Must stay above the highest type in kHandlers, now 95. Records with a type from here up are
// stepped over without a lookup.
constexpr uint32_t kMaxType = 128;

// Turns the table into a direct lookup at compile time. Types without a row stay null, which Run
// takes as "skip". A row whose type is not below kMaxType breaks the build, because the constant
// evaluation would index past the array; two rows of the same type compile, and the later one
// wins.
constexpr std::array<const SHandlerRow*, kMaxType> MakeHandlerIndex()
{
    std::array<const SHandlerRow*, kMaxType> index{};
    for (const SHandlerRow& row : kHandlers)
        index[row.type] = &row;
    return index;
}
constexpr std::array<const SHandlerRow*, kMaxType> kHandlerIndex = MakeHandlerIndex();

SLogFont DefaultFont()
{
    SLogFont f;
    f.height = 16;
    f.weight = 700;
    f.faceName = "System";
    return f;
}

// Falls back to 96 pixels per inch, about 3.78 per millimetre, when the header gives no usable
// device size. The result is therefore positive and can be used as a scale without further checks.
double PixelsPerMillimetre(int pixels, int millimetres)
{
    return pixels > 0 && millimetres > 0 ? double(pixels) / millimetres : 96.0 / 25.4;
}

} // namespace

std::optional<SMetafileHeader> CMetafilePlayer::ReadHeader(std::span<const uint8_t> data)
{
    if (data.size() < kHeaderMinimum)
        return std::nullopt;
    // The record view holds a 32-bit size, so a longer buffer is clamped rather than having its
    // length wrap to a small number.
    const CMetafileRecord r(data.data(), uint32_t(std::min<size_t>(data.size(), UINT32_MAX)));
    const uint32_t size = r.U32(4);
    // The header's own size must also fit the data, because Run uses it as the offset of the first
    // record to play.
    if (r.Type() != kEmrHeader || size < kHeaderMinimum || size > data.size() || r.U32(40) != kSignature)
        return std::nullopt;
    SMetafileHeader h;
    h.bounds = {r.I32(8), r.I32(12), r.I32(16), r.I32(20)};
    h.frame = {r.I32(24), r.I32(28), r.I32(32), r.I32(36)};
    h.bytes = r.U32(48);
    h.records = r.U32(52);
    // Only the low 16 bits are the handle count, which also limits the object table to 65536
    // entries.
    h.handles = uint16_t(r.U32(56) & 0xFFFF);
    h.devicePixels = {r.I32(72), r.I32(76)};
    h.deviceMillimetres = {r.I32(80), r.I32(84)};
    return h;
}

bool CMetafilePlayer::Play(CDrawDevice& dc, std::span<const uint8_t> data, const SRect& destination,
                           const CCodePage* codePage)
{
    const std::optional<SMetafileHeader> header = ReadHeader(data);
    if (!header)
        return false;
    // The state is saved only once the header has passed, so the early return above needs no
    // matching restore. Damage found later makes Run return normally, so the restore below is
    // still reached.
    dc.SaveState();
    CMetafilePlayback playback(dc, *header, destination, codePage);
    playback.Run(data);
    dc.RestoreState();
    return true;
}

// ---- playback ------------------------------------------------------------------------------------

CMetafilePlayback::CMetafilePlayback(CDrawDevice& dc, const SMetafileHeader& header, const SRect& dest,
                                     const CCodePage* codePage)
    : m_dc(dc), m_header(header), m_codePage(codePage)
{
    const double px = PixelsPerMillimetre(header.devicePixels.cx, header.deviceMillimetres.cx);
    const double py = PixelsPerMillimetre(header.devicePixels.cy, header.deviceMillimetres.cy);
    // The frame is in hundredths of a millimetre, hence the division by 100. At 96 pixels per inch
    // a frame from 0 to 2540 is 25.4 mm wide and gives 96 pixels.
    double fl = header.frame.left * px / 100.0, ft = header.frame.top * py / 100.0;
    double fr = header.frame.right * px / 100.0, fb = header.frame.bottom * py / 100.0;
    // An empty or reversed frame cannot be divided by below, so the drawing bounds take its place.
    // They are inclusive pixels: 0 to 99 covers 100 pixels, hence the added 1.
    if (!(fr - fl > 0) || !(fb - ft > 0)) {
        fl = header.bounds.left;
        ft = header.bounds.top;
        fr = header.bounds.right + 1.0;
        fb = header.bounds.bottom + 1.0;
    }
    // Scale first, then an offset that puts the frame's left top corner on the destination's. A
    // frame 96 pixels wide drawn into 192 gives m11 = 2. A destination with right < left gives a
    // negative scale, which is what mirrors the picture.
    m_playback.m11 = (dest.right - dest.left) / (fr - fl);
    m_playback.m22 = (dest.bottom - dest.top) / (fb - ft);
    m_playback.dx = dest.left - fl * m_playback.m11;
    m_playback.dy = dest.top - ft * m_playback.m22;
    // One entry more than the header states, so the table has its reserved entry 0 even when the
    // count is 0.
    m_objects.resize(size_t(header.handles) + 1);
    m_state.font = DefaultFont();
}

void CMetafilePlayback::Run(std::span<const uint8_t> data)
{
    // Starts behind the header by reading its size field. This needs at least 8 bytes and a
    // checked size, both of which ReadHeader has established before Play gets here.
    size_t offset = CMetafileRecord(data.data(), 8).U32(4);
    // The offset is compared first so that the unsigned subtraction cannot wrap. Fewer than 8
    // bytes left cannot hold a type and a size, and end the playback.
    while (offset <= data.size() && data.size() - offset >= 8) {
        const CMetafileRecord head(data.data() + offset, 8);
        const uint32_t type = head.U32(0), size = head.U32(4);
        // A size below 8 would not move past the record's own head, and 0 would loop forever. A
        // size beyond the data leaves no way to find the next record, so playing ends here.
        if (size < 8 || size > data.size() - offset)
            return;
        if (type == kEmrEof)
            return;
        const CMetafileRecord record(data.data() + offset, size);
        if (type < kMaxType) {
            if (const SHandlerRow* row = kHandlerIndex[type]; row && size >= row->minimumSize)
                (this->*row->handler)(record);
        }
        // Advances by the stored size whether or not the record was handled, so unknown and too
        // short records do not disturb those after them.
        offset += size;
    }
}

// Rebuilt from m_state on each call, so a state record needs no step to refresh it. World comes
// first, then the page mapping chosen by the map mode, then the playback mapping, which expects
// reference-device pixels.
SAffine CMetafilePlayback::Transform() const
{
    const SMfState& s = m_state;
    const double px = PixelsPerMillimetre(m_header.devicePixels.cx, m_header.deviceMillimetres.cx);
    const double py = PixelsPerMillimetre(m_header.devicePixels.cy, m_header.deviceMillimetres.cy);
    double sx = 1, sy = 1;
    // For the modes with a fixed physical unit. Their y axis points up while device y grows
    // downwards, hence the minus. With 3.78 pixels per millimetre, mode 2 gives sx = 0.378 and sy
    // = -0.378.
    auto metric = [&](double millimetresPerUnit) {
        sx = px * millimetresPerUnit;
        sy = -py * millimetresPerUnit;
    };
    switch (s.mapMode) {
    case 2: metric(0.1); break;
    case 3: metric(0.01); break;
    case 4: metric(0.254); break;
    case 5: metric(0.0254); break;
    case 6: metric(25.4 / 1440.0); break;
    case 7:
    case 8:
        // The extents count only in modes 7 and 8. A zero window extent would divide by zero, so
        // that axis then keeps scale 1.
        sx = s.windowExt.x != 0 ? s.viewportExt.x / s.windowExt.x : 1;
        sy = s.windowExt.y != 0 ? s.viewportExt.y / s.windowExt.y : 1;
        // Mode 7 keeps proportions: both axes take the smaller magnitude, each with its own sign.
        // A viewport of 200 by -100 over a window of 100 by 100 gives 2 and -1, which become 1 and
        // -1.
        if (s.mapMode == 7) {
            const double m = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(m, sx);
            sy = std::copysign(m, sy);
        }
        break;
    default: break;
    }
    SAffine page;
    page.m11 = sx;
    page.m22 = sy;
    // Makes the window origin land on the viewport origin. With windowOrg.x = 10, sx = 2 and
    // viewportOrg.x = 5, dx is -15, so x = 10 maps to 5. The origins apply in every mode, also in
    // mode 1.
    page.dx = s.viewportOrg.x - s.windowOrg.x * sx;
    page.dy = s.viewportOrg.y - s.windowOrg.y * sy;
    return s.world.Then(page).Then(m_playback);
}

// ---- state records -------------------------------------------------------------------------------

namespace {

// Six consecutive floats in the field order of SAffine. They can hold infinities or NaN, so
// callers test IsFinite before using the result.
SAffine XformAt(const CMetafileRecord& r, size_t o)
{
    return {r.F32(o), r.F32(o + 4), r.F32(o + 8), r.F32(o + 12), r.F32(o + 16), r.F32(o + 20)};
}

// The scaling records multiply an extent by x numerator / x denominator and y numerator / y
// denominator, stored in that order; a zero denominator leaves it as it was.
void ScaleExtent(SPointF& extent, const CMetafileRecord& r)
{
    if (r.I32(12) != 0 && r.I32(20) != 0) {
        // Worked out in floating point, so the product cannot overflow an int and fractions
        // survive for the next scaling: 100 scaled by 1/3 stays 33.33.
        extent.x = extent.x * r.I32(8) / r.I32(12);
        extent.y = extent.y * r.I32(16) / r.I32(20);
    }
}

} // namespace

void CMetafilePlayback::OnSetWindowExt(const CMetafileRecord& r) { m_state.windowExt = r.PointAt(8); }
void CMetafilePlayback::OnSetWindowOrg(const CMetafileRecord& r) { m_state.windowOrg = r.PointAt(8); }
void CMetafilePlayback::OnSetViewportExt(const CMetafileRecord& r) { m_state.viewportExt = r.PointAt(8); }
void CMetafilePlayback::OnSetViewportOrg(const CMetafileRecord& r) { m_state.viewportOrg = r.PointAt(8); }

void CMetafilePlayback::OnScaleViewportExt(const CMetafileRecord& r) { ScaleExtent(m_state.viewportExt, r); }
void CMetafilePlayback::OnScaleWindowExt(const CMetafileRecord& r) { ScaleExtent(m_state.windowExt, r); }

void CMetafilePlayback::OnSetMapMode(const CMetafileRecord& r)
{
    const int mode = r.I32(8);
    // A mode outside 1 to 8 leaves the current one in force.
    if (mode >= 1 && mode <= 8)
        m_state.mapMode = mode;
}

void CMetafilePlayback::OnSetBkMode(const CMetafileRecord& r) { m_state.opaque = r.U32(8) == 2; }
void CMetafilePlayback::OnSetPolyFillMode(const CMetafileRecord& r) { m_state.winding = r.U32(8) == 2; }
void CMetafilePlayback::OnSetTextAlign(const CMetafileRecord& r) { m_state.textAlign = r.U32(8); }
// The top byte is not part of the colour and is masked off, here as in the other records that
// carry one.
void CMetafilePlayback::OnSetTextColour(const CMetafileRecord& r) { m_state.textColour = r.U32(8) & 0xFFFFFF; }
void CMetafilePlayback::OnSetBkColour(const CMetafileRecord& r) { m_state.bkColour = r.U32(8) & 0xFFFFFF; }
void CMetafilePlayback::OnSetArcDirection(const CMetafileRecord& r) { m_state.arcClockwise = r.U32(8) == 2; }
void CMetafilePlayback::OnMoveTo(const CMetafileRecord& r)
{
    // The position stays logical, so a later change of transform moves it on the device. The path
    // point below is converted at once and keeps the transform in force now.
    m_state.position = r.PointAt(8);
    // While a path is being built, a move starts a new open figure with this point as its first.
    if (m_inPath)
        m_path.push_back({{ToDevice(m_state.position)}, false});
}

void CMetafilePlayback::OnSaveDC(const CMetafileRecord&)
{
    // Only m_state is saved; the object table and the path are shared by all levels. Past the
    // limit the save is ignored.
    if (m_saved.size() < kMaxSavedStates)
        m_saved.push_back(m_state);
}

// A negative number counts back from the latest save, a positive one names a level from the first.
// With three states saved, -1 gives keep = 2, the third state, and 1 gives keep = 0, the first.
// Zero or a level that does not exist changes nothing.
void CMetafilePlayback::OnRestoreDC(const CMetafileRecord& r)
{
    const int n = r.I32(8);
    size_t keep;
    if (n < 0) {
        // Widened before negating, because the smallest int has no positive counterpart.
        if (size_t(-int64_t(n)) > m_saved.size())
            return;
        keep = m_saved.size() - size_t(-int64_t(n));
    } else {
        if (n == 0 || size_t(n) > m_saved.size())
            return;
        keep = size_t(n) - 1;
    }
    m_state = m_saved[keep];
    // Drops the restored state together with those saved after it, so it cannot be restored twice.
    // The copy above has to come first.
    m_saved.resize(keep);
    // The restored state may carry another clip than the one in force on the device, so it is
    // applied again.
    ApplyClip();
}

void CMetafilePlayback::OnSetWorldTransform(const CMetafileRecord& r)
{
    const SAffine x = XformAt(r, 8);
    // A single infinity or NaN would spread to each point transformed afterwards, so such a
    // transform is ignored and the old one stays.
    if (x.IsFinite())
        m_state.world = x;
}

void CMetafilePlayback::OnModifyWorldTransform(const CMetafileRecord& r)
{
    const SAffine x = XformAt(r, 8);
    if (!x.IsFinite())
        return;
    switch (r.U32(32)) {
    case 1: m_state.world = SAffine{}; break;
    // The order decides the result. With a world that shifts by 10 and a record that doubles, mode
    // 2 takes x = 5 to 10 and then 20, while mode 3 takes it to 15 and then 30.
    case 2: m_state.world = x.Then(m_state.world); break;
    case 3: m_state.world = m_state.world.Then(x); break;
    case 4: m_state.world = x; break;
    default: break;
    }
}

void CMetafilePlayback::OnSelectObject(const CMetafileRecord& r)
{
    const uint32_t handle = r.U32(8);
    // The high bit marks a stock object, which is known by its number and has no entry in the
    // table.
    if (handle & 0x80000000u) {
        switch (handle & 0x7FFFFFFFu) {
        case 0: m_state.brush = {false, 0xFFFFFF}; break;
        case 1: m_state.brush = {false, 0xC0C0C0}; break;
        case 2: m_state.brush = {false, 0x808080}; break;
        case 3: m_state.brush = {false, 0x404040}; break;
        case 4: m_state.brush = {false, 0x000000}; break;
        case 5: m_state.brush = {true, 0}; break;
        case 6: m_state.pen = {0, 0, 0xFFFFFF}; break;
        case 7: m_state.pen = {0, 0, 0}; break;
        // Style 5 is the null pen, which draws no line. The other stock pens have width 0, which
        // means one pixel.
        case 8: m_state.pen = {5, 0, 0}; break;
        case 10: case 11: case 12: case 13: case 14: case 16: case 17: m_state.font = DefaultFont(); break;
        case 18: m_state.brush = {false, 0xFFFFFF}; break;
        case 19: m_state.pen = {0, 0, 0}; break;
        default: break;
        }
        return;
    }
    if (handle >= m_objects.size())
        return;
    // The values are copied into the state, so deleting or replacing the object later does not
    // change what is selected. Empty entries and those of kind Other select nothing.
    const SMfObject& object = m_objects[handle];
    switch (object.kind) {
    case SMfObject::EKind::Pen: m_state.pen = object.pen; break;
    case SMfObject::EKind::Brush: m_state.brush = object.brush; break;
    case SMfObject::EKind::Font: m_state.font = object.font; break;
    default: break;
    }
}

namespace {

// Entry 0 is reserved, so a create or delete record naming it gets null, as does a handle beyond
// the table. A handle already in use is not refused: the new object replaces the old one.
SMfObject* Slot(std::vector<SMfObject>& objects, uint32_t handle)
{
    return handle != 0 && handle < objects.size() ? &objects[handle] : nullptr;
}

// Only the low four bits hold the dash style; the bits above them are dropped, so 0x10102 gives 2.
int PenStyle(uint32_t style)
{
    const uint32_t s = style & 0xF;
    return s <= 5 ? int(s) : 0;   // inside-frame and user styles draw solid
}

} // namespace

void CMetafilePlayback::OnCreatePen(const CMetafileRecord& r)
{
    if (SMfObject* o = Slot(m_objects, r.U32(8))) {
        o->kind = SMfObject::EKind::Pen;
        // A negative width becomes 0, a one-pixel line. The width is stored as a point of which
        // only x counts, so the four bytes at offset 20 are passed over.
        o->pen = {PenStyle(r.U32(12)), double(std::max(0, r.I32(16))), r.U32(24) & 0xFFFFFF};
    }
}

void CMetafilePlayback::OnExtCreatePen(const CMetafileRecord& r)
{
    if (SMfObject* o = Slot(m_objects, r.U32(8))) {
        o->kind = SMfObject::EKind::Pen;
        // An extended pen draws with a brush, and a null brush makes it invisible whatever its
        // line style says.
        const bool nullBrush = r.U32(36) == 1;
        o->pen = {nullBrush ? 5 : PenStyle(r.U32(28)), double(r.U32(32) & 0xFFFF), r.U32(40) & 0xFFFFFF};
    }
}

void CMetafilePlayback::OnCreateBrush(const CMetafileRecord& r)
{
    if (SMfObject* o = Slot(m_objects, r.U32(8))) {
        o->kind = SMfObject::EKind::Brush;
        // Hatched brushes fill with their colour: the device has no hatch patterns.
        o->brush = {r.U32(12) == 1, r.U32(16) & 0xFFFFFF};
    }
}

void CMetafilePlayback::OnCreatePatternBrush(const CMetafileRecord& r)
{
    SMfObject* o = Slot(m_objects, r.U32(8));
    if (!o)
        return;
    o->kind = SMfObject::EKind::Brush;
    // A pattern fills with its average colour.
    CPicture pattern;
    // Mid grey stands in when the bitmap cannot be decoded. The brush is set either way, so the
    // slot does not keep an older one.
    TColor colour = 0x808080;
    // The record stores an offset and a size for the bitmap header and again for the pixels. Part
    // gives an empty span for a pair that does not fit the record.
    if (DecodeDib(r.Part(r.U32(16), r.U32(20)), r.Part(r.U32(24), r.U32(28)), pattern)) {
        // 64-bit sums, because at 255 per channel 32 bits would overflow after about 16.8 million
        // pixels.
        uint64_t sum[3] = {0, 0, 0};
        const size_t n = size_t(pattern.width) * size_t(pattern.height);
        for (size_t i = 0; i < n; ++i)
            for (int k = 0; k < 3; ++k)
                sum[k] += pattern.rgb[i * 3 + size_t(k)];
        colour = MakeColor(int(sum[0] / n), int(sum[1] / n), int(sum[2] / n));
    }
    o->brush = {false, colour};
}

void CMetafilePlayback::OnCreateFont(const CMetafileRecord& r)
{
    SMfObject* o = Slot(m_objects, r.U32(8));
    if (!o)
        return;
    o->kind = SMfObject::EKind::Font;
    SLogFont& f = o->font;
    // Clears what the slot held before. The face name is built by appending, so a reused handle
    // would otherwise add the new name to the old one.
    f = SLogFont{};
    f.height = r.I32(12);
    f.width = r.I32(16);
    f.escapement = r.I32(20);
    f.orientation = r.I32(24);
    f.weight = r.I32(28);
    // At does no bounds check. The table's minimum of 104 bytes covers these reads: 32 before, 8
    // single bytes, and 32 characters of 2 bytes each.
    const uint8_t* b = r.At(32);
    f.italic = b[0];
    f.underline = b[1];
    f.strikeOut = b[2];
    f.charSet = b[3];
    f.outPrecision = b[4];
    f.clipPrecision = b[5];
    f.quality = b[6];
    f.pitchAndFamily = b[7];
    // The face name is UTF-16; faces are plain Latin names, kept as bytes.
    for (size_t i = 0; i < 32; ++i) {
        const uint16_t c = LoadLE16(&b[8 + i * 2]);
        if (c == 0)
            break;
        f.faceName += c < 256 ? char(c) : '?';
    }
}

// The object itself is not kept, but its slot is marked so that selecting the handle does nothing
// instead of bringing back a pen, brush or font created there earlier.
void CMetafilePlayback::OnCreateOther(const CMetafileRecord& r)
{
    if (SMfObject* o = Slot(m_objects, r.U32(8)))
        o->kind = SMfObject::EKind::Other;
}

// Resets the entry to kind None, so the handle selects nothing until a create record fills it
// again.
void CMetafilePlayback::OnDeleteObject(const CMetafileRecord& r)
{
    if (SMfObject* o = Slot(m_objects, r.U32(8)))
        *o = SMfObject{};
}

} // namespace qlx
