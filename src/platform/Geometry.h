#pragma once
// Points, sizes, rectangles and colours in the conventions the player's projects were made with:
// integer pixels, y growing downwards, rectangles that include left/top and exclude right/bottom,
// colours as 0x00BBGGRR (red in the low byte).

#include <algorithm>
#include <cstdint>

namespace qlx {

using TColor = uint32_t;   // 0x00BBGGRR

constexpr TColor MakeColor(int r, int g, int b)
{
    return TColor(uint8_t(r)) | (TColor(uint8_t(g)) << 8) | (TColor(uint8_t(b)) << 16);
}
constexpr int ColorRed(TColor c) { return int(c & 0xFF); }
constexpr int ColorGreen(TColor c) { return int((c >> 8) & 0xFF); }
constexpr int ColorBlue(TColor c) { return int((c >> 16) & 0xFF); }
// The same colour as one pixel of a 32-bit B,G,R,x buffer read as a little-endian word.
constexpr uint32_t ColorToPixel32(TColor c)
{
    return 0xFF000000u | (uint32_t(ColorRed(c)) << 16) | (uint32_t(ColorGreen(c)) << 8) | uint32_t(ColorBlue(c));
}
constexpr TColor Pixel32ToColor(uint32_t p)
{
    return MakeColor(int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF));
}

// Coordinates come from projects and scripts with any 32-bit value; their sums and differences
// saturate at the ends of the range instead of overflowing.
constexpr int SaturateToInt(int64_t value)
{
    return int(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}
constexpr int AddSaturated(int a, int b) { return SaturateToInt(int64_t(a) + b); }
constexpr int SubSaturated(int a, int b) { return SaturateToInt(int64_t(a) - b); }

struct SPoint {
    int x = 0;
    int y = 0;
    friend constexpr bool operator==(const SPoint&, const SPoint&) = default;
};

struct SSize {
    int cx = 0;
    int cy = 0;
    friend constexpr bool operator==(const SSize&, const SSize&) = default;
};

struct SRect {
    int left = 0;
    int top = 0;
    int right = 0;    // excluded
    int bottom = 0;   // excluded

    static constexpr SRect FromSize(int x, int y, int w, int h)
    {
        return {x, y, AddSaturated(x, w), AddSaturated(y, h)};
    }

    constexpr int Width() const { return SubSaturated(right, left); }
    constexpr int Height() const { return SubSaturated(bottom, top); }
    // Empty when it covers no pixel (reversed rectangles are empty too, as in the original API).
    constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
    constexpr bool Contains(SPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }

    // Swaps reversed edges so that left <= right and top <= bottom.
    constexpr SRect Normalized() const
    {
        return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    }
    constexpr SRect Inflated(int dx, int dy) const
    {
        return {SubSaturated(left, dx), SubSaturated(top, dy), AddSaturated(right, dx), AddSaturated(bottom, dy)};
    }
    constexpr SRect Offset(int dx, int dy) const
    {
        return {AddSaturated(left, dx), AddSaturated(top, dy), AddSaturated(right, dx), AddSaturated(bottom, dy)};
    }
    // The rectangle with (x, y) as its origin: Offset(-x, -y) without negating the range's end.
    constexpr SRect RelativeTo(int x, int y) const
    {
        return {SubSaturated(left, x), SubSaturated(top, y), SubSaturated(right, x), SubSaturated(bottom, y)};
    }

    // Empty result is {0,0,0,0}, like IntersectRect.
    static constexpr SRect Intersect(const SRect& a, const SRect& b)
    {
        SRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
        return r.IsEmpty() ? SRect{} : r;
    }
    // Bounding box of both; an empty operand is ignored, like UnionRect.
    static constexpr SRect Union(const SRect& a, const SRect& b)
    {
        if (a.IsEmpty())
            return b.IsEmpty() ? SRect{} : b;
        if (b.IsEmpty())
            return a;
        return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
    }
    friend constexpr bool operator==(const SRect&, const SRect&) = default;
};

} // namespace qlx
