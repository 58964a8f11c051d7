// Effect type 2: fire. Sparks enter two rows below the picture; every frame each heat cell becomes
// the average of five cells of the previous frame, cooled a little, and the heat is coloured.

#include "render/effects/EffectEngine.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace qlx {

namespace {

// Eight cells at a time in 16-bit lanes (GCC and Clang vector types: SIMD where the target has
// it, plain code elsewhere). The sums of five bytes fit, and division by a constant works per
// lane.
using TBytes8 = uint8_t __attribute__((vector_size(8)));
using TWords8 = uint16_t __attribute__((vector_size(16)));

TWords8 Widen(const uint8_t* p)
{
    TBytes8 b;
    std::memcpy(&b, p, sizeof b);
    return __builtin_convertvector(b, TWords8);
}

// dst[x] for x = 1 .. w - 1: the cooled average of five cells of the previous frame. The cell
// right of the last column is the first of the next row (or the spare cell after the buffer).
void CoolRow(const uint8_t* above, const uint8_t* here, const uint8_t* below, uint8_t* dst, int w, int cooling,
             const uint8_t* cooled)
{
    const TWords8 cool = TWords8{} + uint16_t(cooling);
    int x = 1;
    for (; x + 8 <= w; x += 8) {
        const TWords8 sum = Widen(above + x) + Widen(here + x - 1) + Widen(here + x + 1) + Widen(below + x - 1) +
                            Widen(below + x + 1);
        TWords8 v = sum / 5;
        const auto hot = v > cool;   // all ones where the average is above the cooling value
        v -= std::bit_cast<TWords8>(hot) & cool;
        const TBytes8 bytes = __builtin_convertvector(v, TBytes8);
        std::memcpy(dst + x, &bytes, sizeof bytes);
    }
    for (; x < w; ++x)
        dst[x] = cooled[size_t(above[x] + here[x - 1] + here[x + 1] + below[x - 1] + below[x + 1])];
}

} // namespace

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
    // Sum of the five cells -> their cooled average, as a table.
    std::array<uint8_t, 5 * 255 + 1> cooled{};
    for (int sum = 0; sum <= 5 * 255; ++sum)
        cooled[size_t(sum)] = uint8_t(sum / 5 > cooling ? sum / 5 - cooling : sum / 5);
    for (int c = h + 4; c >= 1; --c) {
        const uint8_t* above = prev + size_t(c - 1) * size_t(w);
        const uint8_t* here = prev + size_t(c) * size_t(w);
        const uint8_t* below = prev + size_t(c + 1) * size_t(w);
        uint8_t* dst = cur + size_t(c - 1) * size_t(w);
        // Rows past the picture only carry heat: their output row is row 0, which row h writes last.
        uint32_t* out = c <= h ? reinterpret_cast<uint32_t*>(m_output.Row(h - c)) : nullptr;
        CoolRow(above, here, below, dst, w, cooling, cooled.data());
        if (out) {
            for (int x = 1; x < w; ++x)
                out[x] = m_palette[dst[x]];
            out[0] = cold;
            out[w - 1] = cold;
        }
    }
    std::memcpy(m_heatPrevious.data(), m_heat.data(), m_heat.size());
}

} // namespace qlx
