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

} // namespace

void CDrawDevice::Blit(int x, int y, const SBitmapView& source)
{
    if (!source.IsValid())
        return;
    const QRect dest(x - m_state.origin.x, y - m_state.origin.y, source.width, source.height);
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
    const QRect dest(x - m_state.origin.x, y - m_state.origin.y, source.width, source.height);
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
    const QRect dest(x - m_state.origin.x, y - m_state.origin.y, source.width, source.height);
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
    const int dw = destination.Width(), dh = destination.Height();
    const int sw = src.Width(), sh = src.Height();
    if (dw == 0 || dh == 0 || sw == 0 || sh == 0)
        return;
    // A negative width or height on either side mirrors the picture, as the original did.
    const bool mirrorX = (dw < 0) != (sw < 0);
    const bool mirrorY = (dh < 0) != (sh < 0);
    const SRect d = destination.Normalized().Offset(-m_state.origin.x, -m_state.origin.y);
    const SRect s = src.Normalized();
    const int adw = d.Width(), adh = d.Height(), asw = s.Width(), ash = s.Height();
    const QRect dest(d.left, d.top, adw, adh);
    if (!m_clipBounds.intersects(dest))
        return;

    // Each destination pixel takes the source pixel under its centre.
    auto sourceIndex = [](int i, int destLength, int sourceLength, bool mirror) {
        int v = int((int64_t(2 * i + 1) * sourceLength) / (int64_t(2) * destLength));
        return mirror ? sourceLength - 1 - v : v;
    };
    std::vector<int> columns(static_cast<size_t>(adw));
    for (int i = 0; i < adw; ++i)
        columns[size_t(i)] = s.left + sourceIndex(i, adw, asw, mirrorX);

    for (const QRect& c : m_clipRects) {
        const QRect part = c.intersected(dest);
        if (part.isEmpty())
            continue;
        for (int row = part.top(); row <= part.bottom(); ++row) {
            const int sy = s.top + sourceIndex(row - dest.top(), adh, ash, mirrorY);
            auto* out = reinterpret_cast<uint32_t*>(m_image.scanLine(row));
            if (sy < 0 || sy >= source.height) {
                continue;
            }
            const uint8_t* srow = SourceRow(source, sy);
            for (int col = part.left(); col <= part.right(); ++col) {
                const int sx = columns[size_t(col - dest.left())];
                if (sx >= 0 && sx < source.width)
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
    const int ix0 = area.left - m_state.origin.x;
    const int iy0 = area.top - m_state.origin.y;
    for (int j = 0; j < destination.height; ++j) {
        const int stored = destination.bottomUp ? destination.height - 1 - j : j;
        auto* out = reinterpret_cast<uint32_t*>(destination.bits + ptrdiff_t(stored) * destination.stride);
        std::fill(out, out + destination.width, 0u);
        const int iy = iy0 + j;
        if (iy < 0 || iy >= m_image.height())
            continue;
        const auto* in = reinterpret_cast<const uint32_t*>(m_image.constScanLine(iy));
        const int from = std::max(0, -ix0);
        const int to = std::min(destination.width, m_image.width() - ix0);
        // Captured buffers carry 0 in the fourth byte, as the original's bitmap reads gave.
        for (int i = from; i < to; ++i)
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
