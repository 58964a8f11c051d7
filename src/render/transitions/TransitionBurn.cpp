// Transition type 13: a diamond-square noise map decides where the old page burns away first.

#include "render/transitions/TransitionPixels.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace qlx {

void CTransitionBurn::Prepare(int width, int height, CCrtRandom& random)
{
    Clear();
    if (width <= 0 || height <= 0)
        return;
    int side = 1;
    while (side < std::max(width, height))
        side *= 2;
    const size_t g = size_t(side) + 1;   // the square's grid has a point on every edge
    std::vector<int32_t> grid(g * g, 0);
    auto at = [&](int x, int y) -> int32_t& { return grid[size_t(y) * g + size_t(x)]; };

    for (int block = side; block >= 2; block /= 2) {
        const int half = block / 2;
        const int t = int(5 + 0.5 * block);
        auto jitter = [&] { return random.NextCentred() % t - t / 2; };
        // Centres of the blocks from their four corners.
        for (int y = half; y < side; y += block)
            for (int x = half; x < side; x += block)
                at(x, y) = (at(x - half, y - half) + at(x + half, y - half) + at(x - half, y + half) +
                            at(x + half, y + half)) / 4 + jitter();
        // Edge midpoints from the neighbours that exist.
        for (int y = 0; y <= side; y += half) {
            for (int x = (y / half) % 2 == 0 ? half : 0; x <= side; x += block) {
                int64_t sum = 0;
                int count = 0;
                if (x >= half) { sum += at(x - half, y); ++count; }
                if (x + half <= side) { sum += at(x + half, y); ++count; }
                if (y >= half) { sum += at(x, y - half); ++count; }
                if (y + half <= side) { sum += at(x, y + half); ++count; }
                at(x, y) = int32_t(sum / count) + jitter();
            }
        }
    }

    m_width = width;
    m_height = height;
    m_noise.resize(size_t(width) * size_t(height));
    m_minimum = std::numeric_limits<int32_t>::max();
    m_maximum = std::numeric_limits<int32_t>::min();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int32_t v = at(x, y);
            m_noise[size_t(y) * size_t(width) + size_t(x)] = v;
            m_minimum = std::min(m_minimum, v);
            m_maximum = std::max(m_maximum, v);
        }
    }
}

void CTransitionBurn::Clear()
{
    m_noise.clear();
    m_noise.shrink_to_fit();
    m_width = m_height = 0;
    m_minimum = m_maximum = 0;
}

namespace {

using TInts4 = int32_t __attribute__((vector_size(16)));
using TPixels4 = uint32_t __attribute__((vector_size(16)));

// Colours of the glowing rim, B, G, R, x in memory.
constexpr uint32_t kDarkRed = 0x00800000u, kYellow = 0x00FFFF00u, kOrange = 0x00FF6000u;

// The pixel for noise value v against the burning edge: the new page well behind the edge, then
// bands of dark red, yellow and orange, the old page ahead of it.
uint32_t BurnPixel(int64_t v, int64_t edge, uint32_t oldPixel, uint32_t newPixel)
{
    if (v < edge - 30)
        return newPixel;
    if (v < edge - 20)
        return kDarkRed;
    if (v < edge - 10)
        return kYellow;
    if (v < edge)
        return kOrange;
    return oldPixel;
}

// One row four pixels at a time, the bands as masks instead of branches (the rim is ragged, so
// branches would guess wrong often). The band limits must fit in 32 bits.
void BurnRow(const int32_t* noise, const uint32_t* a, const uint32_t* b, uint32_t* d, int w, int32_t edge)
{
    auto pick = [](TPixels4 was, TInts4 mask, TPixels4 colour) {
        const TPixels4 m = TPixels4(mask);
        return (was & ~m) | (colour & m);
    };
    const TPixels4 darkRed = TPixels4{} + kDarkRed, yellow = TPixels4{} + kYellow, orange = TPixels4{} + kOrange;
    int x = 0;
    for (; x + 4 <= w; x += 4) {
        TInts4 v;
        TPixels4 p, fresh;
        std::memcpy(&v, noise + x, sizeof v);
        std::memcpy(&p, a + x, sizeof p);
        std::memcpy(&fresh, b + x, sizeof fresh);
        p = pick(p, v < edge, orange);
        p = pick(p, v < edge - 10, yellow);
        p = pick(p, v < edge - 20, darkRed);
        p = pick(p, v < edge - 30, fresh);
        std::memcpy(d + x, &p, sizeof p);
    }
    for (; x < w; ++x)
        d[x] = BurnPixel(noise[x], edge, a[x], b[x]);
}

} // namespace

void CTransitionBurn::Render(const CDIBSection& oldPicture, const CDIBSection& newPicture, CDIBSection& out,
                             double progress) const
{
    if (m_noise.empty() || out.Width() != m_width || out.Height() != m_height)
        return;
    const int64_t edge = int64_t((int64_t(m_maximum) - m_minimum + 30) * progress) + m_minimum;
    const bool narrow = edge - 30 >= std::numeric_limits<int32_t>::min() && edge <= std::numeric_limits<int32_t>::max();
    for (int y = 0; y < m_height; ++y) {
        const int32_t* noise = m_noise.data() + size_t(y) * size_t(m_width);
        const uint32_t* a = reinterpret_cast<const uint32_t*>(oldPicture.Row(y));
        const uint32_t* b = reinterpret_cast<const uint32_t*>(newPicture.Row(y));
        uint32_t* d = reinterpret_cast<uint32_t*>(out.Row(y));
        if (narrow) {
            BurnRow(noise, a, b, d, m_width, int32_t(edge));
        } else {
            for (int x = 0; x < m_width; ++x)
                d[x] = BurnPixel(noise[x], edge, a[x], b[x]);
        }
    }
}

} // namespace qlx
