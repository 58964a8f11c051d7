// Transition types 14 and 15: every pixel of the old page flies towards its own random target
// beyond the top edge (14) or, with both pictures turned half round, beyond the bottom edge (15).

#include "render/TransitionEffects.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

namespace qlx {

void CTransitionScatter::Prepare(int width, int height, CEffectRandom& random)
{
    Clear();
    if (width <= 0 || height <= 0)
        return;
    m_width = width;
    m_height = height;
    const size_t count = size_t(width) * size_t(height);
    // Column offsets lie within 3 widths, row offsets within 3 heights.
    const bool narrow = int64_t(std::max(width, height)) * 3 < INT16_MAX;
    if (narrow) {
        m_dx16.resize(count);
        m_dy16.resize(count);
    } else {
        m_dx32.resize(count);
        m_dy32.resize(count);
    }
    m_rowLowest.assign(size_t(height), INT32_MAX);
    // A window one row high has no half height to spread the rows over; one row keeps the
    // modulo defined.
    const int spread = std::max(1, height / 2);
    const int64_t above = int64_t(height) * 5 / 2;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(y) * size_t(width) + size_t(x);
            const int tx = random.NextCentred() % (2 * width);
            const int64_t ty = random.NextCentred() % spread + above;
            const int32_t dx = tx - x, dy = int32_t(ty - y);
            if (narrow) {
                m_dx16[i] = int16_t(dx);
                m_dy16[i] = int16_t(dy);
            } else {
                m_dx32[i] = dx;
                m_dy32[i] = dy;
            }
            m_rowLowest[size_t(y)] = std::min(m_rowLowest[size_t(y)], dy);
        }
    }
}

void CTransitionScatter::Clear()
{
    *this = CTransitionScatter();
}

int CTransitionScatter::TargetX(int x, int row) const
{
    const size_t i = size_t(row) * size_t(m_width) + size_t(x);
    return x + (m_dx16.empty() ? m_dx32[i] : m_dx16[i]);
}

int CTransitionScatter::TargetY(int x, int row) const
{
    const size_t i = size_t(row) * size_t(m_width) + size_t(x);
    return row + (m_dy16.empty() ? m_dy32[i] : m_dy16[i]);
}

namespace {

template <bool Turned, typename Offset>
void Scatter(const Offset* dxs, const Offset* dys, const int32_t* rowLowest, int w, int h, const uint32_t* src,
             uint32_t* dst, int64_t f)
{
    const size_t last = size_t(w) * size_t(h) - 1;
    for (int y = 0; y < h; ++y) {
        // No pixel of a row that even its lowest target carries past the edge lands inside.
        if (y + int64_t(rowLowest[y]) * f / 1048576 >= h)
            continue;
        const Offset* dx = dxs + size_t(y) * size_t(w);
        const Offset* dy = dys + size_t(y) * size_t(w);
        const size_t from = size_t(y) * size_t(w);
        uint32_t spare = 0;
        const uintptr_t spareAddress = reinterpret_cast<uintptr_t>(&spare);
        for (int x = 0; x < w; ++x) {
            const int64_t tx = x + dx[x] * f / 1048576;
            const int64_t ty = y + ((uint64_t(uint32_t(dy[x])) * uint64_t(f)) >> 20);   // targets lie above: dy > 0
            // Whether a pixel still lands inside is as good as random: no branch, a spare target,
            // chosen with a mask (a conditional choice is compiled into a branch that guesses
            // wrong half the time).
            const bool inside = (uint64_t(tx) < uint64_t(w)) & (uint64_t(ty) < uint64_t(h));
            const size_t to = size_t(ty) * size_t(w) + size_t(tx);
            // Turned half round: the picture is read and written through the 180-degree turn.
            const uintptr_t target = reinterpret_cast<uintptr_t>(dst + (Turned ? last - to : to));
            const uintptr_t mask = uintptr_t(0) - uintptr_t(inside);
            *reinterpret_cast<uint32_t*>((target & mask) | (spareAddress & ~mask)) =
                src[Turned ? last - (from + size_t(x)) : from + size_t(x)];
        }
    }
}

template <typename Offset>
void Scatter(bool turned, const Offset* dxs, const Offset* dys, const int32_t* rowLowest, int w, int h,
             const uint32_t* src, uint32_t* dst, int64_t f)
{
    if (turned)
        Scatter<true>(dxs, dys, rowLowest, w, h, src, dst, f);
    else
        Scatter<false>(dxs, dys, rowLowest, w, h, src, dst, f);
}

} // namespace

void CTransitionScatter::Render(bool turned, const CDIBSection& oldPicture, const CDIBSection& newPicture,
                                CDIBSection& out, double progress) const
{
    const int w = m_width, h = m_height;
    if (m_rowLowest.empty() || out.Width() != w || out.Height() != h)
        return;
    std::memcpy(out.Pixels(), newPicture.Pixels(), out.ByteSize());
    const int64_t reach = int64_t(progress * 1024);
    const int64_t f = reach * reach;   // out of 1048576
    const uint32_t* src = reinterpret_cast<const uint32_t*>(oldPicture.Pixels());
    uint32_t* dst = reinterpret_cast<uint32_t*>(out.Pixels());
    if (!m_dx16.empty())
        Scatter(turned, m_dx16.data(), m_dy16.data(), m_rowLowest.data(), w, h, src, dst, f);
    else
        Scatter(turned, m_dx32.data(), m_dy32.data(), m_rowLowest.data(), w, h, src, dst, f);
}

} // namespace qlx
