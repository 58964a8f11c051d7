#pragma once
// The engine behind an Effect object: a procedural animation of one of the types of
// EffectTypes.h, computed frame by frame into a 32-bit buffer. Settings are read once when the
// engine is made; later changes of the object do not reach it. Rows are in storage order (row 0
// at the bottom) everywhere.

#include "platform/Geometry.h"
#include "render/effects/EffectColourTables.h"
#include "render/effects/EffectTypes.h"
#include "render/pixels/CrtRandom.h"
#include "render/pixels/DIBSection.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace qlx {

class CDrawDevice;
class CPageObject;

// The fields of an Effect object the engine reads.
struct SEffectSettings {
    int objectWidth = 0;
    int objectHeight = 0;
    int maxWidth = 0;            // kind value 3
    int maxHeight = 0;           // kind value 4
    int type = kEffectPlasma;    // style value: EEffectType
    int colourMode = 0;          // value 4
    TColor colourA = 0;          // first colour
    TColor colourB = 0;          // second colour
    TColor colour3 = 0;          // third colour: P1, P2, P3
    uint32_t hoverAction = 0;    // bytes 0 to 2: P4, P5, P6
    uint32_t pressAction = 0;    // bytes 0 to 2: P7, P8, P9
    // Picture 1 (top-down R, G, B rows); read only while the engine is made.
    const uint8_t* pictureRgb = nullptr;
    int pictureWidth = 0;
    int pictureHeight = 0;
    int periodMs = 0;            // count value: the period of timer 100
    bool paused = false;         // value 3

    // P1 .. P9 at indices 0 .. 8.
    std::array<int, 9> Params() const;
    // The fields of an Effect object (the object must outlive the settings: the picture is not copied).
    static SEffectSettings FromObject(const CPageObject& object);
};

class CEffectEngine {
public:
    explicit CEffectEngine(uint32_t seed = 1) : m_random(seed) {}

    // Reads the settings, sets up the type and computes the first frame. False when the engine has
    // nothing to show (no picture for types 3 to 6, an empty size, an unknown type).
    bool Make(const SEffectSettings& settings);
    // The next frame.
    void Step();

    bool HasOutput() const { return m_hasOutput; }
    const CDIBSection& Output() const { return m_output; }
    int Type() const { return m_type; }
    int Width() const { return m_width; }    // the effect size W x H
    int Height() const { return m_height; }
    const SColourTable& ColourTable() const { return m_colours; }
    const std::array<int, 9>& Params() const { return m_p; }
    std::array<int, 4> Phases() const { return {m_f1, m_f2, m_f3, m_f4}; }
    std::array<int, 3> Angles() const { return {m_r1, m_r2, m_r3}; }
    // Fire: the heat cells of the frame just computed, W x (H + 6) (rows H + 4 and H + 5 hold the
    // sparks); the relief's heat modes: W x H, row after row.
    std::vector<uint8_t> Heat() const;

    // Draws the current frame into the object's rectangle: 1:1 when the sizes agree, stretched
    // otherwise; type 4 in colour modes 0 to 2 projects its points over what the target shows.
    void Draw(const SMutableBitmapView& target, const SRect& rect) const;
    void Draw(CDrawDevice& dc, const SRect& rect) const;

private:
    void SetupPlasma();
    void SetupClouds();
    void SetupFire();
    void SetupRelief();
    void SetupLight();
    void SetupZoom();
    void FramePlasma();
    void FrameClouds();
    void FrameFire();
    void FrameWarp();
    void FrameRelief();
    void FrameLight();
    void FrameZoom();
    bool ReliefDrawsItself() const { return m_type == kEffectRelief && m_mode >= 0 && m_mode <= 2; }
    // Writes the relief's points over `canvas` (a capture of the target under the rectangle).
    void ProjectRelief(CDIBSection& canvas) const;
    // The one body of both Draw functions: `source` reads what `target` shows (the device itself,
    // or the read-only form of a pixel view).
    template <class Target, class Source>
    void DrawOn(Target& target, const Source& source, const SRect& rect) const;
    void RandomPhases();
    void MakeTexture(std::vector<uint8_t>& texture, int a, int b);

    CCrtRandom m_random;
    int m_type = -1;
    int m_mode = 0;
    int m_width = 0;
    int m_height = 0;
    TColor m_colourA = 0;
    TColor m_colourB = 0;
    std::array<int, 9> m_p{};
    bool m_hasOutput = false;
    CDIBSection m_output;
    CDIBSection m_source;
    SColourTable m_colours;
    std::array<uint32_t, 256> m_palette{};   // the colour table as pixels
    std::array<int, 256> m_cos{};
    std::array<int, 256> m_sin{};
    int m_f1 = 0, m_f2 = 0, m_f3 = 0, m_f4 = 0;
    // Clouds: three 256 x 256 textures.
    std::vector<uint8_t> m_texX, m_texY, m_texZ;
    // Fire and the relief's heat modes.
    std::vector<uint8_t> m_heat, m_heatPrevious;
    // Relief: unit circle tables, sampled grid, angles.
    std::vector<double> m_sin1024, m_cos1024;
    std::vector<uint32_t> m_gridColour;
    std::vector<uint8_t> m_gridBrightness;
    std::vector<float> m_gridLevels;   // the brightness again, as the projection reads it
    int m_r1 = 0, m_r2 = 0, m_r3 = 0;
    // Light: height map, the 256 x 256 light table and, for each of its rows, the first and last
    // column that is lit (first > last when none is).
    std::vector<uint8_t> m_heightMap;
    std::vector<uint8_t> m_light;
    std::array<int, 256> m_lampFirst{}, m_lampLast{};
    // The columns [first, end) of each output row that the last frame may have lit; the rest of
    // the row is dark already.
    std::vector<std::pair<int, int>> m_litColumns;
};

template <class Target, class Source>
void CEffectEngine::DrawOn(Target& target, const Source& source, const SRect& rect) const
{
    if (!m_hasOutput || rect.IsEmpty())
        return;
    if (ReliefDrawsItself()) {
        CDIBSection canvas;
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

} // namespace qlx
