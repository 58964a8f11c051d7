// Effect type 1: three drifting cloud textures made by midpoint displacement.

#include "render/effects/EffectEngine.h"

#include <algorithm>

namespace qlx {

// Fills a 256 by 256 texture by halving the cell size s from 256 to 2 and setting cell centres and
// edge midpoints to the average of their corners plus a random offset. Coordinates wrap, so in the
// first pass all four corners are the same texel, (0, 0), which keeps its starting value 0.
void CEffectEngine::MakeTexture(std::vector<uint8_t>& texture, int a, int b)
{
    texture.assign(256 * 256, 0);
    auto at = [&](int x, int y) -> uint8_t& { return texture[size_t(y & 255) * 256 + size_t(x & 255)]; };
    for (int s = 256; s >= 2; s /= 2) {
        const int h = s / 2;
        // Large cells vary more than small ones: a = 1 and b = 4 give 260 at s = 256 but 6 at s =
        // 2. So a shapes the broad forms and b sets the fine grain.
        const int amplitude = b + a * s;
        auto jitter = [&](int v) {
            return uint8_t(std::clamp(v + int(m_random.NextUnit() * amplitude) - amplitude / 2, 0, 255));
        };
        for (int y = 0; y < 256; y += s) {
            for (int x = 0; x < 256; x += s) {
                const int c00 = at(x, y), c10 = at(x + s, y), c01 = at(x, y + s), c11 = at(x + s, y + s);
                at(x + h, y + h) = jitter((c00 + c10 + c01 + c11) / 4);
                if (y == 0)
                    at(x, y + h) = jitter((c00 + c01) / 2);
                if (x == 0)
                    at(x + h, y) = jitter((c00 + c10) / 2);
                // The lower and right midpoints also serve the neighbouring cells. In the last row
                // and column they wrap to row 0 and column 0, which makes the texture tile without
                // a seam.
                at(x + h, y + s) = jitter((c01 + c11) / 2);
                at(x + s, y + h) = jitter((c10 + c11) / 2);
            }
        }
    }
}

void CEffectEngine::SetupClouds()
{
    m_f1 = 255;
    m_f2 = 1;
    // The three calls draw on one random sequence, so changing their order changes the textures.
    MakeTexture(m_texX, m_p[2], m_p[3]);
    MakeTexture(m_texY, m_p[2], m_p[3] + 2);
    MakeTexture(m_texZ, m_p[2] + 1, m_p[3]);
}

void CEffectEngine::FrameClouds()
{
    const int ar = ColorRed(m_colourA), ag = ColorGreen(m_colourA), ab = ColorBlue(m_colourA);
    const int br = ColorRed(m_colourB), bg = ColorGreen(m_colourB), bb = ColorBlue(m_colourB);
    // Each channel as a table over its source value, so that the pixel loop only looks up.
    std::array<uint32_t, 256> red{}, green{}, blue{};
    // Mixed modes look up all three channels with one averaged value; mode 3 gives each channel a
    // texture of its own.
    const bool mixed = m_mode == 1 || m_mode == 2;
    for (int v = 0; v < 256; ++v) {
        int r = v, g = v, b = v;
        if (m_mode == 1) {
            r = ar * v / 255, g = ag * v / 255, b = ab * v / 255;
        } else if (m_mode == 2 || m_mode == 3) {
            // The product is divided last to keep precision: from 200 to 100 at v = 128 this gives
            // 200 - 50 = 150.
            r = ar + v * (br - ar) / 255, g = ag + v * (bg - ag) / 255, b = ab + v * (bb - ab) / 255;
        }
        red[size_t(v)] = uint32_t(r & 255) << 16;
        green[size_t(v)] = uint32_t(g & 255) << 8;
        blue[size_t(v)] = uint32_t(b & 255);
    }
    for (int y = 0; y < m_height; ++y) {
        const uint8_t* tx = m_texX.data() + size_t(y & 255) * 256;
        // The X texture stands still, Y drifts both ways and Z sideways; m_f2 drives both the
        // vertical drift of Y and the sideways drift of Z.
        const uint8_t* ty = m_texY.data() + size_t((y + m_f2) & 255) * 256;
        const uint8_t* tz = m_texZ.data() + size_t(y & 255) * 256;
        uint32_t* out = reinterpret_cast<uint32_t*>(m_output.Row(y));
        const int f1 = m_f1, f2 = m_f2;
        if (mixed) {
            for (int x = 0; x < m_width; ++x) {
                const size_t v = size_t((tx[x & 255] + ty[(x + f1) & 255] + tz[(x + f2) & 255]) / 3);
                out[x] = red[v] | green[v] | blue[v];
            }
        } else if (m_mode == 3) {
            for (int x = 0; x < m_width; ++x)
                out[x] = red[tz[(x + f2) & 255]] | green[ty[(x + f1) & 255]] | blue[tx[x & 255]];
        } else {
            for (int x = 0; x < m_width; ++x)
                out[x] = uint32_t(tz[(x + f2) & 255]) << 16 | uint32_t(ty[(x + f1) & 255]) << 8 | tx[x & 255];
        }
    }
    m_f2 += m_p[0];
    m_f1 += m_p[1];
    // One correction is enough because a step is a byte: 255 + 3 = 258 becomes 2. A value of 256
    // may stay, since the lookups mask it to 0.
    for (int* f : {&m_f1, &m_f2}) {
        if (*f > 256)
            *f -= 256;
        else if (*f < 0)
            *f += 256;
    }
}

} // namespace qlx
