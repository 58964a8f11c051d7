// Effect type 5: a light moving over the picture, its blue channel read as a height map so that
// slopes catch or lose the light.

#include "render/EffectEngine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qlx {

// Lights a picture with a round spot that swings about its middle. SetupLight prepares the
// heights, the spot's brightness table and a cosine table; FrameLight shifts each pixel's place in
// the spot by the local slope, scales the colours by the brightness found there and moves the two
// phases on.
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
    }
    // Gives offsets from 1 to 255, centred on 128 like the spot.
    for (int i = 0; i < 256; ++i)
        m_cos[size_t(i)] = int(std::cos(i * 2 * std::numbers::pi / 256) * 127 + 128);
    m_f1 = m_f2 = 0;
}

void CEffectEngine::FrameLight()
{
    const int pw = m_source.Width(), ph = m_source.Height();
    const int lx = m_cos[size_t(m_f1)] + pw / 2, ly = m_cos[size_t(m_f2)] + ph / 2;
    const uint8_t* hm = m_heightMap.data();
    for (int y = 0; y < ph; ++y) {
        const uint8_t* row = hm + size_t(y) * size_t(pw);
        // A neighbour outside the picture is the pixel itself.
        const uint8_t* up = y + 1 < ph ? row + pw : row;
        const uint8_t* down = y > 0 ? row - pw : row;
        const uint8_t* src = m_source.Row(y);
        uint8_t* out = m_output.Row(y);
        for (int x = 0; x < pw; ++x) {
            const int right = x + 1 < pw ? row[x + 1] : row[x];
            const int left = x > 0 ? row[x - 1] : row[x];
            // On flat ground the spot's middle, index 128, falls at x = lx - 129: with pw 400 and
            // phase 0, lx is 455 and the middle lies at x 326.
            int i = right + lx - left - x - 1;
            int j = up[x] + ly - down[x] - y - 1;
            // Column 0 and row 0 of the table are dark throughout, so a pixel beyond the spot
            // turns black.
            if (i < 0 || i > 255)
                i = 0;
            if (j < 0 || j > 255)
                j = 0;
            const unsigned light = m_light[size_t(j) * 256 + size_t(i)];
            const uint8_t* s = src + size_t(x) * 4;
            uint8_t* d = out + size_t(x) * 4;
            d[0] = uint8_t(s[0] * light / 256);
            d[1] = uint8_t(s[1] * light / 256);
            d[2] = uint8_t(s[2] * light / 256);
        }
    }
    m_f1 += m_p[0];
    // Restarts at 0 instead of wrapping, which keeps the table index valid: a step of 100 gives 0,
    // 100, 200, 0.
    if (m_f1 >= 256)
        m_f1 = 0;
    m_f2 += m_p[1];
    if (m_f2 >= 256)
        m_f2 = 0;
}

} // namespace qlx
