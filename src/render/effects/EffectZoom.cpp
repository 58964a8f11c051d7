// Effect type 6: the picture tiled, turning and zooming in and out.

#include "render/effects/EffectEngine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qlx {

namespace {

int64_t FloorDiv(int64_t n, int64_t d)
{
    const int64_t q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

int64_t Wrap(int64_t v, int64_t d)
{
    v %= d;
    return v < 0 ? v + d : v;
}

// The source coordinate (offset + trunc(n / d)) mod wrap for n, n + step, n + 2 step, ...
// (d > 0, step > 0) without a division per value, while n keeps the sign it started with: the
// quotient's remainder is carried along, and for negative n (where truncation is the ceiling) the
// numerator is biased by d - 1 so that a floor walk gives the same quotients.
class CCoordinateWalk {
public:
    CCoordinateWalk(int64_t n, int64_t step, int64_t d, int64_t offset, int64_t wrap)
        : m_d(d), m_stepQ(step / d), m_stepR(step % d), m_wrap(wrap)
    {
        const int64_t biased = n < 0 ? n + d - 1 : n;
        const int64_t q = FloorDiv(biased, d);
        m_r = biased - q * d;
        m_pos = Wrap(offset + q, wrap);
    }
    int64_t Position() const { return m_pos; }
    int64_t Remainder() const { return m_r; }
    void Next()
    {
        // Both carries are as good as random: selects, not branches, keep the chains short.
        const int64_t r = m_r + m_stepR, rWrapped = r - m_d;
        const bool carry = rWrapped >= 0;
        m_r = carry ? rWrapped : r;
        const int64_t pos = m_pos + m_stepQ + carry, posWrapped = pos - m_wrap;
        m_pos = posWrapped >= 0 ? posWrapped : pos;
        if (m_pos >= m_wrap)   // a small picture passed more than once in one step
            m_pos %= m_wrap;
    }

private:
    int64_t m_d, m_stepQ, m_stepR, m_wrap, m_r = 0, m_pos = 0;
};

using TInts4 = int32_t __attribute__((vector_size(16)));

// Four walks side by side over n, n + step, n + 2 step, n + 3 step, each going on by 4 step: the
// positions of four CCoordinateWalks times `unit` (a row's length in pixels turns a row number into
// the index of its first pixel), in the lanes of one vector. Remainders stay below d and positions
// below wrap x unit, the size of the picture, so 32 bits hold them whatever the numerators are.
class CFourWalks {
public:
    CFourWalks(int64_t n, int64_t step, int64_t d, int64_t offset, int64_t wrap, int64_t unit)
        : m_d(int32_t(d)), m_stepQ(int32_t((4 * step / d) % wrap * unit)), m_stepR(int32_t(4 * step % d)),
          m_unit(int32_t(unit)), m_wrap(int32_t(wrap * unit))
    {
        for (int k = 0; k < 4; ++k) {
            const CCoordinateWalk lane(n + step * k, step, d, offset, wrap);
            m_r[k] = int32_t(lane.Remainder());
            m_pos[k] = int32_t(lane.Position() * unit);
        }
    }
    TInts4 Positions() const { return m_pos; }
    void Next()
    {
        // With the whole turns of the step taken out, one carry and one wrap are all there is.
        m_r += m_stepR;
        const TInts4 carry = m_r > m_d - 1;   // -1 where the remainder passed d
        m_r -= m_d & carry;
        m_pos += m_stepQ;
        m_pos += m_unit & carry;
        m_pos -= m_wrap & (m_pos > m_wrap - 1);
    }

private:
    int32_t m_d, m_stepQ, m_stepR, m_unit, m_wrap;
    TInts4 m_r{}, m_pos{};
};

// First x >= 0 at which n0 + step x is no longer negative (step > 0).
int64_t FirstNonNegative(int64_t n0, int64_t step) { return n0 >= 0 ? 0 : (-n0 + step - 1) / step; }

} // namespace

void CEffectEngine::SetupZoom()
{
    for (int i = 0; i < 256; ++i) {
        m_cos[size_t(i)] = int(std::cos(i * 2 * std::numbers::pi / 256) * 127 + 128);
        m_sin[size_t(i)] = int(std::sin(i * 2 * std::numbers::pi / 256) * 127 + 128);
    }
    m_f1 = 0;
}

void CEffectEngine::FrameZoom()
{
    const int64_t pw = m_source.Width(), ph = m_source.Height();
    const int p = m_sin[size_t(m_f1)], q = m_cos[size_t(m_f1)];
    const int64_t ox = 2 * q - 256, oy = 2 * p - 256;
    const int64_t alpha = q + m_cos[size_t(p)], beta = m_sin[size_t(p)];   // both at least 1
    const int64_t halfW = m_width / 2, halfH = m_height / 2;
    const uint8_t* source = m_source.Pixels();
    const size_t stride = m_source.Stride();
    const uint32_t* pixels = reinterpret_cast<const uint32_t*>(source);
    const int64_t rowPixels = int64_t(stride / 4);
    for (int y = 0; y < m_height; ++y) {
        const int64_t yc = y - halfH;
        const int64_t a0 = alpha * -halfW - beta * yc, b0 = alpha * yc + beta * -halfW;
        uint32_t* out = reinterpret_cast<uint32_t*>(m_output.Row(y));
        // The row in at most three pieces, in each of which both numerators keep their sign.
        int64_t cuts[4] = {0, std::min<int64_t>(m_width, FirstNonNegative(a0, alpha)),
                           std::min<int64_t>(m_width, FirstNonNegative(b0, beta)), m_width};
        if (cuts[1] > cuts[2])
            std::swap(cuts[1], cuts[2]);
        for (int piece = 0; piece < 3; ++piece) {
            const int64_t first = cuts[piece], end = cuts[piece + 1];
            if (first >= end)
                continue;
            // Four pixels at a time, then the rest one by one.
            const int64_t endOfFours = first + (end - first) / 4 * 4;
            if (first < endOfFours) {
                CFourWalks across(a0 + alpha * first, alpha, pw, ox, pw, 1);
                CFourWalks down(b0 + beta * first, beta, ph, oy, ph, rowPixels);
                for (int64_t x = first; x < endOfFours; x += 4) {
                    const TInts4 index = across.Positions() + down.Positions();
                    for (int k = 0; k < 4; ++k)
                        out[x + k] = pixels[index[k]];
                    across.Next();
                    down.Next();
                }
            }
            CCoordinateWalk across(a0 + alpha * endOfFours, alpha, pw, ox, pw);
            CCoordinateWalk down(b0 + beta * endOfFours, beta, ph, oy, ph);
            for (int64_t x = endOfFours; x < end; ++x) {
                out[x] = reinterpret_cast<const uint32_t*>(source + size_t(down.Position()) * stride)[across.Position()];
                across.Next();
                down.Next();
            }
        }
    }
    if (++m_f1 >= 256)
        m_f1 = 0;
}

} // namespace qlx
