// Effect type 4: the picture as a relief of points, its brightness as height, turning about three
// axes and seen in perspective. Heat modes (3 to 5) blur the points into a glowing buffer; direct
// modes (0 to 2) put the points over whatever lies under the object at paint time.

#include "render/EffectEngine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qlx {

namespace {

bool IsHeatMode(int mode) { return mode >= 3 && mode <= 5; }

// Visits every grid point that lands inside a w x h area after the rotation by (r1, r2, r3) and
// the projection; `plot(px, py, index)`. The rotation is linear in X, Y and Z, so its rows,
// columns and heights are folded into three tables each before the points are visited.
template <typename Plot>
void ProjectPoints(int gridW, int gridH, const uint8_t* brightness, bool heat, int p4, int w, int h,
                   const double* sine, const double* cosine, int r1, int r2, int r3, Plot plot)
{
    const double s1 = sine[r1], c1 = cosine[r1], s2 = sine[r2], c2 = cosine[r2], s3 = sine[r3], c3 = cosine[r3];
    // K = F s1 + J c1 - 1024, M = D c2 - Z s2, N = F c1 - J s1 with F = X s3 + Y c3,
    // D = X c3 - Y s3, J = Z c2 + D s2.
    const double kx = s3 * s1 + c3 * s2 * c1, ky = c3 * s1 - s3 * s2 * c1, kz = c2 * c1;
    const double mx = c3 * c2, my = -s3 * c2, mz = -s2;
    const double nx = s3 * c1 - c3 * s2 * s1, ny = c3 * c1 + s3 * s2 * s1, nz = -c2 * s1;
    const int64_t sx = heat ? 6 : int64_t(w) * 1275 / gridW;
    const int64_t sy = heat ? 6 : int64_t(h) * 1275 / gridH;
    const int zk = heat ? (p4 * gridW / 2) / 255 : (150 * p4 / 2) / 255;

    const size_t columns = size_t(gridW);
    std::vector<double> colK(columns), colM(columns), colN(columns);
    for (int x = 0; x < gridW; ++x) {
        const int64_t X = heat ? sx * x - sx * (gridW / 2) : (sx * x - sx * (gridW / 2)) / 255;
        colK[size_t(x)] = kx * double(X);
        colM[size_t(x)] = mx * double(X);
        colN[size_t(x)] = nx * double(X);
    }
    std::array<double, 256> zK{}, zM{}, zN{};
    for (int v = 0; v < 256; ++v) {
        const double Z = double(zk * (v - 128));
        zK[size_t(v)] = kz * Z - 1024;
        zM[size_t(v)] = mz * Z;
        zN[size_t(v)] = nz * Z;
    }
    const int halfW = w / 2, halfH = h / 2;
    for (int y = 0; y < gridH; ++y) {
        const int64_t Y = heat ? sy * y - sy * (gridH / 2) : (sy * y - sy * (gridH / 2)) / 255;
        const double rowK = ky * double(Y), rowM = my * double(Y), rowN = ny * double(Y);
        const uint8_t* bright = brightness + size_t(y) * size_t(gridW);
        for (int x = 0; x < gridW; ++x) {
            const size_t v = bright[x];
            const double K = colK[size_t(x)] + rowK + zK[v];
            if (!(K < 0))
                continue;
            const double scale = 128 / K;
            const double fx = scale * (colM[size_t(x)] + rowM + zM[v]) + halfW;
            const double fy = scale * (colN[size_t(x)] + rowN + zN[v]) + halfH;
            // Outside the area (also when the quotient is not a number at all).
            if (!(fx > -1 && fx < w && fy > -1 && fy < h))
                continue;
            plot(int(fx), int(fy), size_t(y) * size_t(gridW) + size_t(x));
        }
    }
}

} // namespace

