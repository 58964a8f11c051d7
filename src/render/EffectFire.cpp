// Effect type 2: fire. Sparks enter two rows below the picture; every frame each heat cell becomes
// the average of five cells of the previous frame, cooled a little, and the heat is coloured.

#include "render/EffectEngine.h"

#include <algorithm>
#include <cstring>

namespace qlx {

void CEffectEngine::SetupFire()
{
    // One cell more than the rows hold: the blur of the last column of the last row reads it.
    const size_t cells = size_t(m_width) * size_t(m_height + 6) + 1;
    m_heat.assign(cells, 0);
    m_heatPrevious.assign(cells, 0);
    m_p[2] = 2;   // the cooling value takes the place of P3
    if (m_mode == 0)
        m_colours = MakeFireTable();
    else if (m_mode == 1)
        m_colours = MakeColourTable(4, m_colourA, m_colourB);
    else
        m_colours = MakeFlameTable();
    m_palette = m_colours.Pixels();
}

void CEffectEngine::FrameFire()
{
    const int w = m_width, h = m_height, cooling = m_p[2];
    uint8_t* cur = m_heat.data();
    const uint8_t* prev = m_heatPrevious.data();
    for (int x = 0; x < w; ++x) {
        cur[size_t(h + 4) * size_t(w) + size_t(x)] = m_p[0] >= int(m_random.NextUnit() * 16) ? 255 : 0;
        cur[size_t(h + 5) * size_t(w) + size_t(x)] = m_p[1] >= int(m_random.NextUnit() * 16) ? 255 : 0;
    }
    const uint32_t cold = m_palette[0];
    for (int c = h + 4; c >= 1; --c) {
        const uint8_t* above = prev + size_t(c - 1) * size_t(w);
        const uint8_t* here = prev + size_t(c) * size_t(w);
        const uint8_t* below = prev + size_t(c + 1) * size_t(w);
        uint8_t* dst = cur + size_t(c - 1) * size_t(w);
        // Rows past the picture only carry heat: their output row is row 0, which row h writes last.
        uint32_t* out = c <= h ? reinterpret_cast<uint32_t*>(m_output.Row(h - c)) : nullptr;
        for (int x = 1; x < w; ++x) {
            int value = (above[x] + here[x - 1] + here[x + 1] + below[x - 1] + below[x + 1]) / 5;
            if (value > cooling)
                value -= cooling;
            dst[x] = uint8_t(value);
            if (out)
                out[x] = m_palette[size_t(value)];
        }
        if (out) {
            out[0] = cold;
            out[w - 1] = cold;
        }
    }
    std::memcpy(m_heatPrevious.data(), m_heat.data(), m_heat.size());
}

} // namespace qlx
