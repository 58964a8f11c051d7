// The effect engine: settings, set-up per type, drawing; and the plasma family (types 0 and 3).

#include "render/EffectEngine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qlx {

// Runs an animated picture effect. Make checks the settings, sizes m_output and prepares the
// tables of the chosen type; Step then computes a frame and moves the phases on, and Draw puts the
// result on a target. The bytes that Params unpacks go into m_p, which the frame methods read and
// some of them change. Step and Draw do nothing while m_hasOutput is unset. The two plasmas share
// four phases and a cosine table: one looks its sums up in a palette, the other uses them to bend
// a picture.
std::array<int, 9> SEffectSettings::Params() const
{
    return {ColorRed(colour3),       ColorGreen(colour3),           ColorBlue(colour3),
            int(hoverAction & 0xFF), int((hoverAction >> 8) & 0xFF), int((hoverAction >> 16) & 0xFF),
            int(pressAction & 0xFF), int((pressAction >> 8) & 0xFF), int((pressAction >> 16) & 0xFF)};
}

// Clears the engine before it checks anything, so refused settings still discard the earlier
// effect.
bool CEffectEngine::Make(const SEffectSettings& s)
{
    const CEffectRandom random = m_random;   // the sequence goes on across re-makes
    *this = CEffectEngine();
    m_random = random;
    m_type = s.type;
    m_mode = s.colourMode;
    m_width = std::min(s.objectWidth, s.maxWidth);
    m_height = std::min(s.objectHeight, s.maxHeight);
    m_colourA = s.colourA;
    m_colourB = s.colourB;
    m_p = s.Params();
    if (m_type < 0 || m_type > 6)
        return false;
    if (m_type >= 3) {
        if (!s.pictureRgb || s.pictureWidth <= 0 || s.pictureHeight <= 0 ||
            !m_source.FromRGB(s.pictureRgb, s.pictureWidth, s.pictureHeight))
            return false;
    }
    // These two types write one output pixel per picture pixel, so Draw stretches their result to
    // the object.
    const bool pictureSized = m_type == 3 || m_type == 5;
    const int ow = pictureSized ? m_source.Width() : m_width;
    const int oh = pictureSized ? m_source.Height() : m_height;
    if (ow <= 0 || oh <= 0 || !m_output.Create(ow, oh))
        return false;
    switch (m_type) {
    case 0:
    case 3:
        SetupPlasma();
        break;
    case 1:
        SetupClouds();
        break;
    case 2:
        SetupFire();
        break;
    case 4:
        SetupRelief();
        break;
    case 5:
        SetupLight();
        break;
    case 6:
        SetupZoom();
        break;
    }
    // Must come before Step, which returns at once without it.
    m_hasOutput = true;
    Step();
    return true;
}

void CEffectEngine::Step()
{
    if (!m_hasOutput)
        return;
    switch (m_type) {
    case 0: FramePlasma(); break;
    case 1: FrameClouds(); break;
    case 2: FrameFire(); break;
    case 3: FrameWarp(); break;
    case 4: FrameRelief(); break;
    case 5: FrameLight(); break;
    case 6: FrameZoom(); break;
    }
}

void CEffectEngine::Draw(const SMutableBitmapView& target, const SRect& rect) const
{
    if (!m_hasOutput || rect.IsEmpty())
        return;
    // Such a relief needs its background: the pixels under rect are copied, the points projected
    // over them and the result written back.
    if (ReliefDrawsItself()) {
        CDIBSection canvas;
        const SBitmapView source{target.bits, target.width, target.height, target.stride, EPixelFormat::Bgrx32,
                                 target.bottomUp};
        if (!canvas.CaptureFromDC(source, rect.left, rect.top, rect.Width(), rect.Height()))
            return;
        ProjectRelief(canvas);
        canvas.Draw(target, rect.left, rect.top);
        return;
    }
    if (rect.Width() == m_output.Width() && rect.Height() == m_output.Height())
        m_output.Draw(target, rect.left, rect.top);
    else
        m_output.StretchDraw(target, rect.left, rect.top, rect.Width(), rect.Height());
}

