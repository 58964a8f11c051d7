/*
 * Keeps a bottom-up 32-bit picture in memory and moves it to and from top-down pixel views, scales
 * it, cross-fades it and mixes button states with their background. Whatever fills the buffer goes
 * through Create first, which sets size, header and zeroed storage together; the drawing methods
 * then read it by stored row. Rows are flipped where they are addressed, as height - 1 - row, so
 * the copy loops run in picture order. Captured pixels carry 0 in the fourth byte and drawing
 * writes 255 there, while mixing leaves that byte alone.
 */
#include "render/pixels/DIBSection.h"

#include "render/pixels/PixelRows.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace qlx {

namespace {

// Shifts fix the byte order as little-endian whatever the host, unlike Load32 and Store32, which
// copy a word in host order.
void Put32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// Rows of 32-bit pixels are handled a word at a time: B, G, R, x little-endian.
uint32_t Load32(const uint8_t* p)
{
    // memcpy makes the read valid at an address that is not aligned for a 32-bit word, and avoids
    // aliasing trouble.
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// Copies `count` pixels and makes them opaque for an RGB32 surface.
void CopyOpaque(uint8_t* dst, const uint8_t* src, int count)
{
    for (int i = 0; i < count; ++i)
        Store32(dst + 4 * i, Load32(src + 4 * i) | 0xFF000000u);
}

// Copies the colour bytes of `count` pixels; the fourth byte becomes 0.
void CopyColours(uint8_t* dst, const uint8_t* src, int count)
{
    for (int i = 0; i < count; ++i)
        Store32(dst + 4 * i, Load32(src + 4 * i) & 0x00FFFFFFu);
}

// The blend of Blend for four pixels at a time, in 16-bit lanes (GCC and Clang vector types).
using TBytes16 = uint8_t __attribute__((vector_size(16)));
using TWords16 = uint16_t __attribute__((vector_size(32)));

// Each group is loaded in full before it is stored, so d may be the same row as a or b.
void BlendRow(uint8_t* d, const uint8_t* a, const uint8_t* b, int pixels, unsigned f)
{
    const unsigned g = 255 - f;
    int i = 0;
    // The fourth byte of every pixel is kept from this buffer.
    const TBytes16 keep = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
    for (; i + 4 <= pixels; i += 4) {
        TBytes16 va, vb, vd;
        std::memcpy(&va, a + 4 * i, 16);
        std::memcpy(&vb, b + 4 * i, 16);
        std::memcpy(&vd, d + 4 * i, 16);
        // The 16-bit lanes cannot overflow: f and g add up to 255, so the largest sum is 255 x 255
        // = 65025. Because the shift divides by 256, two equal bytes of 200 give 51000 >> 8 = 199.
        const TWords16 mixed = (__builtin_convertvector(va, TWords16) * uint16_t(g) +
                                __builtin_convertvector(vb, TWords16) * uint16_t(f)) >> 8;
        const TBytes16 colours = __builtin_convertvector(mixed, TBytes16);
        const TBytes16 out = (colours & ~keep) | (vd & keep);
        std::memcpy(d + 4 * i, &out, 16);
    }
    // The last one to three pixels, too few for a vector, use the same formula so that no seam
    // shows; byte c + 3 is not written.
    for (int c = 4 * i; c < 4 * pixels; c += 4) {
        d[c] = uint8_t((a[c] * g + b[c] * f) >> 8);
        d[c + 1] = uint8_t((a[c + 1] * g + b[c + 1] * f) >> 8);
        d[c + 2] = uint8_t((a[c + 2] * g + b[c + 2] * f) >> 8);
    }
}

} // namespace

// Fields are written one by one at their fixed offsets, so the result depends on neither struct
// padding nor host byte order.
std::array<uint8_t, 40> SBitmapInfoHeader::Bytes() const
{
    std::array<uint8_t, 40> out{};
    uint8_t* p = out.data();
    Put32(p, size);
    Put32(p + 4, uint32_t(width));
    Put32(p + 8, uint32_t(height));
    p[12] = uint8_t(planes);
    p[13] = uint8_t(planes >> 8);
    p[14] = uint8_t(bitCount);
    p[15] = uint8_t(bitCount >> 8);
    Put32(p + 16, compression);
    Put32(p + 20, sizeImage);
    Put32(p + 24, uint32_t(xPelsPerMeter));
    Put32(p + 28, uint32_t(yPelsPerMeter));
    Put32(p + 32, clrUsed);
    Put32(p + 36, clrImportant);
    return out;
}

CDIBSection::CDIBSection()
{
    Create(8, 8);
    // Create has just cleared the flag. Setting it again makes both draw methods skip the 8 x 8
    // placeholder although it has a size and storage.
    m_empty = true;
}

bool CDIBSection::Create(int width, int height)
{
    // The state is reset before any check, so each early return leaves an empty 0 x 0 buffer. Zero
    // sizes are accepted and give a buffer without pixels that does not count as empty.
    m_empty = true;
    m_width = 0;
    m_height = 0;
    m_header = SBitmapInfoHeader{};
    if (width < 0 || height < 0)
        return false;
    const size_t bytes = size_t(width) * size_t(height);
    // Dividing back detects a product that wrapped round where size_t is narrow; the next test
    // does the same for the factor of 4 bytes per pixel.
    if (height != 0 && bytes / size_t(height) != size_t(width))
        return false;
    if (bytes > std::numeric_limits<size_t>::max() / 4)
        return false;
    try {
        std::vector<uint8_t> fresh(bytes * 4, 0);
        // The new storage is complete before it replaces the old one, which is freed at the end of
        // the block. Pointers and views taken earlier are invalid from here on.
        m_pixels.swap(fresh);
    } catch (const std::bad_alloc&) {
        m_pixels.clear();
        m_pixels.shrink_to_fit();
        return false;
    }
    m_width = width;
    m_height = height;
    m_header.width = width;
    m_header.height = height;
    m_empty = false;
    return true;
}

SBitmapView CDIBSection::View() const
{
    return SBitmapView::Bgrx(m_pixels.data(), m_width, m_height, true);
}

SMutableBitmapView CDIBSection::MutableView()
{
    return {m_pixels.data(), m_width, m_height, m_width * 4, true};
}

void CDIBSection::Draw(const SMutableBitmapView& target, int x, int y) const
{
    if (m_empty || !target.bits)
        return;
    const int left = std::max(0, x), right = std::min(target.width, x + m_width);
    const int top = std::max(0, y), bottom = std::min(target.height, y + m_height);
    if (left >= right || top >= bottom)
        return;
    for (int ty = top; ty < bottom; ++ty) {
        // The clipped part is skipped in the source too. With y = -2 and a height of 10, target
        // row 0 shows picture row 2, which is stored row 10 - 1 - 2 = 7.
        const uint8_t* src = Row(m_height - 1 - (ty - y)) + size_t(left - x) * 4;
        CopyOpaque(TopDownRow(target, ty) + size_t(left) * 4, src, right - left);
    }
}

void CDIBSection::StretchDraw(const SMutableBitmapView& target, int x, int y, int width, int height) const
{
    if (m_empty || !target.bits || width <= 0 || height <= 0 || m_width <= 0 || m_height <= 0)
        return;
    const int left = std::max(0, x), right = int(std::min<int64_t>(target.width, int64_t(x) + width));
    const int top = std::max(0, y), bottom = int(std::min<int64_t>(target.height, int64_t(y) + height));
    if (left >= right || top >= bottom)
        return;
    // Each target pixel takes the picture pixel under its centre, as the drawing device does.
    std::vector<int> column(size_t(right - left));
    // The column table is the same for every row, so it is worked out once. Shrinking 4 pixels to
    // 2 picks columns 1 x 4 / 4 = 1 and 3 x 4 / 4 = 3; the quotient stays below m_width.
    for (int tx = left; tx < right; ++tx)
        column[size_t(tx - left)] = int(int64_t(2 * (tx - x) + 1) * m_width / (int64_t(2) * width));
    for (int ty = top; ty < bottom; ++ty) {
        const int sy = int(int64_t(2 * (ty - y) + 1) * m_height / (int64_t(2) * height));   // top-down
        const uint8_t* src = Row(m_height - 1 - sy);
        uint8_t* dst = TopDownRow(target, ty) + size_t(left) * 4;
        for (size_t i = 0; i < column.size(); ++i)
            Store32(dst + 4 * i, Load32(src + size_t(column[i]) * 4) | 0xFF000000u);
    }
}

bool CDIBSection::CaptureFromDC(const SBitmapView& source, int x, int y, int width, int height)
{
    // The buffer is re-created before the source is checked, so a refused source still leaves a
    // zeroed buffer of the requested size and the old picture is gone.
    if (!Create(width, height))
        return false;
    if (!source.bits || source.format != EPixelFormat::Bgrx32)
        return false;
    const int left = std::max(0, x), right = int(std::min<int64_t>(source.width, int64_t(x) + width));
    const int top = std::max(0, y), bottom = int(std::min<int64_t>(source.height, int64_t(y) + height));
    for (int sy = top; sy < bottom && left < right; ++sy) {
        CopyColours(Row(height - 1 - (sy - y)) + size_t(left - x) * 4, TopDownRow(source, sy) + size_t(left) * 4,
                    right - left);
    }
    return true;
}

bool CDIBSection::FromBitmap(const SBitmapView& bitmap, bool deviceCanTransferBits)
{
    // Returning before CaptureFromDC keeps the present contents.
    if (!deviceCanTransferBits)
        return false;
    return CaptureFromDC(bitmap, 0, 0, bitmap.width, bitmap.height);
}

bool CDIBSection::FromRGB(const uint8_t* rgb, int width, int height)
{
    if (!Create(width, height))
        return false;
    // A null image is accepted only when there are no pixels to read; otherwise the result is
    // false and the buffer stays zeroed at the new size.
    if (!rgb)
        return width == 0 || height == 0;
    for (int i = 0; i < height; ++i) {
        const uint8_t* src = rgb + size_t(height - 1 - i) * size_t(width) * 3;
        uint8_t* dst = Row(i);
        for (int px = 0; px < width; ++px) {
            const uint8_t* p = src + 3 * px;
            // R, G, B = 10, 20, 30 becomes the word 0xFF0A141E, stored as the bytes 30, 20, 10,
            // 255.
            Store32(dst + 4 * px, 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        }
    }
    return true;
}

// Rows are matched by stored index, so buffers of different heights line up at their bottom-left
// corners.
void CDIBSection::Blend(const CDIBSection& first, const CDIBSection& second, int factor)
{
    // The second buffer is clipped too: reading past its end would not be a picture at all.
    const int rows = std::min({first.m_height, m_height, second.m_height});
    const int cols = std::min({first.m_width, m_width, second.m_width});
    if (rows <= 0 || cols <= 0)
        return;
    // Clamping keeps 255 - f from wrapping below zero in unsigned arithmetic.
    const unsigned f = unsigned(std::clamp(factor, 0, 255));
    if (f == 0) {
        // No mix at all is the first picture itself, not one step darker: a cross-fade starts
        // on exactly the old page.
        for (int r = 0; r < rows; ++r) {
            const uint8_t* a = first.Row(r);
            uint8_t* d = Row(r);
            for (int c = 0; c < cols * 4; c += 4)
                Store32(d + c, (Load32(a + c) & 0x00FFFFFFu) | (Load32(d + c) & 0xFF000000u));
        }
        return;
    }
    for (int r = 0; r < rows; ++r)
        BlendRow(Row(r), first.Row(r), second.Row(r), cols, f);
}

void CDIBSection::MixState(CDIBSection& buffer, const uint8_t* rgb, int width, int halfW, int halfH, int state)
{
    const size_t rowBytes = size_t(width) * 3;
    // Quadrant origins in the RGB image: states 0, 1, 2 and the masks.
    const size_t pictureX = (state == 1) ? size_t(halfW) : 0;
    // In a 100 x 40 image, state 1 starts at column 50, row 0, state 2 at column 0, row 20, and
    // the masks at column 50, row 20. With odd sizes the last column or row is left unread, but
    // rowBytes still counts the full width.
    const size_t pictureY = (state == 2) ? size_t(halfH) : 0;
    for (int r = 0; r < halfH; ++r) {
        const uint8_t* picture = rgb + (pictureY + size_t(r)) * rowBytes + pictureX * 3;
        const uint8_t* mask = rgb + (size_t(halfH) + size_t(r)) * rowBytes + size_t(halfW) * 3;
        uint8_t* dst = buffer.Row(halfH - 1 - r);
        for (int px = 0; px < halfW; ++px) {
            // The state number also selects the mask byte: red for 0, green for 1, blue for 2.
            const unsigned a = mask[3 * px + state];
            uint8_t* d = dst + 4 * px;
            const uint8_t* s = picture + 3 * px;
            // Full opacity is copied because the mixing formula would darken it by a step; a mask
            // of 0 leaves the background untouched for the same reason. In between, 200 over 100
            // at mask 128 gives (25600 + 12700) >> 8 = 149.
            if (a == 255) {
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
            } else if (a != 0) {
                d[0] = uint8_t((s[2] * a + d[0] * (255 - a)) >> 8);
                d[1] = uint8_t((s[1] * a + d[1] * (255 - a)) >> 8);
                d[2] = uint8_t((s[0] * a + d[2] * (255 - a)) >> 8);
            }
        }
    }
}

bool CDIBSection::CompositeStateImage(const SMutableBitmapView& device, int x, int y, const uint8_t* rgb,
                                      int width, int height, int state)
{
    // Only three states have a picture and a mask byte; anything else would read the wrong
    // quadrant or past a mask pixel.
    if (!rgb || width < 2 || height < 2 || state < 0 || state > 2)
        return false;
    const int halfW = width / 2, halfH = height / 2;
    CDIBSection buffer;
    // The background must be captured before MixState, which blends into what the buffer holds.
    // Parts beyond the device edge are captured as zero, and Draw clips them away again.
    if (!buffer.CaptureFromDC(ReadOnlyView(device), x, y, halfW, halfH))
        return false;
    MixState(buffer, rgb, width, halfW, halfH, state);
    buffer.Draw(device, x, y);
    return true;
}

} // namespace qlx
