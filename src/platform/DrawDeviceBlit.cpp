// Pictures onto the device (1:1, stretched, with a key colour) and captures of device areas.
// Each copy clips once per clip rectangle and then runs plain row loops.

#include "platform/DrawDevice.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qlx {

namespace {

// Source row `y` (counted from the top) of a picture.
const uint8_t* SourceRow(const SBitmapView& s, int y)
{
    const int stored = s.bottomUp ? s.height - 1 - y : y;
    return s.bits + ptrdiff_t(stored) * s.stride;
}

uint32_t SourcePixel32(const uint8_t* row, int x)
{
    uint32_t v;
    std::memcpy(&v, row + x * 4, 4);
    return v | 0xFF000000u;
}

uint32_t SourcePixel(const SBitmapView& s, const uint8_t* row, int x)
{
    if (s.format == EPixelFormat::Rgb24) {
        const uint8_t* p = row + x * 3;
        return 0xFF000000u | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[2]);
    }
    return SourcePixel32(row, x);
}

// width 32-bit pixels from src to out with their fourth byte set, four at a time in one pass.
void CopyOpaque(uint32_t* out, const uint8_t* src, int width)
{
    using TPixels4 = uint32_t __attribute__((vector_size(16)));
    const TPixels4 opaque = TPixels4{} + 0xFF000000u;
    int i = 0;
    for (; i + 4 <= width; i += 4) {
        TPixels4 v;
        std::memcpy(&v, src + size_t(i) * 4, sizeof v);
        v |= opaque;
        std::memcpy(out + i, &v, sizeof v);
    }
    for (; i < width; ++i)
        out[i] = SourcePixel32(src, i);
}

// The rows of a picture placed 1:1 at `dest` (image coordinates) that the clip rectangles let
// through: copyRow(out, src, sx0, width) for each, out the first image pixel of the run, src the
// picture's row and sx0 the picture column the run starts at.
template <typename CopyRow>
void ForEachClippedRow(QImage& image, const std::vector<QRect>& clipRects, const QRect& dest,
                       const SBitmapView& source, CopyRow copyRow)
{
    for (const QRect& c : clipRects) {
        const QRect part = c.intersected(dest);
        if (part.isEmpty())
            continue;
        const int sx0 = part.left() - dest.left();
        for (int row = part.top(); row <= part.bottom(); ++row) {
            const uint8_t* src = SourceRow(source, row - dest.top());
            auto* out = reinterpret_cast<uint32_t*>(image.scanLine(row)) + part.left();
            copyRow(out, src, sx0, part.width());
        }
    }
}

// Where a picture placed at page point (x, y) lies in the image; empty when it lies wholly beside
// the image (the point may be anywhere in the 32-bit range, the image's corner anywhere too).
QRect PlacedRect(const QImage& image, SPoint origin, int x, int y, const SBitmapView& source)
{
    const int64_t ix = int64_t(x) - origin.x, iy = int64_t(y) - origin.y;
    if (ix >= image.width() || iy >= image.height() || ix + source.width <= 0 || iy + source.height <= 0)
        return QRect();
    return QRect(int(ix), int(iy), source.width, source.height);
}

// The source column or row that destination pixel i of destLength takes: the one under its
// centre, counted from the far end when mirrored. 128-bit: both lengths may span the 32-bit range.
int64_t SourceIndex(int64_t i, int64_t destLength, int64_t sourceLength, bool mirror)
{
    const auto v = int64_t((__int128(2 * i + 1) * sourceLength) / (__int128(2) * destLength));
    return mirror ? sourceLength - 1 - v : v;
}

} // namespace

void CDrawDevice::Blit(int x, int y, const SBitmapView& source)
{
    if (!source.IsValid())
        return;
    const QRect dest = PlacedRect(m_image, m_state.origin, x, y, source);
    if (!m_clipBounds.intersects(dest))
        return;
    ForEachClippedRow(m_image, m_clipRects, dest, source, [&](uint32_t* out, const uint8_t* src, int sx0, int width) {
        if (source.format == EPixelFormat::Rgb24) {
            const uint8_t* p = src + sx0 * 3;
            for (int i = 0; i < width; ++i, p += 3)
                out[i] = 0xFF000000u | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[2]);
        } else {
            CopyOpaque(out, src + sx0 * 4, width);
        }
    });
}

void CDrawDevice::BlitKeyed(int x, int y, const SBitmapView& source, TColor key)
{
    if (!source.IsValid())
        return;
    const QRect dest = PlacedRect(m_image, m_state.origin, x, y, source);
    if (!m_clipBounds.intersects(dest))
        return;
    const uint32_t keyPixel = ColorToPixel32(key);
    ForEachClippedRow(m_image, m_clipRects, dest, source, [&](uint32_t* out, const uint8_t* src, int sx0, int width) {
        for (int i = 0; i < width; ++i) {
            const uint32_t v = SourcePixel(source, src, sx0 + i);
            if (v != keyPixel)
                out[i] = v;
        }
    });
}

