// Effect type 4: the picture as a relief of points, its brightness as height, turning about three
// axes and seen in perspective. Heat modes (3 to 5) blur the points into a glowing buffer; direct
// modes (0 to 2) put the points over whatever lies under the object at paint time.

#include "render/EffectEngine.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

namespace qlx {

namespace {

bool IsHeatMode(int mode) { return mode >= 3 && mode <= 5; }

using TFloats4 = float __attribute__((vector_size(16)));
using TInts4 = int32_t __attribute__((vector_size(16)));

TFloats4 Load4(const float* p)
{
    TFloats4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

TFloats4 Masked(TFloats4 v, TInts4 mask)
{
    return std::bit_cast<TFloats4>(std::bit_cast<TInts4>(v) & mask);
}

// Projects every grid point after the rotation by (r1, r2, r3) into a w x h area and hands each
// row of results to `plot(targets, y)`: targets[x] is the index (row * w + column) the point lands
// on, or -1 when it is behind the eye or outside the area. The rotation is linear in X, Y and Z,
// and Z is linear in the brightness, so K, M and N are a column term plus a row term plus a
// multiple of the brightness; the row loop has no branches and no table look-ups.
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
    const int zk = heat ? (p4 * gridW / 2) / 255 : (150 * p4 / 2) / 255;   // Z = zk x (v - 128)

    const size_t columns = size_t(gridW);
    std::vector<float> colK(columns), colM(columns), colN(columns);
    for (int x = 0; x < gridW; ++x) {
        const int64_t X = heat ? sx * x - sx * (gridW / 2) : (sx * x - sx * (gridW / 2)) / 255;
        colK[size_t(x)] = float(kx * double(X) - 1024 - kz * zk * 128);
        colM[size_t(x)] = float(mx * double(X) - mz * zk * 128);
        colN[size_t(x)] = float(nx * double(X) - nz * zk * 128);
    }
    const float vk = float(kz * zk), vm = float(mz * zk), vn = float(nz * zk);
    const float fw = float(w), fh = float(h), halfW = float(w / 2), halfH = float(h / 2);
    std::vector<int32_t> targets(columns);
    const TFloats4 wide = TFloats4{} + fw, high = TFloats4{} + fh, none = TFloats4{} - 1;
    for (int y = 0; y < gridH; ++y) {
        const int64_t Y = heat ? sy * y - sy * (gridH / 2) : (sy * y - sy * (gridH / 2)) / 255;
        const float rowK = float(ky * double(Y)), rowM = float(my * double(Y)), rowN = float(ny * double(Y));
        const uint8_t* bright = brightness + size_t(y) * columns;
        int x = 0;
        // Four points at a time with the same arithmetic as the single points below.
        for (; x + 4 <= gridW; x += 4) {
            const TFloats4 v = {float(bright[x]), float(bright[x + 1]), float(bright[x + 2]), float(bright[x + 3])};
            const TFloats4 K = Load4(&colK[size_t(x)]) + rowK + vk * v;
            const TFloats4 scale = 128 / K;
            const TFloats4 fx = scale * (Load4(&colM[size_t(x)]) + rowM + vm * v) + halfW;
            const TFloats4 fy = scale * (Load4(&colN[size_t(x)]) + rowN + vn * v) + halfH;
            const TInts4 shown = (K < 0) & (fx > none) & (fx < wide) & (fy > none) & (fy < high);
            // Masked before the conversion, so that no quotient that is not a number is converted.
            const TInts4 px = __builtin_convertvector(Masked(fx, shown), TInts4);
            const TInts4 py = __builtin_convertvector(Masked(fy, shown), TInts4);
            const TInts4 target = (py * w + px) | ~shown;   // -1 where not shown
            std::memcpy(&targets[size_t(x)], &target, sizeof target);
        }
        for (; x < gridW; ++x) {
            const float v = float(bright[x]);
            const float K = colK[size_t(x)] + rowK + vk * v;
            const float scale = 128 / K;
            const float fx = scale * (colM[size_t(x)] + rowM + vm * v) + halfW;
            const float fy = scale * (colN[size_t(x)] + rowN + vn * v) + halfH;
            // Also false when the quotient is not a number at all.
            const bool shown = (K < 0) & (fx > -1) & (fx < fw) & (fy > -1) & (fy < fh);
            const int px = int(shown ? fx : 0), py = int(shown ? fy : 0);
            targets[size_t(x)] = shown ? py * w + px : -1;
        }
        plot(targets.data(), y);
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
        m_heat.assign(points + 1, 0);   // one spare cell for the points that land nowhere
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
        const int32_t spare = w * h;   // the cell past the last row takes the points not shown
        ProjectPoints(w, h, bright, true, m_p[3], w, h, m_sin1024.data(), m_cos1024.data(), m_r1, m_r2, m_r3,
                      [&](const int32_t* targets, int y) {
                          const uint8_t* v = bright + size_t(y) * size_t(w);
                          for (int x = 0; x < w; ++x)
                              heat[targets[x] >= 0 && v[x] > 3 ? targets[x] : spare] = v[x];
                      });
        // Sum of five cells -> faded average, as a table.
        std::array<uint8_t, 5 * 255 + 1> faded{};
        for (int sum = 0; sum <= 5 * 255; ++sum)
            faded[size_t(sum)] = uint8_t(std::max(0, sum / 5 - m_p[4]));
        const uint32_t cold = m_palette[0];
        // The blur works in place: each cell already sees the new values left of and below it,
        // so the left neighbour is carried along rather than read back. Two rows go side by
        // side: the upper cell of a column comes right after the lower one, which is all it
        // needs from below, while the lower one still reads the upper row's old value.
        auto cell = [&](uint8_t* row, int x, int& left, uint32_t* out) {
            const int value = faded[size_t(row[x - w] + row[x + w] + row[x + 1] + row[x] + left)];
            row[x] = uint8_t(value);
            left = value;
            out[x] = m_palette[size_t(value)];
        };
        int y = 1;
        for (; y + 1 < h - 1; y += 2) {
            uint8_t* lower = heat + size_t(y) * size_t(w);
            uint8_t* upper = lower + w;
            uint32_t* outLower = reinterpret_cast<uint32_t*>(m_output.Row(y));
            uint32_t* outUpper = reinterpret_cast<uint32_t*>(m_output.Row(y + 1));
            int leftLower = lower[0], leftUpper = upper[0];
            for (int x = 1; x < w; ++x) {
                cell(lower, x, leftLower, outLower);
                cell(upper, x, leftUpper, outUpper);
            }
        }
        for (; y < h - 1; ++y) {
            uint8_t* row = heat + size_t(y) * size_t(w);
            uint32_t* out = reinterpret_cast<uint32_t*>(m_output.Row(y));
            int left = row[0];
            for (int x = 1; x < w; ++x)
                cell(row, x, left, out);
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
    uint32_t* pixels = reinterpret_cast<uint32_t*>(canvas.Pixels());
    uint32_t spare = 0;
    ProjectPoints(m_width, m_height, bright, false, m_p[3], w, h, m_sin1024.data(), m_cos1024.data(), m_r1, m_r2,
                  m_r3, [&](const int32_t* targets, int y) {
                      const size_t first = size_t(y) * size_t(m_width);
                      const uint8_t* v = bright + first;
                      const uint32_t* colour = m_gridColour.data() + first;
                      for (int x = 0; x < m_width; ++x) {
                          const bool skipped = m_mode == 2 ? v[x] >= 254 : v[x] <= 3;
                          uint32_t* dst = targets[x] >= 0 && !skipped ? pixels + targets[x] : &spare;
                          *dst = m_mode == 0 ? m_palette[v[x]] : colour[x];
                      }
                  });
}

} // namespace qlx
