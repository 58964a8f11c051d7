// Transition types 14 and 15: every pixel of the old page flies towards its own random target
// beyond the top edge (14) or, with both pictures turned half round, beyond the bottom edge (15).

#include "render/TransitionEffects.h"

#include <algorithm>
#include <climits>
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
    m_dx.resize(count);
    m_dy.resize(count);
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
            m_dx[i] = tx - x;
            m_dy[i] = int32_t(ty - y);
            m_rowLowest[size_t(y)] = std::min(m_rowLowest[size_t(y)], m_dy[i]);
        }
    }
}

void CTransitionScatter::Clear()
{
    m_dx.clear();
    m_dx.shrink_to_fit();
    m_dy.clear();
    m_dy.shrink_to_fit();
    m_rowLowest.clear();
    m_width = m_height = 0;
}

namespace {

template <bool Turned>
void Scatter(const int32_t* dxs, const int32_t* dys, const int32_t* rowLowest, int w, int h, const uint32_t* src,
             uint32_t* dst, int64_t f)
{
    const size_t last = size_t(w) * size_t(h) - 1;
    for (int y = 0; y < h; ++y) {
        // No pixel of a row that even its lowest target carries past the edge lands inside.
        if (y + int64_t(rowLowest[y]) * f / 1048576 >= h)
            continue;
        const int32_t* dx = dxs + size_t(y) * size_t(w);
        const int32_t* dy = dys + size_t(y) * size_t(w);
        const size_t from = size_t(y) * size_t(w);
        uint32_t spare = 0;
        for (int x = 0; x < w; ++x) {
            const int64_t tx = x + dx[x] * f / 1048576;
            const int64_t ty = y + ((uint64_t(uint32_t(dy[x])) * uint64_t(f)) >> 20);   // targets lie above: dy > 0
            // Whether a pixel still lands inside is as good as random: no branch, a spare target.
            const bool inside = (uint64_t(tx) < uint64_t(w)) & (uint64_t(ty) < uint64_t(h));
            const size_t to = size_t(ty) * size_t(w) + size_t(tx);
            // Turned half round: the picture is read and written through the 180-degree turn.
            if constexpr (Turned)
                *(inside ? dst + (last - to) : &spare) = src[last - (from + size_t(x))];
            else
                *(inside ? dst + to : &spare) = src[from + size_t(x)];
        }
    }
}

} // namespace

void CTransitionScatter::Render(bool turned, const CDIBSection& oldPicture, const CDIBSection& newPicture,
                                CDIBSection& out, double progress) const
{
    const int w = m_width, h = m_height;
    if (m_dx.empty() || out.Width() != w || out.Height() != h)
        return;
    std::memcpy(out.Pixels(), newPicture.Pixels(), out.ByteSize());
    const int64_t reach = int64_t(progress * 1024);
    const int64_t f = reach * reach;   // out of 1048576
    const uint32_t* src = reinterpret_cast<const uint32_t*>(oldPicture.Pixels());
    uint32_t* dst = reinterpret_cast<uint32_t*>(out.Pixels());
    if (turned)
        Scatter<true>(m_dx.data(), m_dy.data(), m_rowLowest.data(), w, h, src, dst, f);
    else
        Scatter<false>(m_dx.data(), m_dy.data(), m_rowLowest.data(), w, h, src, dst, f);
}

} // namespace qlx
