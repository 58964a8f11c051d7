// Effect type 6: the picture tiled, turning and zooming in and out.

#include "render/EffectEngine.h"

#include <cmath>
#include <numbers>

namespace qlx {

namespace {

// trunc(n / d) for n, n + step, n + 2 step, ... (d > 0, step >= 0) without a division per value:
// the floor quotient and remainder are carried along and the truncation corrected for n < 0.
class CDivisionWalk {
public:
    CDivisionWalk(int64_t n, int64_t step, int64_t d) : m_n(n), m_step(step), m_d(d)
    {
        m_q = n / d;
        m_r = n % d;
        if (m_r < 0) {
            m_r += d;
            --m_q;
        }
        m_stepQ = step / d;
        m_stepR = step % d;
    }
    int64_t Truncated() const { return m_q + (m_n < 0 && m_r != 0 ? 1 : 0); }
    void Next()
    {
        m_n += m_step;
        m_q += m_stepQ;
        m_r += m_stepR;
        if (m_r >= m_d) {
            m_r -= m_d;
            ++m_q;
        }
    }

private:
    int64_t m_n, m_step, m_d, m_q = 0, m_r = 0, m_stepQ = 0, m_stepR = 0;
};

int64_t Wrap(int64_t v, int64_t d)
{
    v %= d;
    return v < 0 ? v + d : v;
}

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
    const int64_t alpha = q + m_cos[size_t(p)], beta = m_sin[size_t(p)];
    const int64_t halfW = m_width / 2, halfH = m_height / 2;
    for (int y = 0; y < m_height; ++y) {
        const int64_t yc = y - halfH;
        CDivisionWalk across(alpha * -halfW - beta * yc, alpha, pw);
        CDivisionWalk down(alpha * yc + beta * -halfW, beta, ph);
        int64_t lastA = across.Truncated(), lastB = down.Truncated();
        int64_t sx = Wrap(ox + lastA, pw), sy = Wrap(oy + lastB, ph);
        uint32_t* out = reinterpret_cast<uint32_t*>(m_output.Row(y));
        for (int x = 0; x < m_width; ++x) {
            out[x] = reinterpret_cast<const uint32_t*>(m_source.Row(int(sy)))[sx];
            across.Next();
            down.Next();
            // The quotients only grow along a row; the source position follows them round.
            const int64_t a = across.Truncated(), b = down.Truncated();
            sx += a - lastA;
            sy += b - lastB;
            lastA = a;
            lastB = b;
            if (sx >= pw)
                sx %= pw;
            if (sy >= ph)
                sy %= ph;
        }
    }
    if (++m_f1 >= 256)
        m_f1 = 0;
}

} // namespace qlx