void CEffectEngine::RandomPhases()
{
    m_f1 = int(m_random.NextUnit() * 256);
    m_f2 = int(m_random.NextUnit() * 256);
    m_f3 = int(m_random.NextUnit() * 256);
    m_f4 = int(m_random.NextUnit() * 256);
}

void CEffectEngine::SetupPlasma()
{
    // Entries run from 1 to 127, so half the sum of four lies between 2 and 254 and fits a palette
    // of 256.
    for (int i = 0; i < 256; ++i)
        m_cos[size_t(i)] = int(std::cos(i * 2 * std::numbers::pi / 256) * 63) + 64;
    RandomPhases();
    if (m_type == 0) {
        m_colours = MakeColourTable(m_mode, m_colourA, m_colourB);
        m_palette = m_colours.Pixels();
    }
}

void CEffectEngine::FramePlasma()
{
    const int* cosine = m_cos.data();
    const int p7 = m_p[6], p8 = m_p[7];
    int u = m_f3, v = m_f4;
    for (int y = 0; y < m_height; ++y) {
        uint32_t* out = reinterpret_cast<uint32_t*>(m_output.Row(y));
        const int rowPart = cosine[u] + cosine[v];
        int a = m_f1, b = m_f2;
        for (int x = 0; x < m_width; ++x) {
            out[x] = m_palette[size_t((cosine[a] + cosine[b] + rowPart) / 2)];
            a = (a + p7) & 255;
            b = (b - p8) & 255;
        }
        u = (u + m_p[4]) & 255;
        v = (v + m_p[5]) & 255;
    }
    m_f1 = (m_f1 + m_p[2]) & 255;
    m_f2 = (m_f2 + m_p[3]) & 255;
    m_f4 = (m_f4 + m_p[0]) & 255;
    m_f3 = (m_f3 + m_p[1]) & 255;
}

void CEffectEngine::FrameWarp()
{
    const int* cosine = m_cos.data();
    const int pw = m_source.Width(), ph = m_source.Height();
    const int p7 = m_p[6], p8 = m_p[7];
    int u = m_f3, v = m_f4;
    for (int y = 0; y < ph; ++y) {
        uint32_t* out = reinterpret_cast<uint32_t*>(m_output.Row(y));
        // An even sum times 128 is a multiple of 256, so the row's waves choose the source row
        // without shifting the column.
        const int rowPart = ((cosine[u] + cosine[v]) & ~1);
        const int rowWave = cosine[y & 255] - 128;
        int a = m_f1, b = m_f2;
        for (int x = 0; x < pw; ++x) {
            // Packs the source position in 256ths, row in the high byte, column in the low one.
            // With rowPart 128, cosine[x & 255] 64, the two phase terms adding 128 and rowWave
            // -64, d is 32832, or 128 and 64: a 200 x 200 picture is read at row 100, column 50. d
            // stays within 387 to 65277, so neither part is negative.
            const int d = (rowPart + 2 * cosine[x & 255]) * 128 + cosine[b] + cosine[a] + rowWave;
            const int sy = (d / 256) * ph / 256;
            if (sy < ph) {
                const int sx = pw * (d % 256) / 256;
                if (sx < pw)
                    out[x] = reinterpret_cast<const uint32_t*>(m_source.Row(sy))[sx];
            }
            a = (a + p7) & 255;
            b = (b - p8) & 255;
        }
        u = (u + m_p[4]) & 255;
        v = (v + m_p[5]) & 255;
    }
    // Now and then the drift of two phases turns round.
    if (m_random.NextUnit() * 100 > 98)
        m_p[3] = -m_p[3];
    // A turned step stays negative in m_p until it turns again; the mask keeps the phase in 0 to
    // 255 either way.
    m_f1 = (m_f1 + m_p[2]) & 255;
    m_f2 = (m_f2 + m_p[3]) & 255;
    if (m_random.NextUnit() * 100 > 98)
        m_p[1] = -m_p[1];
    m_f4 = (m_f4 + m_p[1]) & 255;
    m_f3 = (m_f3 + m_p[0]) & 255;
}

} // namespace qlx
