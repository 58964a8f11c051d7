// The effect engine: settings, set-up per type, drawing; and the plasma family (types 0 and 3).

#include "render/effects/EffectEngine.h"

#include "render/pixels/PixelRows.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qlx {

// Unpacks nine byte parameters, lowest byte first, from a colour and two action values: a
// hoverAction of 0x030201 gives 1, 2 and 3 as parameters 3 to 5. What a parameter controls depends
// on the effect type.
std::array<int, 9> SEffectSettings::Params() const
{
    return {ColorRed(colour3),       ColorGreen(colour3),           ColorBlue(colour3),
            int(hoverAction & 0xFF), int((hoverAction >> 8) & 0xFF), int((hoverAction >> 16) & 0xFF),
            int(pressAction & 0xFF), int((pressAction >> 8) & 0xFF), int((pressAction >> 16) & 0xFF)};
}

// Rebuilds the engine from the settings and draws the first frame. The settings are stored before
// the set-up call because the set-up methods read them. After a failure the engine has already
// been reset, so the previous effect is gone.
bool CEffectEngine::Make(const SEffectSettings& s)
{
    const CCrtRandom random = m_random;   // the sequence goes on across re-makes
    *this = CEffectEngine();
    m_random = random;
    m_type = s.type;
    m_mode = s.colourMode;
    m_width = std::min(s.objectWidth, s.maxWidth);
    m_height = std::min(s.objectHeight, s.maxHeight);
    m_colourA = s.colourA;
    m_colourB = s.colourB;
    m_p = s.Params();
    // This range test relies on the effect types being numbered without gaps between plasma and
    // zoom.
    if (m_type < kEffectPlasma || m_type > kEffectZoom)
        return false;
    // The picture is loaded before the output is created, since warp and light take their output
    // size from it rather than from the object.
    if (EffectNeedsPicture(m_type)) {
        if (!s.pictureRgb || s.pictureWidth <= 0 || s.pictureHeight <= 0 ||
            !m_source.FromRGB(s.pictureRgb, s.pictureWidth, s.pictureHeight))
            return false;
    }
    const bool pictureSized = m_type == kEffectWarp || m_type == kEffectLight;
    const int ow = pictureSized ? m_source.Width() : m_width;
    const int oh = pictureSized ? m_source.Height() : m_height;
    if (ow <= 0 || oh <= 0 || !m_output.Create(ow, oh))
        return false;
    switch (m_type) {
    case kEffectPlasma:
    case kEffectWarp:
        SetupPlasma();
        break;
    case kEffectClouds:
        SetupClouds();
        break;
    case kEffectFire:
        SetupFire();
        break;
    case kEffectRelief:
        SetupRelief();
        break;
    case kEffectLight:
        SetupLight();
        break;
    case kEffectZoom:
        SetupZoom();
        break;
    }
    // Must be set before the first Step, which otherwise returns without drawing.
    m_hasOutput = true;
    Step();
    return true;
}

void CEffectEngine::Step()
{
    if (!m_hasOutput)
        return;
    switch (m_type) {
    case kEffectPlasma: FramePlasma(); break;
    case kEffectClouds: FrameClouds(); break;
    case kEffectFire: FrameFire(); break;
    case kEffectWarp: FrameWarp(); break;
    case kEffectRelief: FrameRelief(); break;
    case kEffectLight: FrameLight(); break;
    case kEffectZoom: FrameZoom(); break;
    }
}

void CEffectEngine::Draw(const SMutableBitmapView& target, const SRect& rect) const
{
    // The target also serves as the picture to read from, through a read-only view of the same
    // bitmap.
    DrawOn(target, ReadOnlyView(target), rect);
}

// The frames use these phases as table indices before masking them, so they have to start within 0
// .. 255.
void CEffectEngine::RandomPhases()
{
    m_f1 = int(m_random.NextUnit() * 256);
    m_f2 = int(m_random.NextUnit() * 256);
    m_f3 = int(m_random.NextUnit() * 256);
    m_f4 = int(m_random.NextUnit() * 256);
}

void CEffectEngine::SetupPlasma()
{
    // The cast truncates before 64 is added, so the values lie in 1 .. 127. Both frame methods
    // depend on that: four of them add up to at most 508, which halves to 254 and stays inside the
    // palette.
    for (int i = 0; i < 256; ++i)
        m_cos[size_t(i)] = int(std::cos(i * 2 * std::numbers::pi / 256) * 63) + 64;
    RandomPhases();
    if (m_type == kEffectPlasma) {
        m_colours = MakeColourTable(m_mode, m_colourA, m_colourB);
        m_palette = m_colours.Pixels();
    }
}