void CDrawDevice::BlitSetPixels(int x, int y, const SBitmapView& source)
{
    if (!source.IsValid() || source.format == EPixelFormat::Rgb24)
        return;
    const QRect dest = PlacedRect(m_image, m_state.origin, x, y, source);
    if (!m_clipBounds.intersects(dest))
        return;
    ForEachClippedRow(m_image, m_clipRects, dest, source, [&](uint32_t* out, const uint8_t* src, int sx0, int width) {
        for (int i = 0; i < width; ++i) {
            uint32_t v;
            std::memcpy(&v, src + size_t(sx0 + i) * 4, 4);
            if (v >> 24)
                out[i] = v;
        }
    });
}

void CDrawDevice::StretchBlit(const SRect& destination, const SBitmapView& source, std::optional<SRect> sourceRect)
{
    if (!source.IsValid())
        return;
    const SRect src = sourceRect ? *sourceRect : SRect{0, 0, source.width, source.height};
    const int64_t dw = int64_t(destination.right) - destination.left, dh = int64_t(destination.bottom) - destination.top;
    const int64_t sw = int64_t(src.right) - src.left, sh = int64_t(src.bottom) - src.top;
    if (dw == 0 || dh == 0 || sw == 0 || sh == 0)
        return;
    // A negative width or height on either side mirrors the picture, as the original did.
    const bool mirrorX = (dw < 0) != (sw < 0);
    const bool mirrorY = (dh < 0) != (sh < 0);
    const SRect d = destination.Normalized();
    const SRect s = src.Normalized();
    const int64_t adw = std::abs(dw), adh = std::abs(dh), asw = std::abs(sw), ash = std::abs(sh);
    // Only the visible part of the destination is worked out; it may reach far beyond the image.
    const QRect visible = ImageRect(d).intersected(m_clipBounds);
    if (visible.isEmpty())
        return;
    const int64_t destLeft = int64_t(d.left) - m_state.origin.x, destTop = int64_t(d.top) - m_state.origin.y;
    auto inPicture = [](int64_t v, int length) { return v >= 0 && v < length ? int(v) : -1; };
    std::vector<int> columns(static_cast<size_t>(visible.width()));
    for (int col = visible.left(); col <= visible.right(); ++col)
        columns[size_t(col - visible.left())] =
            inPicture(s.left + SourceIndex(col - destLeft, adw, asw, mirrorX), source.width);

    for (const QRect& c : m_clipRects) {
        const QRect part = c.intersected(visible);
        if (part.isEmpty())
            continue;
        for (int row = part.top(); row <= part.bottom(); ++row) {
            const int sy = inPicture(s.top + SourceIndex(row - destTop, adh, ash, mirrorY), source.height);
            if (sy < 0)
                continue;
            auto* out = reinterpret_cast<uint32_t*>(m_image.scanLine(row));
            const uint8_t* srow = SourceRow(source, sy);
            for (int col = part.left(); col <= part.right(); ++col) {
                const int sx = columns[size_t(col - visible.left())];
                if (sx >= 0)
                    out[col] = SourcePixel(source, srow, sx);
            }
        }
    }
}

bool CDrawDevice::Capture(const SRect& area, const SMutableBitmapView& destination) const
{
    if (!destination.bits || area.Width() != destination.width || area.Height() != destination.height ||
        area.Width() <= 0 || area.Height() <= 0)
        return false;
    const int64_t ix0 = int64_t(area.left) - m_state.origin.x;
    const int64_t iy0 = int64_t(area.top) - m_state.origin.y;
    for (int j = 0; j < destination.height; ++j) {
        const int stored = destination.bottomUp ? destination.height - 1 - j : j;
        auto* out = reinterpret_cast<uint32_t*>(destination.bits + ptrdiff_t(stored) * destination.stride);
        std::fill(out, out + destination.width, 0u);
        const int64_t iy = iy0 + j;
        if (iy < 0 || iy >= m_image.height())
            continue;
        const auto* in = reinterpret_cast<const uint32_t*>(m_image.constScanLine(int(iy)));
        const int64_t from = std::max<int64_t>(0, -ix0);
        const int64_t to = std::min<int64_t>(destination.width, m_image.width() - ix0);
        // Captured buffers carry 0 in the fourth byte, as the original's bitmap reads gave.
        for (int64_t i = from; i < to; ++i)
            out[i] = in[ix0 + i] & 0x00FFFFFFu;
    }
    return true;
}

QImage CDrawDevice::Capture(const SRect& area) const
{
    if (area.Width() <= 0 || area.Height() <= 0)
        return QImage();
    QImage out(area.Width(), area.Height(), QImage::Format_RGB32);
    SMutableBitmapView view{out.bits(), out.width(), out.height(), int(out.bytesPerLine()), false};
    Capture(area, view);
    // An RGB32 image wants 0xFF in the fourth byte.
    const int w = out.width(), h = out.height();
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(out.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] |= 0xFF000000u;
    }
    return out;
}

} // namespace qlx