void CEffectEngine::SetupRelief()
{
    m_sin1024.resize(1024);
    m_cos1024.resize(1024);
    for (int i = 0; i < 1024; ++i) {
        m_sin1024[size_t(i)] = std::sin(i * 2 * std::numbers::pi / 1024);
        m_cos1024[size_t(i)] = std::cos(i * 2 * std::numbers::pi / 1024);
    }
    const int pw = m_source.Width(), ph = m_source.Height();
    const size_t points = size_t(m_width) * size_t(m_height);
    m_gridColour.resize(points);
    m_gridBrightness.resize(points);
    for (int y = 0; y < m_height; ++y) {
        const int row = std::clamp(int(ph - double(ph) / m_height * y - 1), 0, ph - 1);
        const uint8_t* src = m_source.Row(row);
        for (int x = 0; x < m_width; ++x) {
            const int col = std::clamp(int(pw - double(pw) / m_width * x - 1), 0, pw - 1);
            const uint8_t* p = src + size_t(col) * 4;
            const size_t i = size_t(y) * size_t(m_width) + size_t(x);
            m_gridColour[i] = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
            m_gridBrightness[i] = uint8_t((p[0] + p[1] + p[2]) / 3);
        }
    }
    m_r1 = m_r2 = m_r3 = 0;
    if (m_p[3] == 0)
        m_p[3] = 1;
    if (IsHeatMode(m_mode))
        m_heat.assign(points, 0);
    if (m_mode == 3)
        m_colours = MakeFireTable();
    else if (m_mode == 4 || m_mode == 0)
        m_colours = MakeColourTable(4, m_colourA, m_colourB);
    else if (m_mode == 5)
        m_colours = MakeColourTable(1, m_colourA, m_colourB);
    m_palette = m_colours.Pixels();
}

void CEffectEngine::FrameRelief()
{
    if (IsHeatMode(m_mode)) {
        const int w = m_width, h = m_height;
        uint8_t* heat = m_heat.data();
        const uint8_t* bright = m_gridBrightness.data();
        ProjectPoints(w, h, bright, true, m_p[3], w, h, m_sin1024.data(), m_cos1024.data(), m_r1, m_r2, m_r3,
                      [&](int px, int py, size_t i) {
                          if (bright[i] > 3)
                              heat[size_t(py) * size_t(w) + size_t(px)] = bright[i];
                      });
        const int fade = m_p[4];
        const uint32_t cold = m_palette[0];
        // The blur works in place, so each cell already sees the new values left of and below it.
        for (int y = 1; y < h - 1; ++y) {
            uint8_t* row = heat + size_t(y) * size_t(w);
            const uint8_t* down = row - w;
            const uint8_t* up = row + w;
            uint32_t* out = reinterpret_cast<uint32_t*>(m_output.Row(y));
            for (int x = 1; x < w; ++x) {
                const int value = std::max(0, (down[x] + up[x] + row[x - 1] + row[x + 1] + row[x]) / 5 - fade);
                row[x] = uint8_t(value);
                out[x] = m_palette[size_t(value)];
            }
        }
        for (int y = 0; y < h; ++y) {
            uint32_t* out = reinterpret_cast<uint32_t*>(m_output.Row(y));
            uint8_t* row = heat + size_t(y) * size_t(w);
            if (y == 0 || y == h - 1) {
                std::fill(out, out + w, cold);
                std::fill(row, row + w, uint8_t(0));
            } else {
                out[0] = out[w - 1] = cold;
                row[0] = row[w - 1] = 0;
            }
        }
    }
    m_r1 = (m_r1 + m_p[0]) % 1024;
    m_r2 = (m_r2 + m_p[1]) % 1024;
    m_r3 = (m_r3 + m_p[2]) % 1024;
}

void CEffectEngine::ProjectRelief(CDIBSection& canvas) const
{
    const int w = canvas.Width(), h = canvas.Height();
    if (w <= 0 || h <= 0)
        return;
    const uint8_t* bright = m_gridBrightness.data();
    ProjectPoints(m_width, m_height, bright, false, m_p[3], w, h, m_sin1024.data(), m_cos1024.data(), m_r1, m_r2,
                  m_r3, [&](int px, int py, size_t i) {
                      const int v = bright[i];
                      if (m_mode == 2 ? v >= 254 : v <= 3)
                          return;
                      const uint32_t colour = m_mode == 0 ? m_palette[size_t(v)] : m_gridColour[i];
                      reinterpret_cast<uint32_t*>(canvas.Row(py))[px] = colour;
                  });
}

} // namespace qlx
