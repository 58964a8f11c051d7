// Effect type 5: a light moving over the picture, its blue channel read as a height map so that
// slopes catch or lose the light.

#include "render/effects/EffectEngine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qlx {

void CEffectEngine::SetupLight()
{
    const int pw = m_source.Width(), ph = m_source.Height();
    m_heightMap.resize(size_t(pw) * size_t(ph));
    for (int y = 0; y < ph; ++y) {
        const uint8_t* src = m_source.Row(y);
        for (int x = 0; x < pw; ++x)
            m_heightMap[size_t(y) * size_t(pw) + size_t(x)] = uint8_t(src[size_t(x) * 4] / 4);
    }
    m_light.resize(256 * 256);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const double dx = (x - 128) / 128.0, dy = (y - 128) / 128.0;
            m_light[size_t(y) * 256 + size_t(x)] = uint8_t(255 * std::max(0.0, 1 - std::sqrt(dx * dx + dy * dy)));
        }
        const uint8_t* lampRow = &m_light[size_t(y) * 256];
        int first = 0, last = 255;
        while (first < 256 && lampRow[first] == 0)
            ++first;
        while (last >= first && lampRow[last] == 0)
            --last;
        m_lampFirst[size_t(y)] = first;
        m_lampLast[size_t(y)] = last;
    }
    for (int i = 0; i < 256; ++i)
        m_cos[size_t(i)] = int(std::cos(i * 2 * std::numbers::pi / 256) * 127 + 128);
    m_litColumns.assign(size_t(ph), {0, pw});   // the new output buffer is not known to be dark
    m_f1 = m_f2 = 0;
}

void CEffectEngine::FrameLight()
{
    const int pw = m_source.Width(), ph = m_source.Height();
    const int lx = m_cos[size_t(m_f1)] + pw / 2 - 1, ly = m_cos[size_t(m_f2)] + ph / 2 - 1;
    const uint8_t* hm = m_heightMap.data();
    const uint8_t* light = m_light.data();
    // Heights are at most 63, so a slope moves the lamp's table index by at most 63 either way, and
    // an index outside 0 .. 255 reads the table's dark edge. The lamp is a disc: of the table rows a
    // picture row can reach, the one nearest the middle is lit widest and holds the lit columns of
    // all the others, and only picture columns whose index can reach those are worth shading.
    for (int y = 0; y < ph; ++y) {
        uint32_t* out = reinterpret_cast<uint32_t*>(m_output.Row(y));
        const int rowJ = ly - y;
        const int widest = std::clamp(128, std::max(0, rowJ - 63), std::min(255, rowJ + 63));
        const bool reachable = rowJ + 63 >= 0 && rowJ - 63 <= 255;
        const int firstLit = reachable ? std::max(0, lx - 63 - m_lampLast[size_t(widest)]) : pw;
        const int endLit = reachable ? std::min(pw, lx + 63 - m_lampFirst[size_t(widest)] + 1) : 0;
        // Only what the last frame lit outside this frame's columns needs darkening.
        auto& [wasFirst, wasEnd] = m_litColumns[size_t(y)];
        if (firstLit >= endLit) {
            std::fill(out + wasFirst, out + std::max(wasFirst, wasEnd), 0u);
            wasFirst = wasEnd = 0;
            continue;
        }
        std::fill(out + std::min(wasFirst, firstLit), out + firstLit, 0u);
        std::fill(out + endLit, out + std::max(wasEnd, endLit), 0u);
        wasFirst = firstLit;
        wasEnd = endLit;
        const uint8_t* row = hm + size_t(y) * size_t(pw);
        // A neighbour outside the picture is the pixel itself.
        const uint8_t* up = y + 1 < ph ? row + pw : row;
        const uint8_t* down = y > 0 ? row - pw : row;
        const uint32_t* src = reinterpret_cast<const uint32_t*>(m_source.Row(y));
        auto shade = [&](int x, int left, int right) {
            int i = right - left + lx - x;
            int j = up[x] - down[x] + rowJ;
            i = unsigned(i) > 255 ? 0 : i;
            j = unsigned(j) > 255 ? 0 : j;
            const uint32_t l = light[size_t(j) * 256 + size_t(i)];
            const uint32_t p = src[x];
            // Red and blue in one multiply, green in another: each byte x light / 256.
            out[x] = (((p & 0x00FF00FFu) * l >> 8) & 0x00FF00FFu) | (((p & 0x0000FF00u) * l >> 8) & 0x0000FF00u);
        };
        const int from = std::max(firstLit, 1), to = std::min(endLit, pw - 1);
        if (firstLit == 0)
            shade(0, row[0], pw > 1 ? row[1] : row[0]);
        for (int x = from; x < to; ++x)
            shade(x, row[x - 1], row[x + 1]);
        if (pw > 1 && endLit == pw)
            shade(pw - 1, row[pw - 2], row[pw - 1]);
    }
    m_f1 += m_p[0];
    if (m_f1 >= 256)
        m_f1 = 0;
    m_f2 += m_p[1];
    if (m_f2 >= 256)
        m_f2 = 0;
}

} // namespace qlx