// Each pixel is half the sum of four cosines, two depending on the column and two on the row.
// Splitting the sum that way leaves one addition and one lookup per pixel.
void CEffectEngine::FramePlasma()
{
    const int* cosine = m_cos.data();
    // The column waves (phases a and b) are the same in every row.
    std::vector<int> column(static_cast<size_t>(m_width));
    int a = m_f1, b = m_f2;
    for (int x = 0; x < m_width; ++x) {
        column[size_t(x)] = cosine[a] + cosine[b];
        a = (a + m_p[6]) & 255;
        // The mask also wraps a negative phase: 3 - 5 = -2 becomes 254.
        b = (b - m_p[7]) & 255;
    }
    int u = m_f3, v = m_f4;
    for (int y = 0; y < m_height; ++y) {
        uint32_t* out = reinterpret_cast<uint32_t*>(m_output.Row(y));
        const int rowPart = cosine[u] + cosine[v];
        for (int x = 0; x < m_width; ++x)
            out[x] = m_palette[size_t((column[size_t(x)] + rowPart) >> 1)];
        u = (u + m_p[4]) & 255;
        v = (v + m_p[5]) & 255;
    }
    m_f1 = (m_f1 + m_p[2]) & 255;
    m_f2 = (m_f2 + m_p[3]) & 255;
    // Here m_p[0] drives m_f4 and m_p[1] drives m_f3; FrameWarp pairs them the other way round.
    m_f4 = (m_f4 + m_p[0]) & 255;
    m_f3 = (m_f3 + m_p[1]) & 255;
}

// Packs two source coordinates into one number d: the high byte selects the source row and the low
// byte the source column. Both are in 256ths of the picture, so any picture size works.
void CEffectEngine::FrameWarp()
{
    const int* cosine = m_cos.data();
    const int pw = m_source.Width(), ph = m_source.Height();
    // d = row part + column part, and the column part (the per-column waves with the phases a
    // and b) is the same for every row. The cosines lie in 1 .. 127, so d is never negative and
    // d / 256 stays below 255: source row and column come from two tables of 256 entries, and
    // both always lie inside the picture.
    std::vector<int> column(static_cast<size_t>(pw));
    int a = m_f1, b = m_f2;
    for (int x = 0; x < pw; ++x) {
        column[size_t(x)] = 256 * cosine[x & 255] + cosine[b] + cosine[a];
        a = (a + m_p[6]) & 255;
        b = (b - m_p[7]) & 255;
    }
    std::array<const uint32_t*, 256> sourceRow{};
    std::array<int, 256> sourceColumn{};
    for (int k = 0; k < 256; ++k) {
        // Scales 0 .. 255 to the picture: with ph = 100, k = 255 gives row 99.
        sourceRow[size_t(k)] = reinterpret_cast<const uint32_t*>(m_source.Row(k * ph / 256));
        sourceColumn[size_t(k)] = pw * k / 256;
    }
    int u = m_f3, v = m_f4;
    for (int y = 0; y < ph; ++y) {
        uint32_t* out = reinterpret_cast<uint32_t*>(m_output.Row(y));
        // Clearing the lowest bit makes the first term a multiple of 256, so it moves the source
        // row without disturbing the column byte: a sum of 101 becomes 100, and 100 * 128 = 50 *
        // 256. The -128 offsets the three cosines that feed the low byte.
        const int rowPart = ((cosine[u] + cosine[v]) & ~1) * 128 + cosine[y & 255] - 128;
        for (int x = 0; x < pw; ++x) {
            const unsigned d = unsigned(rowPart + column[size_t(x)]);
            out[x] = sourceRow[d >> 8][sourceColumn[d & 255]];
        }
        u = (u + m_p[4]) & 255;
        v = (v + m_p[5]) & 255;
    }
    // Now and then the drift of two phases turns round.
    if (m_random.NextUnit() * 100 > 98)
        m_p[3] = -m_p[3];
    // The phases advance after the possible sign change, so a reversal takes effect at once; the
    // mask keeps them in range for negative steps too.
    m_f1 = (m_f1 + m_p[2]) & 255;
    m_f2 = (m_f2 + m_p[3]) & 255;
    if (m_random.NextUnit() * 100 > 98)
        m_p[1] = -m_p[1];
    m_f4 = (m_f4 + m_p[1]) & 255;
    m_f3 = (m_f3 + m_p[0]) & 255;
}

} // namespace qlx
