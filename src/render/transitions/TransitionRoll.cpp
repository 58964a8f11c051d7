// Transition types 16 and 17: a page rolled on a cylinder of radius 125. Above the roll line the
// sheet lies flat; the 250 rows past the line are wound onto the cylinder, each drawn at the row its
// height sample gives and darkened by its shading; rows further on are inside the roll and hidden.

#include "render/transitions/TransitionPixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace qlx {

void CTransitionRoll::Prepare()
{
    m_shade.resize(size_t(kSamples) * 256);
    for (int i = 0; i < kSamples; ++i) {
        const double a = i * std::numbers::pi / 500 + 3 * std::numbers::pi / 2;
        m_offset[size_t(i)] = int(std::cos(a) * kRadius);
        m_height[size_t(i)] = int((std::sin(a) + 1) * kRadius);
        const double s = i < kRadius ? (255 - 255.0 / 250 * i * 2) / 255 : (255.0 / 250 * i) / 255;
        m_shading[size_t(i)] = std::clamp(s, 0.0, 1.0);
        for (int b = 0; b < 256; ++b)
            m_shade[size_t(i) * 256 + size_t(b)] = uint8_t(b * m_shading[size_t(i)]);
    }
}

int CTransitionRoll::RollLine(bool unroll, int height, double progress)
{
    return unroll ? int(3.0 * height * progress - 2.0 * height) : int(height - 3.0 * height * progress);
}

void CTransitionRoll::Render(bool unroll, const CDIBSection& oldPicture, const CDIBSection& newPicture,
                             CDIBSection& out, double progress) const
{
    const int h = out.Height();
    if (m_shade.empty() || h <= 0 || out.Width() <= 0)
        return;
    const CDIBSection& base = unroll ? oldPicture : newPicture;
    const CDIBSection& sheet = unroll ? newPicture : oldPicture;
    const size_t row = out.Stride();
    std::memcpy(out.Pixels(), base.Pixels(), out.ByteSize());
    const int line = RollLine(unroll, h, progress);
    const int flat = std::clamp(line, 0, h);
    std::memcpy(out.Pixels(), sheet.Pixels(), size_t(flat) * row);
    for (int i = 0; i < kSamples; ++i) {
        const int64_t from = int64_t(line) + i, to = int64_t(line) + m_height[size_t(i)];
        if (from < 0 || from >= h || to < 0 || to >= h)
            continue;
        const uint8_t* lut = m_shade.data() + size_t(i) * 256;
        const uint8_t* s = sheet.Row(int(from));
        uint8_t* d = out.Row(int(to));
        for (size_t b = 0; b < row; ++b)
            d[b] = lut[s[b]];
    }
}

} // namespace qlx
